/*
 * Checks the scene-graph node: its transforms, cascaded opacity and colour, draw order, tags,
 * enter and exit calls, and what pausing or removal does to its actions and steps. Tests of order
 * build trees of a recording node that writes into a vector owned by the test, then compare the
 * whole vector with the expected sequence. A visit can be called directly on a tree that is on no
 * scene, whereas actions and steps need the running scene and frames stepped by the fixture. Each
 * retain is matched by a release at the end of its test.
 */
#include "tests/unit/engine/EngineTestSupport.h"

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace eng;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {
// Records the order in which the visit asks nodes to draw.
class Recorder : public Node {
public:
    // The log is borrowed, not copied, so it must outlive every draw, enter and exit of the node.
    // The node comes back autoreleased: a caller that gives it no parent has to retain it to keep
    // it.
    static Recorder* create(std::vector<std::string>* log, const std::string& name) {
        auto* r = new Recorder();
        r->_log = log;
        r->setName(name);
        r->autorelease();
        return r;
    }
    void draw(Renderer*, const AffineTransform&, uint32_t) override { _log->push_back(getName()); }
    // Written before the base call, which passes the event on to the children, so a parent's line
    // precedes those of its children.
    void onEnter() override {
        _log->push_back("enter " + getName());
        Node::onEnter();
    }
    // Also written before the base call, so exits read parent first too.
    void onExit() override {
        _log->push_back("exit " + getName());
        Node::onExit();
    }

private:
    std::vector<std::string>* _log = nullptr;
};

void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}
} // namespace

class NodeTest : public EngineTest {};

TEST_F(NodeTest, TransformAppliesAnchorScaleAndClockwiseRotation) {
    auto* parent = Node::create();
    auto* node = Node::create();
    parent->addChild(node);
    parent->setPosition(100, 50);
    node->setContentSize(Size(20, 10));
    // The anchor is a fraction of the content size: half of 20 by 10 is the local point (10, 5),
    // which lands on (100, 50) plus (10, 10).
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 10);
    // The anchor sits on the position.
    expectNear(node->convertToWorldSpace(Vec2(10, 5)), Vec2(110, 60));
    // Local (20, 5) lies 10 right of the anchor. Doubled, that is 20, so x goes from 110 to 130
    // and y stays.
    node->setScale(2);
    expectNear(node->convertToWorldSpace(Vec2(20, 5)), Vec2(130, 60));
    // 90 degrees clockwise turns +x (right) into -y (down).
    node->setScale(1);
    node->setRotation(90);
    // The offset (10, 0) from the anchor becomes (0, -10), which takes (110, 60) to (110, 50).
    expectNear(node->convertToWorldSpace(Vec2(20, 5)), Vec2(110, 50));
    expectNear(node->convertToNodeSpace(Vec2(110, 50)), Vec2(20, 5));
    // The box is in the parent's space and encloses the turned node: 20 by 10 comes out as 10 by
    // 20, centred on the node's own x of 10, not on the world's 110.
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 10, 1e-3f);
    EXPECT_NEAR(box.size.height, 20, 1e-3f);
    EXPECT_NEAR(box.getMidX(), 10, 1e-3f);
}

TEST_F(NodeTest, CascadingOpacityAndColourReachChildrenOnlyWhenEnabled) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    child->setOpacity(200);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    // Switching the cascade on has to update children that are already there: 200 * 128 / 255 in
    // whole numbers is 100.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    parent->setColor(Color3B(255, 0, 128));
    parent->setCascadeColorEnabled(true);
    // Each channel is multiplied by the parent's and divided by 255, so 128 * 255, 255 * 0 and 255
    // * 128 give 128, 0 and 128.
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    // A child added later picks up the cascaded values at once.
    auto* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenFirstAndEqualZInArrivalOrder) {
    std::vector<std::string> log;
    auto* root = Recorder::create(&log, "root");
    root->retain();
    root->addChild(Recorder::create(&log, "a"), 1);
    root->addChild(Recorder::create(&log, "b"), -1);
    root->addChild(Recorder::create(&log, "c"), 1);
    root->addChild(Recorder::create(&log, "d"), 0);
    root->visit(nullptr, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "root", "d", "a", "c"}));
    log.clear();
    // A change of z after a visit must lead to a new sort at the next one: a moves from behind the
    // root to the very front of the order.
    root->getChildByName("a")->setLocalZOrder(-2);
    root->visit(nullptr, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "root", "d", "c"}));
    root->release();
}

TEST_F(NodeTest, InvisibleNodeHidesItsSubtree) {
    std::vector<std::string> log;
    auto* root = Recorder::create(&log, "root");
    root->retain();
    auto* hidden = Recorder::create(&log, "hidden");
    root->addChild(hidden);
    hidden->addChild(Recorder::create(&log, "inner"));
    hidden->setVisible(false);
    root->visit(nullptr, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));
    root->release();
}

TEST_F(NodeTest, TagsFindAndRemoveChildren) {
    auto* parent = Node::create();
    parent->retain();
    auto* child = Node::create();
    parent->addChild(child, 0, 55);
    EXPECT_EQ(parent->getChildByTag(55), child);
    EXPECT_EQ(parent->getChildByTag(56), nullptr);
    parent->removeChildByTag(55);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->removeChildByTag(55); // nothing left: no-op
    parent->release();
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    std::vector<std::string> log;
    auto* scene = runScene();
    auto* a = Recorder::create(&log, "a");
    a->addChild(Recorder::create(&log, "a1"));
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(a->isRunning());
    // Taken off while the log is still in scope, because the exit writes through a pointer to it.
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter a1", "exit a", "exit a1"}));
}

TEST_F(NodeTest, PausedNodeStopsItsActionsButNotItsChildren) {
    auto* scene = runScene();
    auto* parent = Node::create();
    auto* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    parent->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    child->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(10);
    parent->pause();
    frames(10);
    // 60 points in one second is 1 point a frame, so the pause held the parent at 10. The child's
    // position is relative to its parent, so 20 is its own movement alone.
    EXPECT_NEAR(parent->getPositionX(), 10, 1e-3f);
    EXPECT_NEAR(child->getPositionX(), 20, 1e-3f);
    parent->resume();
    frames(10);
    EXPECT_NEAR(parent->getPositionX(), 20, 1e-3f);
}

TEST_F(NodeTest, NodeOutsideTheSceneWaitsWithItsActions) {
    auto* scene = runScene();
    auto* node = Node::create();
    node->retain();
    node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(5);
    EXPECT_EQ(node->getPositionX(), 0);
    // The action's time starts to count here: five frames on the scene give 5, not the 10 that
    // counting the earlier five would give.
    scene->addChild(node);
    frames(5);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3f);
    node->release();
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSteps) {
    auto* scene = runScene();
    auto* node = Node::create();
    scene->addChild(node);
    int steps = 0;
    node->schedule([&](float) { ++steps; }, 0, "count");
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    frames(2);
    // Removal gives up the scene's reference; this one keeps the node alive to be queried and
    // added again.
    node->retain();
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("count"));
    scene->addChild(node);
    frames(2);
    EXPECT_EQ(steps, 2);
    node->release();
}

// The children's order after many frames of additions, reorders (also to the same z) and
// removals is the order a full sort by (local z, arrival) gives: the sort merges only what moved.
TEST_F(NodeTest, DrawOrderStaysTheFullSortsOrderThroughAddsReordersAndRemovals) {
    std::vector<std::string> log;
    auto* root = Recorder::create(&log, "root");
    root->retain();
    // The nodes in the order of their latest add or reorder, with their z.
    std::vector<std::pair<int, Node*>> reference;
    // A fixed seed makes every run go through the same additions, reorders and removals.
    srand48(7);
    int next = 0;
    // Moves the node to the back even when z is unchanged, since setting the z order counts as a
    // new arrival among its equals.
    auto reorderReference = [&](Node* n, int z) {
        for (size_t i = 0; i < reference.size(); ++i)
            if (reference[i].second == n) {
                reference.erase(reference.begin() + (long)i);
                break;
            }
        reference.push_back({z, n});
    };
    for (int frame = 0; frame < 60; ++frame) {
        const int adds = (int)(lrand48() % 8), reorders = (int)(lrand48() % 6),
                  removals = (int)(lrand48() % 5);
        for (int k = 0; k < adds; ++k) {
            const int z = (int)(lrand48() % 7) - 3;
            Node* n = Recorder::create(&log, std::to_string(next++));
            root->addChild(n, z);
            reference.push_back({z, n});
        }
        for (int k = 0; k < reorders && !reference.empty(); ++k) {
            Node* n = reference[(size_t)lrand48() % reference.size()].second;
            // About one reorder in three sets the z the node already has, to cover the case where
            // only the arrival order changes.
            const int z = lrand48() % 3 == 0 ? n->getLocalZOrder() : (int)(lrand48() % 7) - 3;
            n->setLocalZOrder(z);
            reorderReference(n, z);
        }
        for (int k = 0; k < removals && !reference.empty(); ++k) {
            const size_t i = (size_t)lrand48() % reference.size();
            // The reference holds plain pointers, so the entry is erased right after the removal
            // and the node is not used again.
            root->removeChild(reference[i].second, true);
            reference.erase(reference.begin() + (long)i);
        }
        log.clear();
        root->visit(nullptr, AffineTransform::IDENTITY, 0);
        // The reference holds the nodes in arrival order: a stable sort by z alone is the order.
        std::vector<std::pair<int, Node*>> sorted = reference;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> expected;
        size_t i = 0;
        // Both loops share i: the first stops at the first z that is not negative, the root goes
        // in there, and the second carries on from the same place.
        for (; i < sorted.size() && sorted[i].first < 0; ++i)
            expected.push_back(sorted[i].second->getName());
        expected.push_back("root");
        for (; i < sorted.size(); ++i)
            expected.push_back(sorted[i].second->getName());
        ASSERT_EQ(log, expected) << "frame " << frame;
    }
    root->release();
}
