/*
 * Drives the controls as a player would, by sending touches to a scene and looking at the
 * positions, colours and delegate calls that result. Recording delegates store what they are told,
 * so a test can check the number and order of reports as well as their moment. Button tests share
 * a fixture that lays out one button and replaces the clock, which makes the length of a press
 * exact. Switch tests advance the animations by hand with step, and the remaining tests check how
 * global z-order is passed to children and the numbers behind the star strip and header label.
 */
#include "tests/unit/ui/UITestSupport.h"

#include "ui/LabelHeader.h"
#include "ui/SNode.h"
#include "ui/StarsUI.h"
#include "ui/UIButton.h"
#include "ui/UISwitch.h"
#include "vnd/ThemeColor.h"

#include <gmock/gmock.h>

using uitest::UITest;

namespace {

// A hold adds to holds and holdTimes together, so the same index in both belongs to one report.
struct RecordingButtonDelegate : UIButtonDelegate {
    void didTapButton(UIButton* button) override { taps.push_back(button); }
    void didHoldButton(UIButton* button, float holdTime) override {
        holds.push_back(button);
        holdTimes.push_back(holdTime);
    }
    std::vector<UIButton*> taps, holds;
    std::vector<float> holdTimes;
};

// The button is handed a plain function, which cannot carry state of its own, so the time it
// returns has to live outside the fixture.
std::clock_t g_fakeClock = 0;
std::clock_t fakeClock() {
    return g_fakeClock;
}

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The clock is set for the class and not for one button, hence the matching call in
        // TearDown; without it the fake time would leak into later tests.
        UIButton::setClockFunction(&fakeClock);
        g_fakeClock = 1000;
        button = UIButton::create("button.png", "", "Play");
        button->setWidth(300);         // 200 × 50 frame → 300 × 75
        button->setPosition(270, 480); // anchor (0.5, 0.5): spans x 120 … 420, y 442.5 … 517.5
        button->setDelegate(&delegate);
        scene->addChild(button);
    }
    void TearDown() override {
        UIButton::setClockFunction(nullptr);
        UITest::TearDown();
    }
    // A point on the main image, which rests 0.1 × its height above the button's box.
    eng::Vec2 inside() const { return eng::Vec2(270, 490); }
    // Left of the button's x 120 and below its y 442.5, with enough distance that the raised image
    // does not reach it.
    eng::Vec2 outside() const { return eng::Vec2(20, 20); }

    UIButton* button = nullptr;
    RecordingButtonDelegate delegate;
};

} // namespace

TEST_F(UITest, SNodeRaisesOnlyChildrenBelowItsGlobalZ) {
    SNode* node = SNode::create();
    eng::Node* low = eng::Node::create();
    eng::Node* high = eng::Node::create();
    // The qualified call goes past SNode's own addChild, which would hand the node's z-order down
    // already at this point.
    node->eng::Node::addChild(low);
    node->eng::Node::addChild(high);
    low->setGlobalZOrder(3);
    high->setGlobalZOrder(7);
    node->setGlobalZOrder(5);
    EXPECT_EQ(node->getGlobalZOrder(), 5);
    // 3 lies below the node's 5 and is raised to one above it, 6. The other child's 7 is higher
    // already and stays.
    EXPECT_EQ(low->getGlobalZOrder(), 6);
    EXPECT_EQ(high->getGlobalZOrder(), 7);
}

TEST_F(UITest, SNodeHandsItsGlobalZDownTwoLevelsOnAdd) {
    SNode* node = SNode::create();
    node->setGlobalZOrder(40);
    // Both forms of addChild, with and without a local z-order, must hand the value down.
    for (bool withZ : {false, true}) {
        eng::Node* child = eng::Node::create();
        eng::Node* grandChild = eng::Node::create();
        eng::Node* greatGrandChild = eng::Node::create();
        greatGrandChild->setGlobalZOrder(9);
        grandChild->addChild(greatGrandChild);
        child->addChild(grandChild);
        if (withZ)
            node->addChild(child, 3);
        else
            node->addChild(child);
        // Adding gives the child the node's own 40, not the one-above value that setGlobalZOrder
        // gives in the test before.
        EXPECT_EQ(child->getGlobalZOrder(), 40);
        EXPECT_EQ(grandChild->getGlobalZOrder(), 40);
        // The third level down keeps its 9: the value goes to the child and the grandchild and
        // stops there.
        EXPECT_EQ(greatGrandChild->getGlobalZOrder(), 9);
    }
}

TEST_F(ButtonTest, CreationLaysTheButtonOut) {
    eng::Sprite* main = button->getMainSprite();
    // The picture is 200 wide and the button 300, so the scale is 1.5 and the height 50 × 1.5 =
    // 75. The image then rests 0.1 × 75 = 7.5 above the box.
    EXPECT_FLOAT_EQ(main->getScale(), 1.5f);
    EXPECT_EQ(button->getContentSize(), eng::Size(300, 75));
    EXPECT_EQ(main->getPosition(), eng::Vec2(0, 7.5f));
    EXPECT_EQ(button->getText(), "Play");
    EXPECT_TRUE(button->getLabel()->isVisible());
    EXPECT_EQ(button->getLabel()->getString(), "Play");
    // The centre of the unscaled 200 × 50 picture, not of the 300 × 75 button.
    EXPECT_EQ(button->getLabel()->getPosition(), eng::Vec2(100, 25));

    // The picture factory keeps its text hidden until setText; the stored text stays empty.
    UIButton* plain = UIButton::create("assets/menuUI/buttonLong.png", "");
    EXPECT_FALSE(plain->getLabel()->isVisible());
    plain->setText("Rate Now");
    EXPECT_TRUE(plain->getLabel()->isVisible());
    EXPECT_EQ(plain->getLabel()->getString(), "Rate Now");
    EXPECT_EQ(plain->getText(), "");
}

TEST_F(ButtonTest, TapPressesReleasesAndReports) {
    eng::Touch* t = eng::Touch::create(0, inside());
    dispatch(eng::EventTouch::EventCode::BEGAN, t);
    EXPECT_EQ(button->getMainSprite()->getPosition(), button->getPressedPosition());
    // Pressing moves the image but reports nothing; the tap is decided on release.
    EXPECT_TRUE(delegate.taps.empty());
    dispatch(eng::EventTouch::EventCode::ENDED, t);
    ASSERT_EQ(delegate.taps.size(), 1u);
    EXPECT_EQ(delegate.taps[0], button);
    EXPECT_EQ(button->getMainSprite()->getPosition(), button->getRestPosition());
}

TEST_F(ButtonTest, TouchPathsDecideWhetherItIsATap) {
    struct Case {
        const char* name;
        bool beginInside, endInside, wander;
        size_t taps;
    };
    const Case cases[] = {
        {"begins outside, ends inside", false, true, false, 0},
        {"begins inside, wanders off and back", true, true, true, 1},
        {"begins inside, ends outside", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One button and one delegate serve all the cases, so the taps of the case before must go
        // first.
        delegate.taps.clear();
        std::vector<eng::Vec2> via;
        // Both points lie off the button, so the touch leaves it and comes back before it ends.
        if (c.wander) via = {outside(), eng::Vec2(600, 900)};
        touch(c.beginInside ? inside() : outside(), c.endInside ? inside() : outside(), via);
        EXPECT_EQ(delegate.taps.size(), c.taps);
        EXPECT_EQ(button->getMainSprite()->getPosition(), button->getRestPosition());
    }
}

TEST_F(ButtonTest, LongPressIsAHoldOnlyWithTheHoldTimer) {
    struct Case {
        bool holdTimer;
        std::clock_t pressTicks;
        size_t taps, holds;
    };
    const Case cases[] = {
        {true, CLOCKS_PER_SEC / 5, 0, 1},  // 0.2 s: two tenths
        {true, CLOCKS_PER_SEC / 20, 1, 0}, // 0.05 s: too short
        {false, CLOCKS_PER_SEC * 3, 1, 0}, // everywhere in the game: always a tap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdTimer ? "hold timer on" : "hold timer off");
        // Assigning a fresh value empties all the lists but keeps the address, so the pointer the
        // button got in SetUp stays good.
        delegate = RecordingButtonDelegate();
        button->setHoldTimerEnabled(c.holdTimer);
        eng::Touch* t = eng::Touch::create(0, inside());
        dispatch(eng::EventTouch::EventCode::BEGAN, t);
        // The fake clock moves here and nowhere else in the loop, so the press lasts exactly this
        // many ticks.
        g_fakeClock += c.pressTicks;
        dispatch(eng::EventTouch::EventCode::ENDED, t);
        EXPECT_EQ(delegate.taps.size(), c.taps);
        ASSERT_EQ(delegate.holds.size(), c.holds);
        if (c.holds) {
            // Hold times are counted in tenths of a second: a fifth of a second is reported as
            // 2.0.
            EXPECT_NEAR(delegate.holdTimes[0], 2.0f, 1e-4f);
        }
    }
}

TEST_F(ButtonTest, CancelledTouchRestoresTheButtonAndReportsNothing) {
    eng::Touch* t = eng::Touch::create(0, inside());
    dispatch(eng::EventTouch::EventCode::BEGAN, t);
    dispatch(eng::EventTouch::EventCode::CANCELLED, t);
    EXPECT_EQ(button->getMainSprite()->getPosition(), button->getRestPosition());
    // A cancelled touch must not leave the listener swallowing, or nodes below would go on missing
    // their touches.
    EXPECT_FALSE(button->getTouchListener()->isSwallowTouches());
    EXPECT_TRUE(delegate.taps.empty());
}

TEST_F(ButtonTest, HiddenOrDisabledButtonTakesNoTouches) {
    uitest::TouchCounter below(scene);
    // The button is first hidden while enabled, then disabled while visible, so each condition is
    // shown to be enough by itself.
    button->setVisible(false);
    tap(inside());
    button->setVisible(true);
    button->setEnabled(false);
    tap(inside());
    EXPECT_TRUE(delegate.taps.empty());
    // Both taps went through to the counter. It still stands at 2 after the third, which the
    // button claims.
    EXPECT_EQ(below.began, 2);

    button->setEnabled(true);
    tap(inside());
    EXPECT_EQ(delegate.taps.size(), 1u);
    EXPECT_EQ(below.began, 2) << "a claimed tap is swallowed";
}

TEST_F(ButtonTest, WorksWithoutADelegate) {
    button->setDelegate(nullptr);
    tap(inside());
    // Pressing and releasing must run to the end even though there is nobody to report to.
    EXPECT_EQ(button->getMainSprite()->getPosition(), button->getRestPosition());
}

TEST_F(ButtonTest, DelegateMayRemoveTheButton) {
    struct Remover : UIButtonDelegate {
        void didTapButton(UIButton* b) override { b->removeFromParent(); }
    } remover;
    button->setDelegate(&remover);
    // The release that follows the report runs on a button its screen no longer holds.
    tap(inside());
    // The button is still read after its removal, so it has to outlive being taken out of the
    // scene for the length of this test.
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(button->getMainSprite()->getPosition(), button->getRestPosition());
}

TEST_F(ButtonTest, GlobalZCoversTheWholeButton) {
    // A background picture is given so that there is a background sprite to check along with the
    // image and the label.
    UIButton* withBackground = UIButton::create("button.png", "button.png", "x");
    withBackground->setGlobalZOrder(202);
    EXPECT_EQ(withBackground->getGlobalZOrder(), 202);
    EXPECT_EQ(withBackground->getMainSprite()->getGlobalZOrder(), 202);
    EXPECT_EQ(withBackground->getBackgroundSprite()->getGlobalZOrder(), 202);
    EXPECT_EQ(withBackground->getLabel()->getGlobalZOrder(), 202);
    EXPECT_EQ(withBackground->getBackgroundSprite()->getColor(), eng::Color3B(200, 200, 200));
}

namespace {

struct RecordingSwitchDelegate : UISwitchDelegate {
    // The state is read inside the call. A switch that reported before changing would record the
    // old value, and the two taps below would give false, true.
    void didChangeState(UISwitch* control) override { statesSeen.push_back(control->isOn()); }
    std::vector<bool> statesSeen;
};

} // namespace

TEST_F(UITest, SwitchReportsAfterItsStateChanged) {
    UISwitch* control = UISwitch::create();
    RecordingSwitchDelegate delegate;
    control->setDelegate(&delegate);
    control->setPosition(100, 100);
    scene->addChild(control);
    EXPECT_FALSE(control->isOn());

    const eng::Vec2 onTrack(150, 125); // the 100 × 50 track spans (100, 100) … (200, 150)
    tap(onTrack);
    EXPECT_TRUE(control->isOn());
    tap(onTrack);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(delegate.statesSeen, (std::vector<bool>{true, false}));

    tap(eng::Vec2(400, 400));
    control->setOn(true, false);
    EXPECT_EQ(delegate.statesSeen.size(), 2u) << "setOn and taps beside the track report nothing";
}

TEST_F(UITest, SwitchKnobAndColoursFollowTheState) {
    UISwitch* control = UISwitch::create();
    scene->addChild(control);
    eng::Sprite* knob = control->getKnob();
    // 0.7 × 50 / 40 = 0.875, so the knob is 35 wide and rests with its centre at 0.65 × 35 = 22.75
    // from the edge of the track.
    const float knobScale = 0.7f * 50 / 40;
    EXPECT_FLOAT_EQ(knob->getScale(), knobScale);
    const float knobWidth = 40 * knobScale;
    EXPECT_FLOAT_EQ(knob->getPositionX(), 0.65f * knobWidth);
    EXPECT_FLOAT_EQ(knob->getPositionY(), 25);

    control->setOn(true, true);
    // Right after an animated change the knob starts smaller, at 0.6 × 50 / 40 = 0.75, and grows
    // back to 0.875 during the step.
    EXPECT_FLOAT_EQ(knob->getScale(), 0.6f * 50 / 40);
    step(0.25f);
    // The mirror image of the off position: 100 − 22.75 = 77.25.
    EXPECT_FLOAT_EQ(knob->getPositionX(), 100 - 0.65f * knobWidth);
    EXPECT_FLOAT_EQ(knob->getScale(), knobScale);
    EXPECT_EQ(control->getTrack()->getColor(), ThemeColor("switchBgOn"));
    EXPECT_EQ(control->getTrack()->getOpacity(), static_cast<uint8_t>(0.8f * 255));
    EXPECT_EQ(knob->getColor(), ThemeColor("switchButtonOn"));
}

TEST_F(UITest, SwitchSetWithoutAnimationDuringAToggleSettlesOnTheNewState) {
    UISwitch* control = UISwitch::create();
    scene->addChild(control);
    eng::Sprite* knob = control->getKnob();
    control->setOn(true, true);
    // About 0.033 s, well within the 0.25 s that the test before allows for the animation to
    // finish.
    step(2.f / 60); // the knob is still moving and popping
    control->setOn(false, false);
    // Long enough for anything left of the first animation to play out, so a leftover move towards
    // the on side would show in the checks.
    step(0.5f);
    EXPECT_FALSE(control->isOn());
    EXPECT_FLOAT_EQ(knob->getScale(), 0.7f * 50 / 40) << "the cut-short pop still ends at full size";
    EXPECT_LT(knob->getPositionX(), 50) << "on the off side";
    EXPECT_EQ(control->getTrack()->getColor(), ThemeColor("switchBgOff"));
}

TEST_F(UITest, SwitchContentSizeScalesToTheHeight) {
    UISwitch* control = UISwitch::create();
    control->setContentSize(eng::Size(90, 30));
    // The height decides: 30 / 50 = 0.6, which makes the 100 wide track 60 wide. The requested
    // width of 90 has no effect.
    EXPECT_FLOAT_EQ(control->getTrack()->getScale(), 30.f / 50);
    EXPECT_FLOAT_EQ(control->getContentSize().width, 60);
    EXPECT_FLOAT_EQ(control->getContentSize().height, 30);
    control->setForegroundColor(eng::Color4F(1, 0, 0, 0.5f));
    EXPECT_EQ(control->getKnob()->getColor(), eng::Color3B(255, 0, 0));
    // 0.5 × 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(control->getKnob()->getOpacity(), 127);
}

TEST_F(UITest, StarsPercentUniformSpansItsRange) {
    StarsUI* stars = StarsUI::create();
    EXPECT_FLOAT_EQ(stars->getPercentUniform(), 0.4f);
    // The cut is fraction × 0.915 + 0.085, which runs from 0.085 at zero to 1 at full. For 0.99 it
    // is 0.99085, so a nearly full strip is not shown as full.
    const std::pair<float, float> cases[] = {{0.f, 0.085f}, {1.f, 1.0f}, {0.99f, 0.99f * 0.915f + 0.085f}};
    for (auto [fraction, uniform] : cases) {
        stars->setPercentage(fraction);
        EXPECT_FLOAT_EQ(stars->getPercentUniform(), uniform) << "fraction " << fraction;
        // The lit part ends and the dimmed part begins at the cut, in the strip's own width.
        const float width = stars->getContentSize().width;
        // The two widths add up to the whole strip, so the parts meet at the cut without a gap or
        // an overlap.
        EXPECT_NEAR(stars->getLitPart()->getTextureRect().size.width, uniform * width, 1e-3f) << fraction;
        EXPECT_NEAR(stars->getDimmedPart()->getTextureRect().size.width, (1.f - uniform) * width, 1e-3f)
            << fraction;
    }
}

TEST_F(UITest, LabelHeaderUsesTheHeaderFontAndMainColour) {
    eng::Label* label = LabelHeader::create("Sound", 24, false);
    EXPECT_EQ(label->getString(), "Sound");
    EXPECT_EQ(label->getTTFConfig().fontFilePath, LabelHeader::fontSource);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_EQ(label->getColor(), ThemeColor("main"));
    // The check above has the same theme lookup on its right side and would also hold if both were
    // plain white; this one rules that out.
    EXPECT_NE(ThemeColor("main"), eng::Color3B::WHITE) << "the test theme is loaded";
    // Zero by zero means that the label has no fixed box to wrap its text in.
    EXPECT_EQ(label->getDimensions(), eng::Size(0, 0));
}
