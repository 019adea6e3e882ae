// Frame cost of the title menu as the player first sees it: the background, the dust, the small
// board with its three orbiting specials, the icons, the title and the unlockable pictures, on a
// 540 × 960 viewport. Each iteration is one frame of exactly 1/60 s (actions, per-frame steps,
// particles, then drawing); its CPU time excludes waiting for the GPU, as `--stats` does. The
// median and the 99th percentile over the frames of the run are reported as counters.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "screens/TitleMenuView.h"
#include "tests/support/GLTestContext.h"
#include "vnd/Theme.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using lumora_test::GLTestContext;

double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t i =
        std::min(samples.size() - 1, static_cast<size_t>(q * (double)(samples.size() - 1) + 0.5));
    return samples[i];
}

// The frame of an empty scene with the same background picture: the fixed cost of a frame
// (scheduler, visit, one quad, upload, one draw call) the menu's own work comes on top of.
eng::Scene* backgroundOnly() {
    eng::Scene* scene = eng::Scene::create();
    eng::Sprite* bg = eng::Sprite::create("assets/sprites/bg.png");
    bg->setPosition(270, 480);
    scene->addChild(bg);
    return scene;
}

eng::Scene* titleMenu() {
    eng::Scene* scene = backgroundOnly();
    if (TitleMenuView* menu = TitleMenuView::create()) scene->addChild(menu, 300);
    return scene;
}

void runFrames(benchmark::State& state, eng::Scene* (*build)()) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl) {
        state.SkipWithError("no GLES 2 context");
        return;
    }
    lumora_test::TempDir data("lumora-bench-menu");
    lumora_test::resetProcessState();
    gl = GLTestContext::get();
    gl->setSize(540, 960);
    eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
    eng::UserDefault::setStorePath(data.file("settings.sqlite"));
    vnd::Theme::getSharedTheme()->loadFromIni(
        eng::FileUtils::getInstance()->getStringFromFile("assets/config/theme.ini"));
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"assets/menu.plist", "assets/sprites/tiles.plist", "assets/sprites/hud.plist"})
        frames->addSpriteFramesWithFile(sheet);
    Ranks::getInstance()->init();
    Unlockables::getInstance()->init();
    EventCollector::getInstance()->init();
    ObjectsCollector::getInstance()->init();

    eng::Director* director = eng::Director::getInstance();
    director->setWinSize(eng::Size(540, 960));
    director->setRenderBackend(gl->renderer());
    director->runWithScene(build());
    // Past the dust's fill-up and the specials' first lap, as a player sees it after a moment.
    for (int i = 0; i < 180; ++i)
        director->mainLoop(lumora_test::kFrame);
    glFinish();

    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(lumora_test::kFrame);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        glFinish();
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["draw_calls"] = gl->renderer()->getFrameStats().drawCalls;
    director->setRenderBackend(nullptr);
    lumora_test::resetProcessState();
    eng::UserDefault::setStorePath("");
}

void titleMenuFrame(benchmark::State& state) {
    runFrames(state, titleMenu);
}
void backgroundOnlyFrame(benchmark::State& state) {
    runFrames(state, backgroundOnly);
}

} // namespace

BENCHMARK(titleMenuFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(backgroundOnlyFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
