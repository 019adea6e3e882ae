/*
 * Sends made-up touches, key events and custom events through the director's event dispatcher and
 * checks which listeners hear them and in what order. Touch listeners made by the fixture write
 * "name:phase" strings into one shared log, and a test compares it with the whole expected list,
 * so an extra, missing or misplaced call fails. Scene-graph listeners hang on nodes, so those
 * tests run a scene and build its nodes before registering and dispatching. Key and custom event
 * tests collect their calls in local vectors instead.
 */
#include "tests/unit/engine/EngineTestSupport.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

using namespace eng;
using enginetest::EngineTest;
using Code = EventTouch::EventCode;

class EventDispatcherTest : public EngineTest {
protected:
    // Asked of the director on every call, because two tests reset the director part way and a
    // kept pointer could be stale after that.
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A one-by-one listener that records its calls under `name` and claims when `claims` says so.
    EventListenerTouchOneByOne* makeListener(const std::string& name, bool claims, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the answer are captured by value because the callback runs after this
        // function has returned. The returned bool is the claim: without it the listener gets no
        // moved or ended call for that touch.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        return l;
    }
    // Sends one Touch object through all three phases. BEGAN has to come first, since the claims
    // made there decide who hears the other two.
    void tap(Touch* touch) {
        dispatcher()->dispatchTouchEvent(Code::BEGAN, {touch});
        dispatcher()->dispatchTouchEvent(Code::MOVED, {touch});
        dispatcher()->dispatchTouchEvent(Code::ENDED, {touch});
    }
    // Grows across dispatches, so a test with a second round clears it in between.
    std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, ClaimingAndSwallowingInSceneGraphOrder) {
    struct Case {
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    };
    // In the second case top claims without swallowing, so bottom is asked too and each later
    // phase reaches both, top first. In the third, top would swallow but does not claim, so bottom
    // still gets the whole touch.
    const Case cases[] = {
        {true, true, {"top:began", "top:moved", "top:ended"}},
        {true,
         false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {false, true, {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
    };
    for (const auto& c : cases) {
        // A new director for each case keeps the previous case's listeners out of this one's log.
        Director::reset();
        log.clear();
        auto* scene = runScene();
        auto* bottom = Node::create();
        auto* top = Node::create();
        scene->addChild(bottom, 1);
        scene->addChild(top, 2); // drawn later, so asked first
        dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("bottom", true, true), bottom);
        dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("top", c.topClaims, c.topSwallows),
                                                             top);
        tap(Touch::create(0, Vec2(10, 10)));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTest, FixedPrioritiesAskLowValuesFirstAroundTheSceneGraph) {
    auto* scene = runScene();
    auto* node = Node::create();
    scene->addChild(node);
    // Registered in the order late, graph, early, the reverse of the expected calls, so
    // registration order alone cannot pass. Negative priorities come before the scene graph and
    // positive ones after it.
    dispatcher()->addEventListenerWithFixedPriority(makeListener("late", true, false), 10);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("graph", true, false), node);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("early", true, true), -5);
    auto* touch = Touch::create(0, Vec2(1, 1));
    dispatcher()->dispatchTouchEvent(Code::BEGAN, {touch});
    EXPECT_EQ(log, (std::vector<std::string>{"early:began"}));
    log.clear();
    // The second round differs only in that early no longer swallows, so the touch goes on to the
    // other two. Scene and node are made anew because the old ones belonged to the director before
    // the reset.
    Director::reset();
    scene = runScene();
    node = Node::create();
    scene->addChild(node);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("late", true, false), 10);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("graph", true, false), node);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("early", true, false), -5);
    dispatcher()->dispatchTouchEvent(Code::BEGAN, {Touch::create(0, Vec2(1, 1))});
    EXPECT_EQ(log, (std::vector<std::string>{"early:began", "graph:began", "late:began"}));
}

TEST_F(EventDispatcherTest, GlobalZOrderBeatsTreeOrder) {
    auto* scene = runScene();
    auto* first = Node::create();
    auto* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    // Without this, second would be asked first, being added later at the same local order. Both
    // swallow, so the single log entry names whoever came first.
    first->setGlobalZOrder(5);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("first", true, true), first);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("second", true, true), second);
    dispatcher()->dispatchTouchEvent(Code::BEGAN, {Touch::create(0, Vec2(1, 1))});
    EXPECT_EQ(log, (std::vector<std::string>{"first:began"}));
}

TEST_F(EventDispatcherTest, PausedDetachedAndDisabledListenersHearNothing) {
    auto* scene = runScene();
    auto* paused = Node::create();
    auto* detached = Node::create();
    // No parent holds this node, so the test keeps its own reference. It must be released at the
    // end, or the live object count checked in the fixture's teardown is off.
    detached->retain();
    auto* disabled = Node::create();
    auto* invisible = Node::create();
    scene->addChild(paused);
    scene->addChild(disabled);
    scene->addChild(invisible);
    invisible->setVisible(false);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("paused", true, false), paused);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("detached", true, false), detached);
    auto* off = makeListener("disabled", true, false);
    dispatcher()->addEventListenerWithSceneGraphPriority(off, disabled);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("invisible", true, false), invisible);
    // Disabling and pausing come after registration, so they have to work on listeners already in
    // place.
    off->setEnabled(false);
    paused->pause();
    dispatcher()->dispatchTouchEvent(Code::BEGAN, {Touch::create(0, Vec2(1, 1))});
    // Visibility alone does not silence a listener.
    EXPECT_EQ(log, (std::vector<std::string>{"invisible:began"}));
    detached->release();
}

TEST_F(EventDispatcherTest, RemovingTheListenersNodeDuringDispatchIsSafe) {
    auto* scene = runScene();
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 2);
    auto* lb = EventListenerTouchOneByOne::create();
    lb->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("b");
        b->removeFromParent(); // destroys b (and its listener registration) mid-dispatch
        a->removeFromParent(); // and the next listener's node too
        // Nothing is claimed or swallowed here, so a stays silent only because its node was taken
        // out of the scene.
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(lb, b);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("a", true, false), a);
    dispatcher()->dispatchTouchEvent(Code::BEGAN, {Touch::create(0, Vec2(1, 1))});
    // Empties the pool before counting, so objects that only it still holds are gone. A count of
    // zero then shows that both registrations went with their nodes.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(EventDispatcherTest, AllAtOnceGetsWhatWasNotSwallowed) {
    auto* scene = runScene();
    auto* node = Node::create();
    scene->addChild(node);
    auto* one = EventListenerTouchOneByOne::create();
    one->setSwallowTouches(true);
    // Claims touch 0 only. Both touches arrive in one dispatch, so swallowing has to be decided
    // per touch: 0 is held back and 1 still reaches the all-at-once listener.
    one->onTouchBegan = [](Touch* t, Event*) { return t->getID() == 0; };
    dispatcher()->addEventListenerWithSceneGraphPriority(one, node);
    auto* all = EventListenerTouchAllAtOnce::create();
    std::vector<int> seen;
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (auto* t : touches)
            seen.push_back(t->getID());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);
    dispatcher()->dispatchTouchEvent(Code::BEGAN,
                                     {Touch::create(0, Vec2(1, 1)), Touch::create(1, Vec2(2, 2))});
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST_F(EventDispatcherTest, CustomEventsAreSynchronousAndNestable) {
    std::vector<std::string> order;
    dispatcher()->addCustomEventListener("outer", [&](EventCustom*) {
        order.push_back("outer-begin");
        dispatcher()->dispatchCustomEvent("inner");
        order.push_back("outer-end");
    });
    EventListenerCustom* inner = nullptr;
    // The lambda holds `inner` by reference and reads it when it runs, by which time this
    // assignment has filled it in.
    inner = dispatcher()->addCustomEventListener("inner", [&](EventCustom*) {
        order.push_back("inner");
        dispatcher()->removeEventListener(inner); // removing itself while running
        // Still uses the lambda's captures after the removal, so a removed listener must stay
        // alive until its callback returns. The listener added here misses the dispatch under way
        // and hears the next one.
        dispatcher()->addCustomEventListener("inner", [&](EventCustom*) { order.push_back("inner-new"); });
    });
    dispatcher()->dispatchCustomEvent("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
    order.clear();
    dispatcher()->dispatchCustomEvent("inner");
    EXPECT_EQ(order, (std::vector<std::string>{"inner-new"}));
    dispatcher()->dispatchCustomEvent("nobody listens");
    dispatcher()->removeCustomEventListeners("inner");
    dispatcher()->dispatchCustomEvent("inner");
    // Still just "inner-new" from before: neither the event without listeners nor the one whose
    // listeners were removed added anything.
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(EventDispatcherTest, KeyListenerSeesBackKey) {
    auto* scene = runScene();
    auto* l = EventListenerKeyboard::create();
    std::vector<std::string> keys;
    l->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        keys.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back" : "other");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // Sent as KEY_ESCAPE but expected as KEY_BACK, so listeners must see the two as one key. The
    // press leaves no entry, as only the release callback is set.
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ESCAPE, true),
        release(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    dispatcher()->dispatchEvent(&press);
    dispatcher()->dispatchEvent(&release);
    EXPECT_EQ(keys, (std::vector<std::string>{"back"}));
}

TEST_F(EventDispatcherTest, TouchLocationsTrackStartAndPrevious) {
    auto* t = Touch::create(3, Vec2(10, 20));
    // Each call moves the current point to previous and leaves the start alone. After both,
    // previous is (15, 25) and current (30, 40), giving a delta of (15, 15).
    t->setTouchInfo(3, Vec2(15, 25));
    t->setTouchInfo(3, Vec2(30, 40));
    EXPECT_EQ(t->getStartLocation(), Vec2(10, 20));
    EXPECT_EQ(t->getPreviousLocation(), Vec2(15, 25));
    EXPECT_EQ(t->getDelta(), Vec2(15, 15));
    auto* node = Node::create();
    // The node has no parent, so conversion only takes off its own position: (30, 40) less (10,
    // 10) is (20, 30).
    node->setPosition(10, 10);
    EXPECT_EQ(node->convertTouchToNodeSpace(t), Vec2(20, 30));
}
