// Saving the round in progress (what leaving or pausing the game does): a full board encoded,
// written whole through a temporary file that is synced and renamed over the old one, then the
// "has_unfinished_game" flag set and the settings flushed. Against a baseline that writes the
// same bytes in place by hand and fdatasyncs them.
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "scene/SavedGame.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string benchDir() {
    static const lumora_test::TempDir dir("lumora-bench-save");
    return dir.path();
}

// The largest round there is: every inner cell of the 13 × 13 board taken, a full outline flying.
SavedGame fullBoard() {
    SavedGame g;
    g.lives = 3;
    g.score = 123456;
    g.bonusPoints = 7890;
    g.phase = 9;
    g.gravityWaves = 2;
    g.nextHandScore = 130000;
    for (int i = 0; i < 48; ++i)
        g.flying.push_back({i % 7 == 0 ? 2 : 0, i % 4, i});
    for (int x = 1; x < 12; ++x)
        for (int y = 1; y < 12; ++y)
            g.resting.push_back({(x + y) % 9 == 0 ? 1 : 0, (x * 3 + y) % 4, x, y});
    return g;
}

void BM_SaveRound(benchmark::State& state) {
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath(benchDir() + "/settings.sqlite");
    auto* settings = eng::UserDefault::getInstance();
    const std::string path = benchDir() + "/ssai.ai";
    SavedGame g = fullBoard();
    for (auto _ : state) {
        ++g.score;
        if (!eng::FileUtils::getInstance()->writeStringToFile(g.encode(), path))
            state.SkipWithError("write failed");
        settings->setBoolForKey("has_unfinished_game", true);
        settings->flush();
    }
    state.counters["bytes"] = (double)g.encode().size();
    eng::UserDefault::destroyInstance();
}
BENCHMARK(BM_SaveRound)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes written in place with one fdatasync.
void BM_BaselineRoundBytesAndFdatasync(benchmark::State& state) {
    const std::string path = benchDir() + "/baseline.ai";
    const std::string payload = fullBoard().encode();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (auto _ : state) {
        if (pwrite(fd, payload.data(), payload.size(), 0) < 0) state.SkipWithError("write failed");
        fdatasync(fd);
    }
    close(fd);
}
BENCHMARK(BM_BaselineRoundBytesAndFdatasync)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchDir());
    return 0;
}
