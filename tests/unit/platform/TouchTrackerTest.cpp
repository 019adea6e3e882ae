// Persistent touches per finger: locations as listeners see them, phases that do not fit, ids.
#include "engine/app/TouchTracker.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

namespace {

using Code = eng::EventTouch::EventCode;

// One touch as a listener saw it during the call. The locations are copied because the same Touch
// object takes new ones in later phases. The pointer serves for comparing identity and is not
// followed, since the touch may be gone by then.
struct Seen {
    Code code;
    int id;
    eng::Vec2 loc, prev, start;
    const eng::Touch* touch;
};

class TouchTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::reset();
        auto* l = eng::EventListenerTouchAllAtOnce::create();
        // Makes the handler for one phase, with its code built in. It adds one entry per touch in
        // the batch, so two touches cancelled in one delivery still give two entries.
        auto record = [this](Code code) {
            return [this, code](const std::vector<eng::Touch*>& touches, eng::Event*) {
                for (eng::Touch* t : touches)
                    seen.push_back({code, t->getID(), t->getLocation(), t->getPreviousLocation(),
                                    t->getStartLocation(), t});
                // The callback runs after the entry is stored and while the tracker's up is still
                // on the stack, so whatever it triggers is recorded behind the ENDED entry.
                if (code == Code::ENDED && onEnded) onEnded();
            };
        };
        l->onTouchesBegan = record(Code::BEGAN);
        l->onTouchesMoved = record(Code::MOVED);
        l->onTouchesEnded = record(Code::ENDED);
        l->onTouchesCancelled = record(Code::CANCELLED);
        // Registering by priority, not by a scene node, lets these tests do without a running
        // scene.
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    }
    void TearDown() override {
        // Members are destroyed after TearDown, so without this the tracker would outlive the
        // director's reset and the clearing of the pool.
        tracker.reset();
        eng::Director::reset();
        eng::AutoreleasePool::getInstance()->clear();
    }

    std::unique_ptr<eng::TouchTracker> tracker = std::make_unique<eng::TouchTracker>();
    std::vector<Seen> seen;
    std::function<void()> onEnded;
};

TEST_F(TouchTrackerTest, OneFingerKeepsItsTouchAndLocations) {
    ASSERT_TRUE(tracker->down(0, {10, 20}));
    ASSERT_TRUE(tracker->move(0, {30, 40}));
    // The result is true because the finger is known, even though listeners hear nothing. The next
    // move therefore still reports {30, 40} as its previous location.
    ASSERT_TRUE(tracker->move(0, {30, 40})); // no movement: nothing delivered
    ASSERT_TRUE(tracker->move(0, {50, 60}));
    // Clearing the pool destroys objects that nothing else retains, so the up below depends on the
    // tracker holding its own reference to the touch.
    eng::AutoreleasePool::getInstance()->clear(); // a frame ends while the finger is down
    ASSERT_TRUE(tracker->up(0, {70, 80}));
    EXPECT_FALSE(tracker->isDown(0));

    // Six calls, one of them a move to the same place and one a pool clear, leave four deliveries.
    // Each prev is the loc of the delivery before it; the first has none and repeats its own.
    struct Want {
        Code code;
        eng::Vec2 loc, prev;
    } want[] = {
        {Code::BEGAN, {10, 20}, {10, 20}},
        {Code::MOVED, {30, 40}, {10, 20}},
        {Code::MOVED, {50, 60}, {30, 40}},
        {Code::ENDED, {70, 80}, {50, 60}},
    };
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].code, want[i].code);
        EXPECT_EQ(seen[i].id, 0);
        EXPECT_EQ(seen[i].loc, want[i].loc);
        EXPECT_EQ(seen[i].prev, want[i].prev);
        EXPECT_EQ(seen[i].start, eng::Vec2(10, 20));
        EXPECT_EQ(seen[i].touch, seen[0].touch);
    }
}

TEST_F(TouchTrackerTest, PhasesThatDoNotFitDeliverNothing) {
    EXPECT_FALSE(tracker->move(3, {1, 1}));
    EXPECT_FALSE(tracker->up(3, {1, 1}));
    // Valid ids run from 0 to kMaxTouches - 1; the value on either side of that range is refused.
    EXPECT_FALSE(tracker->down(-1, {1, 1}));
    EXPECT_FALSE(tracker->down(eng::TouchTracker::kMaxTouches, {1, 1}));
    ASSERT_TRUE(tracker->down(3, {1, 1}));
    EXPECT_FALSE(tracker->down(3, {2, 2}));
    // The one entry comes from the accepted down. The second down on id 3 neither moves nor
    // restarts the touch.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TouchTrackerTest, IdsAndCancel) {
    // freeId returns the wanted id if it is free, otherwise another one: with 0 down it answers 1.
    // It reserves nothing, which is why the platform finger below can still get 1.
    EXPECT_EQ(tracker->freeId(0), 0);
    ASSERT_TRUE(tracker->down(0, {1, 1}));
    EXPECT_EQ(tracker->freeId(0), 1);
    EXPECT_EQ(tracker->freeId(7), 7);
    // Platform fingers get small ids and keep them until forgotten.
    int a = tracker->idForPlatformFinger(0x7fffffff12345LL, true);
    // With true an unknown finger is given an id, with false it is just looked up and -1 means
    // unknown. The finger's own number here does not fit in 32 bits, and 1 is the lowest id not in
    // use.
    EXPECT_EQ(a, 1);
    ASSERT_TRUE(tracker->down(a, {2, 2}));
    EXPECT_EQ(tracker->idForPlatformFinger(0x7fffffff12345LL, false), 1);
    EXPECT_EQ(tracker->idForPlatformFinger(99, false), -1);
    EXPECT_EQ(tracker->idForPlatformFinger(99, true), 2);
    tracker->forgetPlatformFinger(99);
    EXPECT_EQ(tracker->idForPlatformFinger(99, false), -1);

    // One finger cancelled: it is gone and its id free; the others stay down.
    ASSERT_TRUE(tracker->down(5, {3, 3}));
    // Dropping the earlier entries leaves just what cancel delivers. The second cancel and the up
    // must add nothing to it.
    seen.clear();
    EXPECT_TRUE(tracker->cancel(5));
    EXPECT_FALSE(tracker->cancel(5));
    EXPECT_FALSE(tracker->up(5, {3, 3}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, Code::CANCELLED);
    EXPECT_EQ(seen[0].id, 5);
    EXPECT_EQ(tracker->freeId(5), 5);
    // Still down are id 0 and id 1, the platform finger's.
    EXPECT_EQ(tracker->getActiveCount(), 2u);

    seen.clear();
    tracker->cancelAll();
    EXPECT_EQ(tracker->getActiveCount(), 0u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, Code::CANCELLED);
    EXPECT_EQ(seen[1].code, Code::CANCELLED);
    // cancelAll also forgets which platform finger had which id, so a plain lookup now finds
    // nothing.
    EXPECT_EQ(tracker->idForPlatformFinger(0x7fffffff12345LL, false), -1);
}

// During the ENDED delivery id 0 must already be free, or the nested down would be refused. Once
// the listener returns, up must leave the new touch alone, so the finger still counts as down
// afterwards.
TEST_F(TouchTrackerTest, ListenerMayPutTheFingerDownAgainWhileItEnds) {
    onEnded = [this] {
        onEnded = nullptr;
        EXPECT_TRUE(tracker->down(0, {9, 9}));
    };
    ASSERT_TRUE(tracker->down(0, {1, 1}));
    ASSERT_TRUE(tracker->up(0, {2, 2}));
    EXPECT_TRUE(tracker->isDown(0));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].code, Code::BEGAN);
    // The start location is that of the second down, so this is a fresh touch and not the first
    // one carried on from {1, 1}.
    EXPECT_EQ(seen[2].start, eng::Vec2(9, 9));
}

} // namespace
