// What recording a round costs a frame: the round recorder told of a frame's start, of a touch
// every fourth frame and of the frame's measured time, as the app core tells it, against a baseline
// that appends the same frame time and event to plain vectors. Rounds of ten minutes, then a new
// round (which keeps the vectors' room), as a player's rounds follow one another.
#include "engine/store/UserDefault.h"
#include "scene/RoundRecorder.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kRoundFrames = 60 * 60 * 10;

std::string benchDir() {
    static const lumora_test::TempDir dir("lumora-bench-replay");
    return dir.path();
}

eng::InputRecord touch(int frame) {
    eng::InputRecord e;
    e.kind = eng::InputRecord::Kind::TouchMove;
    e.x = (float)(frame % 540);
    e.y = (float)(frame % 960);
    return e;
}

void BM_RecordFrame(benchmark::State& state) {
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath(benchDir() + "/settings.sqlite");
    RoundRecorder* recorder = RoundRecorder::getInstance();
    recorder->setKeeping(false);
    int frame = 0;
    recorder->frameBegins(++frame);
    recorder->roundStarts(true, "", 0.0);
    int inRound = 0;
    for (auto _ : state) {
        recorder->frameBegins(++frame);
        if ((frame & 3) == 0) recorder->inputEvent(frame, touch(frame));
        recorder->frameStepping(frame, (frame & 1) ? 0.016667 : 0.016666);
        if (++inRound == kRoundFrames) {
            inRound = 0;
            recorder->roundStarts(true, "", 0.0);
        }
    }
    benchmark::DoNotOptimize(recorder->getRound().frameMicros.data());
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kNanosecond);

// Baseline: the same frame time and event appended to vectors by hand.
void BM_BaselineAppendFrame(benchmark::State& state) {
    struct Event {
        int frame;
        int kind;
        float x, y;
        int id;
    };
    std::vector<uint32_t> micros;
    std::vector<Event> events;
    int frame = 0, inRound = 0;
    for (auto _ : state) {
        ++frame;
        if ((frame & 3) == 0) {
            const eng::InputRecord e = touch(frame);
            events.push_back({frame, (int)e.kind, e.x, e.y, e.touchId});
        }
        micros.push_back((frame & 1) ? 16667u : 16666u);
        if (++inRound == kRoundFrames) {
            inRound = 0;
            micros.clear();
            events.clear();
        }
        benchmark::DoNotOptimize(micros.data());
    }
}
BENCHMARK(BM_BaselineAppendFrame)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
