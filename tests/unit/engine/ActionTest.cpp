#include "tests/unit/engine/EngineTestSupport.h"

#include "engine/action/Action.h"
#include "engine/action/Bounce.h"
#include "engine/action/Easing.h"
#include "engine/action/VanishGroup.h"
#include "engine/core/Scheduler.h"
#include "engine/base/ReducedMotion.h"
#include "engine/scene/Node.h"

#include <cmath>

using namespace eng;
using enginetest::EngineTest;

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Steps until `done` returns true; returns the frame number on which it became true.
    template <class F> int framesUntil(F done, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            frames(1);
            if (done()) return frame;
        }
        return -1;
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, SequencePassesLeftoverTimeOnAndEndsExactly) {
    // 0.2 + 0.1 + 0.05 + 0.025 = 0.375 s, i.e. 22.5 frames: it ends on frame 23.
    node->setScale(1);
    node->runAction(Sequence::create({ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.1f, 0.8f),
                                      ScaleTo::create(0.05f, 1.1f), ScaleTo::create(0.025f, 1.0f)}));
    int frame = framesUntil([&] { return node->getNumberOfRunningActions() == 0; });
    EXPECT_EQ(frame, 23);
    // Exact equality holds only if the last stage sets its target value and does not stop at a sum
    // of rounded steps.
    EXPECT_EQ(node->getScale(), 1.0f);
}

// A bounce overshoots its resting scale (or place) on the way; with motion reduced it never passes
// it, and either way it ends at the same place on the same frame.
TEST_F(ActionTest, BounceIsAPlainMoveWithMotionReduced) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        ReducedMotion::set(ReducedMotion::Source::Player, reduced);
        node->setScale(0);
        node->setPosition(0, 0);
        node->runAction(bounceScale({{0.2f, 1.1f}, {0.1f, 0.95f}, {0.05f, 1.0f}}));
        node->runAction(bounceMove({{0.2f, Vec2(0, 130)}, {0.15f, Vec2(0, 100)}}));
        float highestScale = 0, highestY = 0;
        const int frame = framesUntil([&] {
            highestScale = std::max(highestScale, node->getScale());
            highestY = std::max(highestY, node->getPositionY());
            return node->getNumberOfRunningActions() == 0;
        });
        EXPECT_EQ(frame, 22);
        EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
        EXPECT_FLOAT_EQ(node->getPositionY(), 100.f);
        EXPECT_EQ(highestScale > 1.0f, !reduced);
        EXPECT_EQ(highestY > 100.f, !reduced);
    }
    ReducedMotion::set(ReducedMotion::Source::Player, false);
}

TEST_F(ActionTest, SequenceStagesEndOnTheirFrames) {
    std::vector<int> endFrames;
    // The frame counter moves on after the step, so the running frame is one more.
    auto mark = [&] { endFrames.push_back((int)Director::getInstance()->getTotalFrames() + 1); };
    node->runAction(
        Sequence::create({DelayTime::create(0.2f), CallFunc::create(mark), DelayTime::create(0.1f),
                          CallFunc::create(mark), CallFunc::create(mark)}));
    frames(30);
    // 0.2 s = 12 frames, 0.3 s = 18 frames; two instant calls in a row run in the same frame.
    EXPECT_EQ(endFrames, (std::vector<int>{12, 18, 18}));
}

TEST_F(ActionTest, SpawnRunsBothToTheEnd) {
    node->setOpacity(255);
    node->runAction(Spawn::create({MoveTo::create(2.f, Vec2(100, 50)), FadeTo::create(2.f, 0)}));
    // 60 frames are half of the 2 s: the move is at 50 of 100 and the opacity near 127.5, hence
    // the tolerance of 1.
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 50, 0.01f);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    int frame = framesUntil([&] { return node->getNumberOfRunningActions() == 0; });
    EXPECT_EQ(frame, 60);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, EasedMoveFollowsItsCurve) {
    struct Case {
        ActionInterval* (*make)(ActionInterval*);
        float expectedAtHalf;
    };
    const Case cases[] = {
        {[](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 25.f},
        {[](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); },
         100.f * std::sqrt(0.5f)},
        {[](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 3.5f); }, 50.f},
    };
    for (const auto& c : cases) {
        node->stopAllActions();
        node->setPosition(0, 0);
        node->runAction(c.make(MoveTo::create(1.f, Vec2(100, 0))));
        frames(30);
        EXPECT_NEAR(node->getPositionX(), c.expectedAtHalf, 0.5f);
        frames(30);
        EXPECT_EQ(node->getPositionX(), 100.f);
    }
    // In-out with rate 3.5 a quarter of the way: 0.5 * 0.5^3.5.
    EXPECT_NEAR(easing::easeInOut(0.25f, 3.5f), 0.5f * std::pow(0.5f, 3.5f), 1e-6f);
}

TEST_F(ActionTest, RemoveSelfAfterFadeDestroysTheNode) {
    int before = (int)scene->getChildrenCount();
    node->runAction(Sequence::create({FadeOut::create(0.5f), RemoveSelf::create()}));
    // The fade lasts 30 frames, so the node is still there after 29. The removal is instant and
    // runs in the same frame in which the fade ends.
    frames(29);
    EXPECT_EQ((int)scene->getChildrenCount(), before);
    frames(1);
    EXPECT_EQ((int)scene->getChildrenCount(), before - 1);
    // The node is gone, so the fixture's pointer is cleared to keep it from being used again.
    node = nullptr;
}

TEST_F(ActionTest, ZeroAndNegativeDurationsFinishAtTheFirstStep) {
    // Such durations cannot be used as a divisor for the progress; the action has to jump to its
    // end on the first step.
    for (float d : {0.f, -1.f}) {
        node->setPosition(0, 0);
        node->runAction(MoveTo::create(d, Vec2(7, 8)));
        frames(1);
        EXPECT_EQ(node->getPosition(), Vec2(7, 8));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, RepeatCountsAndRepeatForeverCarriesTime) {
    int calls = 0;
    node->runAction(
        Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    frames(60);
    EXPECT_EQ(calls, 3);

    node->setRotation(0);
    node->runAction(RepeatForever::create(RotateBy::create(0.25f, 90)));
    frames(60); // four rounds of a quarter second
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.f), 0.f, 0.01f);
    EXPECT_NEAR(node->getRotation(), 360.f, 0.01f);
    frames(8);
    EXPECT_NEAR(node->getRotation(), 360.f + 90.f * 8 / 15, 0.05f);
}

TEST_F(ActionTest, StoppingByTagAndTwiceIsSafe) {
    auto* move = MoveBy::create(1.f, Vec2(60, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(FadeOut::create(1.f));
    EXPECT_EQ(node->getActionByTag(7), move);
    node->stopActionByTag(7);
    // No action with tag 7 is left, so the repeated stops must leave the fade alone; it is the one
    // action still counted.
    node->stopActionByTag(7);
    node->stopAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionTest, ActionStartedInsideACallbackDoesNotLoseFrames) {
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([this] {
                                          node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
                                      })}));
    // The delay ends on frame 6, where the new move starts but does not yet shift the node. Its 30
    // frames are then 7 to 36, so it finishes exactly at the second check.
    frames(6);
    EXPECT_EQ(node->getPositionX(), 0);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionTest, RotateToTurnsTheShortWayAndTintReachesItsColour) {
    // The plain difference from 350 to 10 is -340, and the shorter turn is +20. The node therefore
    // passes 360 halfway and ends at 370, not at 10.
    node->setRotation(350);
    node->runAction(RotateTo::create(0.5f, 10));
    node->runAction(TintTo::create(0.5f, 10, 20, 30));
    frames(15);
    EXPECT_NEAR(node->getRotation(), 360.f, 0.01f);
    frames(15);
    EXPECT_NEAR(node->getRotation(), 370.f, 0.01f);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
}

TEST_F(ActionTest, CallbackStoppingItsOwnSequenceIsSafe) {
    int after = 0;
    // The callback removes the very sequence that is being stepped. The step must notice this on
    // return and start neither the move nor the last call.
    node->runAction(Sequence::create({CallFunc::create([this] { node->stopAllActions(); }),
                                      MoveBy::create(0.1f, Vec2(5, 0)), CallFunc::create([&] { ++after; })}));
    frames(20);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getPositionX(), 0);
}

// Vanish stands in for Sequence{Spawn{FadeTo, ScaleTo}, RemoveSelf}: the same opacity, scale and
// removal on every frame, for frame times that land on the end and that pass it.
TEST_F(ActionTest, VanishMatchesTheSequenceItReplacesFrameForFrame) {
    const struct {
        float duration, dt;
        uint8_t opacity;
        float scale;
    } cases[] = {{0.5f, 1.f / 60, 0, 0}, {0.5f, 0.1f, 0, 0}, {0.3f, 0.07f, 40, 0.5f}, {0.f, 1.f / 60, 0, 0}};
    for (const auto& c : cases) {
        Node* a = Node::create();
        Node* b = Node::create();
        for (Node* n : {a, b}) {
            n->retain();
            n->setOpacity(137);
            n->setScale(0.8f);
            scene->addChild(n);
        }
        a->runAction(Sequence::create(
            {Spawn::create({FadeTo::create(c.duration, c.opacity), ScaleTo::create(c.duration, c.scale)}),
             RemoveSelf::create()}));
        b->runAction(Vanish::create(c.duration, c.opacity, c.scale));
        // Set after the start, before the first step: both read their start values at that step.
        a->setOpacity(200);
        b->setOpacity(200);
        for (int frame = 0; frame < 60; ++frame) {
            Director::getInstance()->stepLogic(c.dt);
            ASSERT_EQ(a->getOpacity(), b->getOpacity()) << c.duration << " " << frame;
            ASSERT_EQ(a->getScaleX(), b->getScaleX()) << c.duration << " " << frame;
            ASSERT_EQ(a->getScaleY(), b->getScaleY()) << c.duration << " " << frame;
            ASSERT_EQ(a->getParent() == nullptr, b->getParent() == nullptr) << c.duration << " " << frame;
            ASSERT_EQ(a->getNumberOfRunningActions(), b->getNumberOfRunningActions());
        }
        EXPECT_EQ(b->getParent(), nullptr);
        a->release();
        b->release();
    }
}

// A VanishGroup gives its nodes what a Vanish action each gives, frame for frame: for frame times
// that land on the end and pass it, started between frames, from a per-frame step and from inside
// the actions' own update (which waits a frame), held still while off the scene or paused, and
// let go when something else takes the node off.
TEST_F(ActionTest, VanishGroupMatchesAVanishActionPerNodeFrameForFrame) {
    enum Start { BetweenFrames, FromAStep, FromAnAction };
    const struct {
        float duration, dt;
        uint8_t opacity;
        float scale;
        Start start;
    } cases[] = {{0.5f, 1.f / 60, 0, 0, BetweenFrames}, {0.5f, 1.f / 60, 0, 0, FromAStep},
                 {0.5f, 1.f / 60, 0, 0, FromAnAction},  {0.5f, 0.1f, 0, 0, FromAStep},
                 {0.3f, 0.07f, 40, 0.5f, FromAnAction}, {0.f, 1.f / 60, 0, 0, BetweenFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.dt << " " << c.start);
        VanishGroup group(c.duration, c.opacity, c.scale);
        // Node 0 sits in a holder that leaves the scene for a few frames, node 1 is paused for a
        // few, node 2 is taken off by something else; node 3 starts before the first frame, the
        // others at the third.
        Node* holder = Node::create();
        Node* parent = Node::create();
        holder->retain();
        scene->addChild(holder);
        scene->addChild(parent);
        Node* a[4];
        Node* b[4];
        for (int k = 0; k < 4; ++k)
            for (Node** n : {&a[k], &b[k]}) {
                *n = Node::create();
                (*n)->retain();
                (*n)->setOpacity(137);
                (*n)->setScale(0.8f + 0.1f * (float)k);
                (k == 0 ? holder : parent)->addChild(*n);
            }
        auto start = [&] {
            for (int k = 0; k < 3; ++k) {
                a[k]->runAction(Vanish::create(c.duration, c.opacity, c.scale));
                group.add(b[k]);
            }
        };
        a[3]->runAction(Vanish::create(c.duration, c.opacity, c.scale));
        group.add(b[3]);
        int stepper = 0;
        if (c.start == BetweenFrames) {
            Director::getInstance()->stepLogic(c.dt);
            Director::getInstance()->stepLogic(c.dt);
            start();
        } else if (c.start == FromAStep) {
            Director::getInstance()->getScheduler()->scheduleUpdate(&stepper, 0, false, [&](float) {
                if (++stepper == 3) start();
            });
        } else {
            node->runAction(Sequence::create({DelayTime::create(2.5f * c.dt), CallFunc::create(start)}));
        }
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 6) {
                holder->removeFromParentAndCleanup(false);
                a[1]->pause();
                b[1]->pause();
                a[2]->removeFromParent();
                b[2]->removeFromParent();
            }
            if (frame == 9) {
                scene->addChild(holder);
                a[1]->resume();
                b[1]->resume();
            }
            Director::getInstance()->stepLogic(c.dt);
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "frame " << frame << " node " << k);
                ASSERT_EQ(a[k]->getOpacity(), b[k]->getOpacity());
                ASSERT_EQ(a[k]->getScaleX(), b[k]->getScaleX());
                ASSERT_EQ(a[k]->getScaleY(), b[k]->getScaleY());
                ASSERT_EQ(a[k]->getParent() == nullptr, b[k]->getParent() == nullptr);
            }
        }
        EXPECT_EQ(group.size(), 0u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(b[k]->getParent(), nullptr);
            EXPECT_EQ(b[k]->getReferenceCount(), 1u) << "let go by the group";
            a[k]->release();
            b[k]->release();
        }
        Director::getInstance()->getScheduler()->unscheduleUpdate(&stepper);
        holder->removeFromParent();
        holder->release();
        parent->removeFromParent();
    }
}

// An eased sequence taken up part way (stepTo the seconds another run's frames summed) stands
// where that run's stood and goes on from there frame for frame, to the same end.
TEST_F(ActionTest, StepToTakesASequenceUpWhereItsStepsHadIt) {
    Node* other = Node::create();
    scene->addChild(other);
    auto slide = [] {
        return Sequence::create({EaseInOut::create(MoveTo::create(0.4f, Vec2(0, 0)), 3.5f), Hide::create()});
    };
    node->setPosition(540, 0);
    auto* stepped = static_cast<ActionInterval*>(node->runAction(slide()));
    frames(5);
    other->setPosition(540, 0);
    auto* taken = static_cast<ActionInterval*>(other->runAction(slide()));
    taken->stepTo(stepped->getElapsed());
    EXPECT_EQ(other->getPosition().x, node->getPosition().x);
    EXPECT_GT(node->getPosition().x, 0.f);
    EXPECT_LT(node->getPosition().x, 540.f);
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        ASSERT_EQ(other->getPosition().x, node->getPosition().x) << "frame " << frame;
        ASSERT_EQ(other->isVisible(), node->isVisible()) << "frame " << frame;
    }
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
}
