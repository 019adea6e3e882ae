/*
 * Checks when and in which order the scheduler runs callbacks, both through a node's own schedule
 * calls and directly on the director's scheduler. In the direct tests the address of a local
 * integer serves as the target that identifies a callback. Those callbacks capture locals by
 * reference, so each one still scheduled is removed before its test returns.
 */
#include "tests/unit/engine/EngineTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::kFrame;

class SchedulerTest : public EngineTest {
protected:
    Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
};

TEST_F(SchedulerTest, IntervalsDelaysAndRepeats) {
    auto* scene = runScene();
    auto* node = Node::create();
    scene->addChild(node);
    int every = 0, interval = 0, once = 0, repeated = 0;
    node->schedule([&](float) { ++every; }, 0, "every");
    node->schedule([&](float) { ++interval; }, 0.25f, "interval");
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    // The first run waits for the 0.2 s delay and the two repeats follow 0.1 s apart: 0.2, 0.3 and
    // 0.4 s.
    node->schedule([&](float) { ++repeated; }, 0.1f, 2, 0.2f, "repeat"); // 3 runs in all
    // 29 frames are about 0.483 s, just short of the 0.5 s delay; the next frame reaches it.
    frames(29);
    EXPECT_EQ(once, 0);
    frames(1);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("once"));
    frames(30);
    EXPECT_EQ(every, 60);
    EXPECT_EQ(interval, 4);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, UpdatePriorityOrderAndPerFrameStep) {
    std::vector<int> order;
    int a = 0, b = 0, c = 0;
    scheduler()->scheduleUpdate(&a, 5, false, [&](float) { order.push_back(5); });
    scheduler()->scheduleUpdate(&b, -3, false, [&](float) { order.push_back(-3); });
    // Same priority as the first but a different mark, so the log shows that equals run in the
    // order they were scheduled.
    scheduler()->scheduleUpdate(&c, 5, false, [&](float) { order.push_back(6); });
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{-3, 5, 6}));
    scheduler()->unscheduleAllForTarget(&a);
    scheduler()->unscheduleAllForTarget(&b);
    scheduler()->unscheduleAllForTarget(&c);
}

TEST_F(SchedulerTest, ChangesDuringTheStepAreSafe) {
    int a = 0, b = 0, ran = 0, added = 0;
    scheduler()->scheduleUpdate(&a, 0, false, [&](float) {
        ++ran;
        // The callback goes on using its captures after unscheduling itself, so its function
        // object has to last until it returns. Unscheduling a key that was not scheduled must do
        // nothing.
        scheduler()->unscheduleUpdate(&a);
        scheduler()->schedule([&](float) { ++added; }, &b, 0, false, "late");
        scheduler()->unschedule("never", &b);
    });
    frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(added, 0); // starts with the next frame
    frames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(added, 2);
    scheduler()->unscheduleAllForTarget(&b);
}

TEST_F(SchedulerTest, PausedTargetSkipsItsCallbacks) {
    int target = 0, runs = 0;
    scheduler()->schedule([&](float) { ++runs; }, &target, 0, false, "k");
    frames(2);
    scheduler()->pauseTarget(&target);
    frames(5);
    EXPECT_TRUE(scheduler()->isTargetPaused(&target));
    scheduler()->resumeTarget(&target);
    frames(1);
    // Two runs before the pause and one after it: the five paused frames are not made up for.
    EXPECT_EQ(runs, 3);
    scheduler()->unscheduleAllForTarget(&target);
}

TEST_F(SchedulerTest, FunctionInNextFrameRunsOnce) {
    int runs = 0;
    scheduler()->performFunctionInNextFrame([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    frames(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, NodeUpdateReceivesTheFrameTime) {
    struct Stepper : Node {
        float total = 0;
        void update(float dt) override { total += dt; }
    };
    auto* scene = runScene();
    auto* s = new Stepper();
    s->autorelease();
    scene->addChild(s);
    s->scheduleUpdate();
    frames(60);
    EXPECT_NEAR(s->total, 1.f, 1e-4f);
}
