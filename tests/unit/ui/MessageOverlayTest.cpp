/*
 * Tests messages and the dialog that shows them, from option lookup to layout on several screen
 * sizes. A Message holds title, text, type and options; the dialog builds its labels, buttons and
 * wheel from it in setMessage and is then pushed on the overlay manager, which all tests reach as
 * one shared instance. A tap on an option either closes the dialog or sends the delegate an event
 * with the option's index. The layout tests skip the push and read positions right after
 * setMessage. Tests whose dialog stays open pop it themselves, so that the shared stack does not
 * carry it over.
 */
#include "tests/unit/ui/UITestSupport.h"

#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "vnd/ThemeColor.h"

#include <gmock/gmock.h>

using uitest::UITest;

namespace {

// Records each event and, with popOnEvent set, also closes the top overlay from inside the
// callback. The event is stored first, so it is kept whatever the pop does to the dialog.
struct RecordingOverlayDelegate : OverlayViewDelegate {
    void willShowOverlay(OverlayView*) override {}
    void overlayViewShouldDismiss(OverlayView*) override {}
    void overlayViewEvent(OverlayView* overlay, std::string name, int value, void* data) override {
        events.push_back({overlay, name, value, data});
        if (popOnEvent) OverlayManager::getInstance()->popBack();
    }
    struct Event {
        OverlayView* overlay;
        std::string name;
        int value;
        void* data;
    };
    std::vector<Event> events;
    bool popOnEvent = false;
};

class MessageTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        presenter = OverlayManagerView::create();
        scene->addChild(presenter);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
    }

    // Builds the prompt that several tests tap on, and returns it once it has had half a second to
    // come up. The dialog keeps the pointer it is given, so the message is a fixture member that
    // outlives this call.
    MessageOverlay* showRatePrompt() {
        rate =
            Message("Ruviz Ezovav", "Enjoying Lumora? Would you like to rate Lumora? (+10.000 Event points)");
        // Each option is a text and an id. Here id 1 makes the dialog close by itself, while id 0
        // sends an event to the delegate. Ids and indexes differ for both buttons, so a mix-up of
        // the two would show.
        rate.setOptions({{"No thanks", 1}, {"Rate Now", 0}});
        MessageOverlay* dialog = MessageOverlay::create();
        dialog->setMessage(&rate);
        dialog->setDelegate(&delegate);
        dialog->setTag(45);
        OverlayManager::getInstance()->pushBack(dialog);
        step(0.5f);
        return dialog;
    }

    // The middle of a button's image, in world space.
    static eng::Vec2 centreOf(UIButton* button) {
        // The box is read in the button's own space, which is why the button converts the point
        // and not its parent.
        const eng::Rect box = button->getBoundingBox();
        return button->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY()));
    }

    OverlayManagerView* presenter = nullptr;
    RecordingOverlayDelegate delegate;
    Message rate;
};

} // namespace

TEST(Message, DefaultsAndOptionLookup) {
    Message plain;
    EXPECT_EQ(plain.getTitle(), "Title");
    EXPECT_EQ(plain.getText(), "");
    EXPECT_EQ(plain.getTag(), 0);
    EXPECT_EQ(plain.getType(), 0);
    EXPECT_FLOAT_EQ(plain.getTextScale(), 1.0f);
    EXPECT_EQ(plain.getTextColor(), ThemeColor("main"));

    Message m("T", "x");
    m.setOptions({{"a", 4}, {"b", 1}});
    EXPECT_EQ(m.getNumberOfOptions(), 2u);
    EXPECT_EQ(m.getOptionsAtIndex(1), (std::pair<std::string, int>("b", 1)));
    // One past the last of two options. The lookup answers with a fixed pair instead of failing,
    // so a caller has to check the count to tell this from a real option.
    EXPECT_EQ(m.getOptionsAtIndex(2), (std::pair<std::string, int>("NULL", 0)));
    // A new list replaces the old one and is not added to it, so an empty list leaves no options.
    m.setOptions({});
    EXPECT_EQ(m.getNumberOfOptions(), 0u);
}

TEST_F(MessageTest, RatePromptNoThanksClosesSilently) {
    MessageOverlay* dialog = showRatePrompt();
    ASSERT_EQ(dialog->getButtons().size(), 2u);
    EXPECT_EQ(dialog->getButtons()[0]->getLabel()->getString(), "No thanks");
    EXPECT_EQ(dialog->getButtons()[1]->getLabel()->getString(), "Rate Now");
    tap(centreOf(dialog->getButtons()[0]));
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 0);
}

TEST_F(MessageTest, RatePromptRateNowReportsTheOptionIndex) {
    MessageOverlay* dialog = showRatePrompt();
    tap(centreOf(dialog->getButtons()[1]));
    ASSERT_EQ(delegate.events.size(), 1u);
    EXPECT_EQ(delegate.events[0].overlay, dialog);
    EXPECT_EQ(delegate.events[0].name, "button");
    EXPECT_EQ(delegate.events[0].value, 1) << "the index, not the id 0";
    EXPECT_EQ(delegate.events[0].data, nullptr);
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 1) << "the delegate decides";
    // Nobody closed the dialog, since popOnEvent is off, so the test does it.
    OverlayManager::getInstance()->popBack();
}

TEST_F(MessageTest, ChoiceIsReportedOnceWhileTheDialogLeaves) {
    delegate.popOnEvent = true;
    MessageOverlay* dialog = showRatePrompt();
    // Worked out once before the first tap, because after it the dialog is already on its way out.
    const eng::Vec2 rateNow = centreOf(dialog->getButtons()[1]);
    tap(rateNow);
    // The second tap follows at once and the third 0.05 s later, both while the dialog may still
    // be on screen. Neither may report the choice again.
    tap(rateNow);
    step(0.05f);
    tap(rateNow);
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(MessageTest, DialogWithoutOptionsClosesOnlyByItsIcon) {
    Message m("Saving", "Please wait");
    MessageOverlay* dialog = MessageOverlay::create();
    dialog->setMessage(&m);
    dialog->setDelegate(&delegate);
    OverlayManager::getInstance()->pushBack(dialog);
    step(0.5f);
    EXPECT_TRUE(dialog->getButtons().empty());
    EXPECT_FALSE(dialog->getWheel()->isVisible());
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Saving");
    EXPECT_EQ(dialog->getTextLabel()->getString(), "Please wait");
    // The middle of the 540 × 960 screen: a tap on the dialog itself does not close it.
    tap(eng::Vec2(270, 480));
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 1);
    tap(dialog->getCloseIcon()->getPosition() - eng::Vec2(5, 5));
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 0);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(MessageTest, BusyDialogSpinsItsWheelInSteps) {
    Message m("Busy", "");
    m.setType(Message::kTypeBusy);
    MessageOverlay* dialog = MessageOverlay::create();
    dialog->setMessage(&m);
    OverlayManager::getInstance()->pushBack(dialog);
    eng::Sprite* wheel = dialog->getWheel();
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_EQ(wheel->getPosition(), eng::Vec2(270, 480));
    // The wheel is a tenth of the screen height: 96 units from a 64 unit picture, a scale of 1.5.
    EXPECT_FLOAT_EQ(wheel->getScale(), 0.1f * 960 / 64);
    step(1.f / 60);
    // The first eighth of a turn comes on the first frame. The wheel then waits: it is still at 45
    // after another 0.1 s and has reached 90 after 0.2 s more, so it jumps instead of gliding.
    EXPECT_FLOAT_EQ(wheel->getRotation(), 45);
    step(0.1f);
    EXPECT_FLOAT_EQ(wheel->getRotation(), 45);
    step(0.2f);
    EXPECT_FLOAT_EQ(wheel->getRotation(), 90);

    dialog->setMessage(&m); // rebuilt busy: still one eighth of a turn per step
    // The earlier spin has to be stopped before a new one starts. With two running, the wheel
    // would turn by 90 at a time and not by 45.
    EXPECT_EQ(wheel->getNumberOfRunningActions(), 1u);
    step(1.f / 60);
    EXPECT_FLOAT_EQ(wheel->getRotation(), 135);

    // The dialog does not notice a change to the message by itself; setMessage has to be called
    // again for the wheel to stop and hide.
    m.setType(0);
    dialog->setMessage(&m);
    EXPECT_FALSE(wheel->isVisible());
    EXPECT_EQ(wheel->getNumberOfRunningActions(), 0u);
    OverlayManager::getInstance()->popBack();
}

TEST_F(MessageTest, PanelGeometryForNarrowAndWideScreens) {
    // A screen and the panel expected on it. The portrait screens give the panel their full width
    // from x = 0. On the wide ones it is 0.6 of the height and centred: for 1024 × 768 that is
    // 460.8 wide, starting at 512 - 230.4 = 281.6.
    struct Case {
        eng::Size window;
        float width, originX;
    };
    const Case cases[] = {
        {{1024, 768}, 0.6f * 768, 512 - 0.3f * 768},
        {{720, 1280}, 720, 0},
        {{540, 960}, 540, 0},
        {{960, 540}, 0.6f * 540, 480 - 0.3f * 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << " x " << c.window.height);
        // The fixture has already started a screen, so that one is closed before the next size is
        // opened. No presenter is registered again, hence the dialog is only laid out and never
        // pushed.
        TearDown();
        start(c.window);
        const float H = c.window.height, margin = 0.05f * H;
        Message m("Title", "A body text long enough to need several lines on every one of these screens, "
                           "even on the widest of them, so that its wrapping shows.");
        m.setOptions({{"One", 0}, {"Two", 2}});
        MessageOverlay* dialog = MessageOverlay::create();
        dialog->setMessage(&m);
        EXPECT_FLOAT_EQ(dialog->getPanelWidth(), c.width);
        EXPECT_FLOAT_EQ(dialog->getPanelOriginX(), c.originX);
        EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getPositionX(), c.originX + margin);
        EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getPositionY(), H - margin);
        EXPECT_LE(dialog->getTextLabel()->getContentSize().width, c.width - 2 * margin);
        EXPECT_GT(dialog->getTextLabel()->getStringNumLines(), 1);

        // Buttons: full panel width, centred, stacked below the text one margin apart.
        float y = dialog->getTextLabel()->getPositionY() -
                  dialog->getTextLabel()->getBoundingBox().size.height - margin;
        for (UIButton* button : dialog->getButtons()) {
            EXPECT_FLOAT_EQ(button->getWidth(), c.width - 2 * margin);
            EXPECT_FLOAT_EQ(button->getPositionX(), c.window.width / 2);
            EXPECT_FLOAT_EQ(button->getPositionY(), y);
            EXPECT_EQ(button->getAnchorPoint(), eng::Vec2(0.5f, 1));
            EXPECT_EQ(button->getMainSprite()->getColor(), eng::Color3B(243, 224, 212));
            EXPECT_EQ(button->getGlobalZOrder(), 202);
            y -= button->getBoundingBox().size.height + margin;
        }
    }
}

TEST_F(MessageTest, TextScaleShrinksBothFontsAndTheLineHeight) {
    const float H = 960;
    for (float scale : {1.0f, 0.8f}) {
        SCOPED_TRACE(scale);
        Message m("Title", "Body");
        m.setTextScale(scale);
        m.setTextColor(eng::Color3B(10, 20, 30));
        MessageOverlay* dialog = MessageOverlay::create();
        dialog->setMessage(&m);
        EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getTTFConfig().fontSize, 0.06f * H * scale);
        EXPECT_FLOAT_EQ(dialog->getTextLabel()->getTTFConfig().fontSize, 0.04f * H * scale);
        EXPECT_FLOAT_EQ(dialog->getTextLabel()->getLineHeight(), 1.1f * 0.04f * H * scale);
        EXPECT_EQ(dialog->getTextLabel()->getColor(), eng::Color3B(10, 20, 30));
        // The message's text colour goes to the body alone; the title keeps its theme colour.
        EXPECT_EQ(dialog->getTitleLabel()->getColor(), ThemeColor("overlayMessageText"));
        EXPECT_EQ(dialog->getTitleLabel()->getGlobalZOrder(), 202);
    }
}

// The body starts half a margin under the title's last line; a title too long for the room before
// the close icon wraps there.
TEST_F(MessageTest, BodySitsUnderEveryLineOfTheTitle) {
    // A title and the number of lines it should take. Where wrapping decides, the exact count is
    // left open, as it can differ between the two screens.
    struct Case {
        const char* title;
        int lines; // 0: two or more
    } const cases[] = {
        {"Ruviz Ezovav", 1},
        {"A title\nof two lines", 2},
        {"A title long enough to wrap on every one of these screens", 0},
    };
    for (const eng::Size& window : {eng::Size(540, 960), eng::Size(1024, 768)}) {
        TearDown();
        start(window);
        const float H = window.height, margin = 0.05f * H;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << window.width << " x " << H << ": " << c.title);
            Message m(c.title, "Body");
            MessageOverlay* dialog = MessageOverlay::create();
            dialog->setMessage(&m);
            eng::Label* title = dialog->getTitleLabel();
            if (c.lines > 0)
                EXPECT_EQ(title->getStringNumLines(), c.lines);
            else
                EXPECT_GE(title->getStringNumLines(), 2);
            const eng::Rect box = title->getBoundingBox();
            // Measured from the bottom of the title's real box, so each further line pushes the
            // body down. On a 960 high screen the margin is 48 and the gap 24.
            EXPECT_FLOAT_EQ(dialog->getTextLabel()->getPositionY(), box.getMinY() - 0.5f * margin);
            const eng::Sprite* icon = dialog->getCloseIcon();
            // Two limits on the right: the title has to stay clear of the close icon and also
            // inside the panel's margin.
            EXPECT_LE(box.getMaxX(), icon->getPositionX() - icon->getBoundingBox().size.width);
            EXPECT_LE(box.getMaxX(), dialog->getPanelOriginX() + dialog->getPanelWidth() - margin);
            if (c.lines == 1) {
                // Where the one-line placeholder title puts it.
                eng::Label* placeholder = LabelHeader::create("Title", 0.06f * H, false);
                EXPECT_FLOAT_EQ(dialog->getTextLabel()->getPositionY(),
                                H - margin - placeholder->getBoundingBox().size.height - 0.5f * margin);
            }
        }
    }
}

TEST_F(MessageTest, SecondMessageRebuildsInPlace) {
    Message first("One", "");
    first.setOptions({{"a", 0}, {"b", 0}, {"c", 0}});
    Message second("Two", "");
    second.setOptions({{"z", 1}});
    MessageOverlay* dialog = MessageOverlay::create();
    dialog->setMessage(&first);
    const size_t childrenWithThree = dialog->getChildrenCount();
    dialog->setMessage(&second);
    EXPECT_EQ(dialog->getMessage(), &second);
    ASSERT_EQ(dialog->getButtons().size(), 1u);
    // Going from three buttons to one must take exactly two children away. A button left over from
    // the first message would show up here even if getButtons no longer listed it.
    EXPECT_EQ(dialog->getChildrenCount(), childrenWithThree - 2);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Two");
}
