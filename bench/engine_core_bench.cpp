// Frame-step cost of the engine core: many nodes running action sequences, and custom-event
// delivery to many listeners. Each figure comes with a hand-written baseline doing the same
// arithmetic, so the ratio means something on a noisy machine.
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace eng;

// Each node gets its own endless sequence. Its six actions take 2 seconds, or 120 steps of 1/60 s:
// one second out to offset 10, scale 1.2 and opacity 100, and one second back. The values
// therefore stay in the same ranges however many iterations run.
static void BM_FrameStep10kNodesWithSequences(benchmark::State& state) {
    Director::reset();
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    const int n = (int)state.range(0);
    for (int i = 0; i < n; ++i) {
        auto* node = Node::create();
        scene->addChild(node);
        node->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.25f, 1.2f), FadeTo::create(0.25f, 100),
             MoveBy::create(0.5f, Vec2(-10, 0)), ScaleTo::create(0.25f, 1.f), FadeTo::create(0.25f, 255)})));
    }
    for (auto _ : state)
        Director::getInstance()->stepLogic(1.f / 60);
    // One item is one node advanced by one step, the same unit as in the baseline, so the two
    // rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * n);
    Director::reset();
}
BENCHMARK(BM_FrameStep10kNodesWithSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline: the same interpolation written as a plain loop over structs.
static void BM_BaselineInterpolation10k(benchmark::State& state) {
    struct P {
        float x, sx, a, t;
    };
    std::vector<P> ps((size_t)state.range(0), P{0, 1, 255, 0});
    for (auto _ : state) {
        for (auto& p : ps) {
            p.t += 1.f / 60;
            // Wraps at the length of the action sequence, keeping the remainder.
            if (p.t > 2) p.t -= 2;
            // Ramps for half a second, then holds at 1. At t = 0.25, u is 0.5, giving x = 5, sx =
            // 1.1 and a = 177.5.
            float u = p.t < 0.5f ? p.t / 0.5f : 1;
            p.x = 10 * u;
            p.sx = 1 + 0.2f * u;
            p.a = 255 - 155 * u;
        }
        // Keeps the compiler from dropping the writes to ps, which nothing else reads.
        benchmark::DoNotOptimize(ps.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineInterpolation10k)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_CustomEventTo100Listeners(benchmark::State& state) {
    Director::reset();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    int received = 0;
    for (int i = 0; i < 100; ++i)
        dispatcher->addCustomEventListener("game_score_changed", [&](EventCustom*) { ++received; });
    // These listen to another name, so the dispatch below has to pick its listeners by name. They
    // are not counted as items.
    for (int i = 0; i < 50; ++i)
        dispatcher->addCustomEventListener("other", [&](EventCustom*) {});
    for (auto _ : state)
        dispatcher->dispatchCustomEvent("game_score_changed");
    benchmark::DoNotOptimize(received);
    // One item is one delivery: 100 listeners for each dispatch.
    state.SetItemsProcessed(state.iterations() * 100);
    Director::reset();
}
BENCHMARK(BM_CustomEventTo100Listeners)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
