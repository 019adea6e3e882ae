#include "tests/unit/ui/UITestSupport.h"

#include "ui/OverlayView.h"
#include "ui/UIButton.h"

#include <gmock/gmock.h>

using uitest::UITest;

namespace {

// Shared by the overlay hooks and the presenter delegate, so one ElementsAre can check the order
// across both. Tests clear it midway to look at a single operation.
std::vector<std::string> g_log;

// Records its hooks and counts how many of its kind are alive.
class TestOverlay : public OverlayView {
public:
    // The autorelease pool is the only owner until the overlay is pushed. A test that keeps the
    // raw pointer across a pool drain needs the stack, a parent node or a RefPtr to hold the
    // object. No init call follows construction: OverlayLayout reads the backdrop and the icon
    // straight after create().
    static TestOverlay* create(int tag, const std::string& name) {
        auto* overlay = new TestOverlay(name);
        overlay->setTag(tag);
        overlay->autorelease();
        return overlay;
    }
    ~TestOverlay() override {
        --alive;
        g_log.push_back("destroyed " + _name);
    }
    void willBecomeVisible(bool) override { g_log.push_back("willBecomeVisible " + _name); }
    void willClose(bool) override { g_log.push_back("willClose " + _name); }
    // Logs before forwarding, so "touched" comes ahead of any entry that the base class's handling
    // of the touch causes.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override {
        g_log.push_back("touched " + _name);
        OverlayView::onTouchEnded(touch, event);
    }

    static int alive;

private:
    // Private, so overlays come from create() and start out in the pool; the count rises here and
    // falls in the destructor.
    explicit TestOverlay(std::string name) : _name(std::move(name)) { ++alive; }
    std::string _name;
};
int TestOverlay::alive = 0;

// Logs overlays by tag, while the overlays' own hooks log by name: overlay "A" with tag 1 appears
// as "willClose A" but "didCloseOverlay 1". The expectations in willDisplayOverlay run inside the
// presenter's call, so they test the state at that very moment.
struct RecordingPresenterDelegate : OverlayManagerViewDelegate {
    void willDisplayOverlay(OverlayView* overlay) override {
        // Attached, visible and active by now; the show animation has not started.
        EXPECT_NE(overlay->getParent(), nullptr);
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->getNumberOfRunningActions(), 0u);
        g_log.push_back("willDisplayOverlay " + std::to_string(overlay->getTag()));
    }
    void didCloseOverlay(int tag) override { g_log.push_back("didCloseOverlay " + std::to_string(tag)); }
};

class OverlayTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        manager = OverlayManager::getInstance();
        // Log and counter are reset after the base SetUp, because an overlay destroyed during that
        // call would still log and decrement the counter. A test may end while an overlay is
        // sliding out, as BackgroundIsAppliedAtShowTime does.
        g_log.clear();
        TestOverlay::alive = 0;
        presenter = OverlayManagerView::create();
        presenter->setDelegate(&delegate);
        scene->addChild(presenter);
        manager->setOverlayManagerView(presenter);
        // Taken with the presenter already in place, so it counts as part of the baseline. A test
        // that adds objects must remove them before expectNothingLeft() or take this count again.
        baselineRefs = eng::Ref::getLiveCount();
    }

    // Every overlay gone and every object released once the stack is empty and the pool drained.
    void expectNothingLeft() {
        // 60 frames, well beyond the 0.2 s hide animations, so a closing overlay has time to
        // finish and be released before anything is counted.
        step(1.f);
        EXPECT_EQ(manager->getNumberOfStackedOverlays(), 0);
        EXPECT_EQ(TestOverlay::alive, 0);
        EXPECT_EQ(presenter->getChildrenCount(), 0u);
        EXPECT_EQ(eng::Ref::getLiveCount(), baselineRefs);
    }

    OverlayManager* manager = nullptr;
    // Not an owning pointer: the scene holds the presenter, and
    // DestroyedPresenterUnregistersItself leaves this one dangling.
    OverlayManagerView* presenter = nullptr;
    RecordingPresenterDelegate delegate;
    long baselineRefs = 0;
    // Height of the window that UITest::SetUp opens, and it must match it. Layout and slide
    // distances are expressed as fractions of it.
    const float H = 960;
};

} // namespace

TEST_F(OverlayTest, PushPopBringsTheWaitingOverlayAndTheOneBelowBack) {
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    EXPECT_EQ(a->getParent(), presenter);
    EXPECT_EQ(presenter->getActiveOverlay(), a);
    EXPECT_EQ(a->getPosition(), eng::Vec2(0, H)) << "slides in from the top";
    // 12 frames bring the overlay from y = 960 down to 0. Six more lift it to 0.05 * 960 = 48, and
    // another six settle it at 0.
    step(0.2f);
    EXPECT_NEAR(a->getPositionY(), 0, 1e-3);
    step(0.1f);
    EXPECT_NEAR(a->getPositionY(), 0.05f * H, 1e-3) << "first bounce";
    step(0.1f);
    EXPECT_EQ(a->getPosition(), eng::Vec2(0, 0));

    TestOverlay* b = TestOverlay::create(2, "B");
    manager->pushBack(b);
    // Without this drain the pool's reference would keep B alive beyond popBack(), and "destroyed
    // B" would be missing from the sequence expected below.
    eng::AutoreleasePool::getInstance()->clear(); // the frame ends: the stack is B's only owner
    EXPECT_EQ(b->getParent(), nullptr) << "waits unseen";
    EXPECT_EQ(presenter->getActiveOverlay(), a);
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 2);

    g_log.clear();
    // The top of the stack is B, which was never shown, yet it still gets willClose and the
    // delegate is told. B is gone before A is announced again, and A gets no willClose, because it
    // stays on the stack.
    manager->popBack();
    EXPECT_THAT(g_log, ::testing::ElementsAre("willClose B", "didCloseOverlay 2", "destroyed B",
                                              "willBecomeVisible A", "willDisplayOverlay 1"));
    EXPECT_EQ(TestOverlay::alive, 1);
    EXPECT_EQ(presenter->getActiveOverlay(), a);
    EXPECT_EQ(a->getPosition(), eng::Vec2(0, H)) << "shown again with its animation";

    // The active overlay is cleared at once, but A remains a child of the presenter until its
    // slide to -1.1 * 960 = -1056 is over.
    manager->popBack();
    EXPECT_EQ(presenter->getActiveOverlay(), nullptr);
    EXPECT_EQ(a->getParent(), presenter) << "still sliding out";
    step(0.2f);
    EXPECT_NEAR(a->getPositionY(), -1.1f * H, 1e-3);
    expectNothingLeft();
}

TEST_F(OverlayTest, ClosingTheShownOverlayLeavesTheWaitingOneUnseen) {
    TestOverlay* a = TestOverlay::create(1, "A");
    TestOverlay* b = TestOverlay::create(2, "B");
    manager->pushBack(a);
    manager->pushBack(b);
    step(0.5f);
    // Unlike popBack(), closing the shown overlay directly does not bring up the one that waits: B
    // stays on the stack without a parent until it is popped.
    manager->closeOverlay(a);
    EXPECT_EQ(presenter->getActiveOverlay(), nullptr);
    step(0.5f);
    EXPECT_EQ(TestOverlay::alive, 1) << "A is gone once its hide ended";
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    EXPECT_EQ(manager->getTopOverlay(), b);
    EXPECT_EQ(b->getParent(), nullptr);

    manager->popBack();
    expectNothingLeft();
}

// The stack is 35, 22, 35 from bottom to top. One call takes out both the shown overlay at the
// bottom and the waiting one at the top, and the 22 left between them is not shown in their place.
TEST_F(OverlayTest, CloseByTagRemovesEveryOverlayWithIt) {
    TestOverlay* shown = TestOverlay::create(35, "first");
    manager->pushBack(shown);
    manager->pushBack(TestOverlay::create(22, "other"));
    manager->pushBack(TestOverlay::create(35, "second"));
    step(0.5f);
    manager->closeOverlayWithTag(35);
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    EXPECT_EQ(manager->getTopOverlay()->getTag(), 22);
    EXPECT_EQ(presenter->getActiveOverlay(), nullptr);
    manager->closeOverlayWithTag(22);
    expectNothingLeft();
}

TEST_F(OverlayTest, CloseIconTapClosesUnlessTheFingerMoved) {
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    step(0.5f);
    // The icon's position is its top right corner, at (540 - 48, 960 - 48) = (492, 912). Ten units
    // inward on both axes, (482, 902), therefore lies on the icon.
    const eng::Vec2 icon = a->getCloseIcon()->getPosition();
    EXPECT_EQ(icon, eng::Vec2(540 - 0.05f * H, H - 0.05f * H));
    const eng::Vec2 nearIcon = icon - eng::Vec2(10, 10);

    // The limit is 1 % of 960, or 9.6 units. This touch travels 11.52 and is refused; the later
    // one travels 7.68 and closes the overlay.
    touch(nearIcon, nearIcon + eng::Vec2(0, 0.012f * H));
    EXPECT_EQ(presenter->getActiveOverlay(), a) << "moved more than 1 % of the height: no close";
    tap(eng::Vec2(100, 100));
    EXPECT_EQ(presenter->getActiveOverlay(), a) << "a tap away from the icon";

    touch(nearIcon, nearIcon + eng::Vec2(0, 0.008f * H));
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 0) << "a small wobble still closes";
    EXPECT_EQ(presenter->getActiveOverlay(), nullptr);
    expectNothingLeft();
}

TEST_F(OverlayTest, HiddenCloseIconDoesNotClose) {
    TestOverlay* a = TestOverlay::create(1, "A");
    a->setCloseIconVisible(false);
    manager->pushBack(a);
    step(0.5f);
    // The same spot closes the overlay in CloseIconTapClosesUnlessTheFingerMoved, so the icon's
    // visibility alone makes the difference here.
    tap(a->getCloseIcon()->getPosition() - eng::Vec2(10, 10));
    EXPECT_EQ(presenter->getActiveOverlay(), a);
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    manager->popBack();
    expectNothingLeft();
}

TEST_F(OverlayTest, ShownOverlayAndItsChildrenDrawAtThePresentersGlobalZ) {
    struct Case {
        bool globalZ;
        float z;
    };
    for (const Case& c : {Case{true, 200}, Case{false, 0}}) {
        SCOPED_TRACE(c.globalZ ? "global z on" : "global z off");
        // Must be set before create(), since a presenter takes its global z when it is made. The
        // second case leaves the switch off, and UITest::TearDown turns it on again.
        OverlayManagerView::isGlobalZ = c.globalZ;
        OverlayManagerView* view = OverlayManagerView::create();
        scene->addChild(view);
        manager->setOverlayManagerView(view);
        TestOverlay* a = TestOverlay::create(1, "A");
        eng::Node* grandChild = eng::Node::create();
        // An explicit value on the second level below the overlay, which must come through
        // unchanged while the overlay and its direct children take the presenter's z. With the
        // switch off, an overlay built at 200 drops to 0.
        grandChild->setGlobalZOrder(202);
        eng::Node* child = eng::Node::create();
        child->addChild(grandChild);
        a->addChild(child);
        manager->pushBack(a);
        EXPECT_EQ(a->getGlobalZOrder(), c.z);
        EXPECT_EQ(a->getBackdrop()->getGlobalZOrder(), c.z) << "built at 199";
        EXPECT_EQ(a->getCloseIcon()->getGlobalZOrder(), c.z) << "built at 300";
        EXPECT_EQ(child->getGlobalZOrder(), c.z);
        EXPECT_EQ(grandChild->getGlobalZOrder(), 202) << "two levels only";
        manager->closeOverlay(a);
        // Lets the slide out finish while this view still exists. The fixture's presenter is then
        // registered again before the view is removed, so the manager is never without one.
        step(0.5f);
        manager->setOverlayManagerView(presenter);
        view->removeFromParent();
    }
    expectNothingLeft();
}

TEST_F(OverlayTest, ShownOverlaySwallowsEveryTouch) {
    uitest::TouchCounter below(scene);
    // The counter's node and listener stay in the scene to the end of the test, so the baseline
    // has to include them.
    baselineRefs = eng::Ref::getLiveCount();
    tap(eng::Vec2(200, 300));
    EXPECT_EQ(below.began, 1);

    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    // The overlay was pushed a moment ago and still sits at y = 960, above the visible area, yet
    // this tap must be swallowed too. None of the three taps raises the counter from 1.
    tap(eng::Vec2(200, 300));
    step(0.5f);
    tap(eng::Vec2(200, 300));
    tap(eng::Vec2(5, 5));
    EXPECT_EQ(below.began, 1);

    manager->popBack();
    step(0.5f);
    tap(eng::Vec2(200, 300));
    EXPECT_EQ(below.began, 2);
    expectNothingLeft();
}

TEST_F(OverlayTest, PresenterSwallowsEvenWhenTheOverlayLetsGo) {
    uitest::TouchCounter below(scene);
    baselineRefs = eng::Ref::getLiveCount();
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    step(0.5f);
    // With the overlay's own listener switched off, only the presenter is left to stop the tap, so
    // a count of 0 shows that it swallows by itself.
    a->getTouchListener()->setEnabled(false);
    tap(eng::Vec2(200, 300));
    EXPECT_EQ(below.began, 0);
    manager->popBack();
    expectNothingLeft();
}

TEST_F(OverlayTest, EmptyPopAndMissingPresenterDoNothing) {
    manager->popBack();
    EXPECT_TRUE(g_log.empty());

    manager->setOverlayManagerView(nullptr);
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    // Without a presenter popBack() leaves the stack alone, so A is still there to be shown when a
    // presenter is set. closeOverlayWithTag() does remove entries in that state, as
    // DestroyedPresenterUnregistersItself shows.
    manager->popBack();
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1) << "no presenter: pushes only queue";
    EXPECT_EQ(a->getParent(), nullptr);

    manager->setOverlayManagerView(presenter);
    EXPECT_EQ(presenter->getActiveOverlay(), a) << "a new presenter shows the top at once";
    manager->popBack();
    expectNothingLeft();
}

// Closed without its animation, the shown overlay is off the presenter in the same call, is
// reported closed, and lives to the end of the frame: a close from inside its own tap handler
// does not pull it away from under that handler.
TEST_F(OverlayTest, CloseAtOnceRemovesTheOverlayWithoutItsHide) {
    TestOverlay* shown = TestOverlay::create(35, "shown");
    manager->pushBack(shown);
    manager->pushBack(TestOverlay::create(22, "other"));
    step(0.5f);
    g_log.clear();
    manager->closeOverlayWithTag(35, false);
    EXPECT_THAT(g_log, ::testing::ElementsAre("willClose shown", "didCloseOverlay 35"));
    EXPECT_EQ(shown->getParent(), nullptr);
    EXPECT_EQ(presenter->getActiveOverlay(), nullptr);
    EXPECT_FALSE(presenter->showsAnOverlay());
    EXPECT_EQ(TestOverlay::alive, 2) << "alive until the frame ends";
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(TestOverlay::alive, 1);
    EXPECT_EQ(manager->getTopOverlay()->getTag(), 22);
    manager->closeOverlayWithTag(22, false);
    expectNothingLeft();
}

TEST_F(OverlayTest, PopAndFadeAnimations) {
    TestOverlay* a = TestOverlay::create(1, "A");
    a->setAnimations(OverlayViewAnimation::Pop, 0, OverlayViewAnimation::Fade, 0);
    manager->pushBack(a);
    // Scaling works around the anchor point, so Pop moves the anchor to the middle and places the
    // overlay at the centre of the 540 x 960 window; it then grows evenly on all sides.
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(a->getPosition(), eng::Vec2(270, 480));
    EXPECT_FLOAT_EQ(a->getScale(), 0.8f);
    // The scale goes from 0.8 to 1.05 in 6 frames and settles at 1.0 in 3 more.
    step(0.1f);
    EXPECT_NEAR(a->getScale(), 1.05f, 1e-4);
    step(0.05f);
    EXPECT_NEAR(a->getScale(), 1.0f, 1e-4);

    manager->popBack();
    EXPECT_THAT(g_log, ::testing::Contains("didCloseOverlay 1")) << "reported at once, not at the end";
    // Halfway through the 0.2 s fade the opacity is about 255 / 2, hence 128 with a tolerance of
    // 2.
    step(0.1f);
    EXPECT_NEAR(a->getOpacity(), 128, 2);
    EXPECT_EQ(a->getParent(), presenter);
    step(0.1f);
    // Asks the counter and not the overlay, because the pointer is no longer valid once the fade
    // has ended.
    EXPECT_EQ(TestOverlay::alive, 0) << "removed and destroyed when the fade ended";
    expectNothingLeft();
}

TEST_F(OverlayTest, LeavingOverlayTakesNoMoreTaps) {
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    step(0.5f);
    manager->pushBack(TestOverlay::create(2, "B"));
    const eng::Vec2 nearIcon = a->getCloseIcon()->getPosition() - eng::Vec2(10, 10);
    // Closes A through its icon and leaves B alone on the stack, unshown. The second tap on the
    // same spot must neither be logged by A nor change that count.
    tap(nearIcon);
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    // A second tap while A slides out must not reach A again.
    g_log.clear();
    tap(nearIcon);
    EXPECT_THAT(g_log, ::testing::Not(::testing::Contains("touched A")));
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    manager->popBack();
    expectNothingLeft();
}

// While an overlay slides or fades out it still covers what is beneath: a tap there must reach
// neither the one-by-one nor the all-at-once listeners below, nor the overlay's own buttons.
TEST_F(OverlayTest, LeavingOverlaySwallowsTouchesAndItsButtonsDoNothing) {
    struct CountingButtonDelegate : UIButtonDelegate {
        void didTapButton(UIButton*) override { ++taps; }
        int taps = 0;
    };
    for (OverlayViewAnimation hide : {OverlayViewAnimation::Slide, OverlayViewAnimation::Fade}) {
        SCOPED_TRACE(static_cast<int>(hide));
        // Taken before the counter is added, because its node is removed again before
        // expectNothingLeft() in the same pass. Every object made in a pass must be gone by then.
        baselineRefs = eng::Ref::getLiveCount();
        uitest::TouchCounter below(scene);
        int allAtOnceBelow = 0;
        auto* everyTouch = eng::EventListenerTouchAllAtOnce::create();
        everyTouch->onTouchesBegan = [&](const std::vector<eng::Touch*>& t, eng::Event*) {
            allAtOnceBelow += static_cast<int>(t.size());
        };
        // The same handler serves begin and end, so one complete tap that gets through adds 2 to
        // the counter.
        everyTouch->onTouchesEnded = everyTouch->onTouchesBegan;
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            everyTouch, below.node);

        TestOverlay* a = TestOverlay::create(1, "A");
        a->setAnimations(OverlayViewAnimation::Slide, 0, hide, 0);
        // Lives on the stack while the button holds a pointer to it, so the overlay with its
        // button has to be gone before the pass ends.
        CountingButtonDelegate buttonDelegate;
        UIButton* button = UIButton::create("button.png", "", "OK");
        button->setPosition(270, 480);
        button->setDelegate(&buttonDelegate);
        a->addChild(button);
        manager->pushBack(a);
        step(0.5f);
        tap(eng::Vec2(270, 490));
        EXPECT_EQ(buttonDelegate.taps, 1) << "the button works while the overlay is up";

        manager->closeOverlay(a);
        // Three frames: the hide has started but is far from its end at 12 frames, so the overlay
        // is still attached when the taps arrive.
        step(0.05f);
        g_log.clear();
        tap(eng::Vec2(270, 490)); // on the button
        tap(eng::Vec2(100, 100)); // on the backdrop
        EXPECT_EQ(buttonDelegate.taps, 1);
        EXPECT_THAT(g_log, ::testing::Not(::testing::Contains("touched A")));
        EXPECT_EQ(below.began, 0);
        EXPECT_EQ(allAtOnceBelow, 0);

        step(0.5f);
        EXPECT_EQ(TestOverlay::alive, 0);
        tap(eng::Vec2(100, 100));
        EXPECT_EQ(below.began, 1) << "once it is gone, touches reach what is beneath again";
        EXPECT_EQ(allAtOnceBelow, 2) << "and the all-at-once listeners see it begin and end";
        below.node->removeFromParent();
        expectNothingLeft();
    }
}

// A close during the show animation: the overlay leaves at once and never comes back up.
TEST_F(OverlayTest, HidingStopsTheShowAnimation) {
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    // Stops the show animation halfway: 6 of the 12 frames that bring the overlay down to 0 have
    // run. If the show kept running next to the hide, its bounce would push y up again and break
    // the comparison in the loop.
    step(0.1f);
    manager->closeOverlay(a);
    float lastY = a->getPosition().y;
    uint8_t lastOpacity = a->getOpacity();
    // Keeps the overlay readable after the stack and the presenter have let go. It has to be
    // cleared before expectNothingLeft(), which would otherwise find one overlay alive.
    eng::RefPtr<TestOverlay> keep(a);
    // Each step is exactly one frame. The bound of 30 ends the loop even if the overlay is never
    // removed, and the parent check after it then fails.
    for (int frame = 0; frame < 30 && a->getParent(); ++frame) {
        step(1.f / 60);
        EXPECT_LE(a->getPosition().y, lastY) << "frame " << frame;
        EXPECT_LE(a->getOpacity(), lastOpacity) << "frame " << frame;
        lastY = a->getPosition().y;
        lastOpacity = a->getOpacity();
    }
    EXPECT_FLOAT_EQ(lastY, -1.1f * H);
    EXPECT_EQ(a->getParent(), nullptr);
    keep = nullptr;
    expectNothingLeft();
}

TEST_F(OverlayTest, BackgroundIsAppliedAtShowTime) {
    eng::Texture2D* texture = uitest::solidTexture(8, 4);
    presenter->setBackground(eng::Color4F(1, 0.5f, 0, 0.3f), texture);
    TestOverlay* a = TestOverlay::create(1, "A");
    manager->pushBack(a);
    eng::Sprite* backdrop = a->getBackdrop();
    EXPECT_EQ(backdrop->getTexture(), texture);
    // 0.5 * 255 = 127.5 is cut down to 127, not rounded up.
    EXPECT_EQ(backdrop->getColor(), eng::Color3B(255, 127, 0));
    // The 8 x 4 texture is stretched over the whole window: 540 / 8 = 67.5 across and 960 / 4 =
    // 240 down.
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), 540.f / 8);
    EXPECT_FLOAT_EQ(backdrop->getScaleY(), H / 4);
    EXPECT_EQ(backdrop->getPosition(), eng::Vec2(270, 480));
    // This is the blend for colours already multiplied by their alpha.
    EXPECT_EQ(backdrop->getBlendFunc(),
              (eng::BlendFunc{eng::BlendFunc::ONE, eng::BlendFunc::ONE_MINUS_SRC_ALPHA}));
    manager->popBack();
}

// The overlay is never pushed, so these are the values it has from creation, before a presenter
// changes anything.
TEST_F(OverlayTest, OverlayLayout) {
    TestOverlay* a = TestOverlay::create(1, "A");
    EXPECT_EQ(a->getContentSize(), eng::Size(540, H));
    EXPECT_EQ(a->getGlobalZOrder(), 200);
    EXPECT_FLOAT_EQ(a->getMargin(), 0.05f * H);
    EXPECT_EQ(a->getBackdrop()->getLocalZOrder(), 0);
    EXPECT_EQ(a->getBackdrop()->getTag(), 343);
    EXPECT_TRUE(a->getBackdrop()->isFlippedY());
    EXPECT_EQ(a->getCloseIcon()->getLocalZOrder(), 345);
    EXPECT_EQ(a->getCloseIcon()->getAnchorPoint(), eng::Vec2(1, 1));
    // The icon frame is 64 wide: 0.06 * 960 / 64 = 0.9, times 0.6 gives a scale of 0.54.
    EXPECT_FLOAT_EQ(a->getCloseIcon()->getScale(), 0.06f * H / 64 * 0.6f);
    EXPECT_EQ(a->getTag(), 1);
}

TEST_F(OverlayTest, GlobalZSwitch) {
    // The test presenter was made with the switch on: it and what it shows draw at 200.
    EXPECT_EQ(presenter->getGlobalZOrder(), 200);
    EXPECT_EQ(presenter->getLocalZOrder(), 200);
    OverlayManagerView::isGlobalZ = false;
    OverlayManagerView* plain = OverlayManagerView::create();
    EXPECT_EQ(plain->getGlobalZOrder(), 0);
    // The local order is 200 with the switch on or off; only the global one follows the switch.
    EXPECT_EQ(plain->getLocalZOrder(), 200);
}

TEST_F(OverlayTest, DestroyedPresenterUnregistersItself) {
    presenter->removeFromParent();
    // The pool still holds the reference from create(), because SetUp does not drain it
    // afterwards; removal from the scene alone would not destroy the presenter. From here on
    // `presenter` must not be used, which also rules out expectNothingLeft().
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(manager->getOverlayManagerView(), nullptr);
    manager->pushBack(TestOverlay::create(1, "A"));
    manager->popBack();
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 1);
    manager->closeOverlayWithTag(1);
    EXPECT_EQ(manager->getNumberOfStackedOverlays(), 0);
}

TEST_F(OverlayTest, WithoutGLWhatLiesBeneathStaysLive) {
    eng::Node* beneath = eng::Node::create();
    scene->addChild(beneath, -1);
    manager->pushBack(TestOverlay::create(1, "A"));
    step(0.5f);
    EXPECT_FALSE(presenter->isShowingSnapshot());
    EXPECT_TRUE(beneath->isVisible());
    EXPECT_EQ(presenter->getChildrenCount(), 1u) << "only the overlay";
    manager->popBack();
    // Created after the baseline was taken, so it has to leave the scene before objects are
    // counted.
    beneath->removeFromParent();
    expectNothingLeft();
}
