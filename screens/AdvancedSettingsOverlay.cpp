/*
 * Builds the settings panel from top to bottom and applies what the player changes on it. Each row
 * is placed from the position of the one above it, so the creation order in init is also the
 * layout order. The switches start from the stored settings; a change comes back through the
 * delegate methods, which store and flush it before the running game is told. Buttons and switches
 * are recognised by comparing pointers with the members set in init.
 */
#include "screens/AdvancedSettingsOverlay.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Create.h"

#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/ReducedMotion.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "screens/MenuDust.h"
#include "screens/ScreenLayout.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/UIButton.h"
#include "ui/UISwitch.h"
#include "vnd/GameCenter.h"
#include "vnd/Links.h"
#include "vnd/Localization.h"
#include "vnd/ThemeColor.h"

namespace {

// One global z value for the buttons, the switches and the \"Sound\" label.
constexpr int kControlsZ = 202;
const eng::Color3B kDustColour(217, 190, 180);

} // namespace

AdvancedSettingsOverlay* AdvancedSettingsOverlay::create() {
    return eng::createInitialized<AdvancedSettingsOverlay>();
}

// The base (backdrop, close icon, touch listener) is built by OverlayView's constructor.
bool AdvancedSettingsOverlay::init() {
    // The size test is written as a negation so that a NaN size is refused as well as zero or a
    // negative one. It comes before any child is made, so a refused panel has no half-built
    // layout.
    setScreenName("settings");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!(visible.width > 0 && visible.height > 0)) {
        ENG_ERROR("settings: no visible area to lay the panel out in");
        return false;
    }
    const float W = visible.width, H = visible.height;
    // The unit of the whole layout, taken from the height alone: at H = 1000 it is 50, the
    // header's top lies at 1000 − 42.5 = 957.5 and the privacy button's top at 957.5 − 100 =
    // 857.5.
    const float margin = 0.05f * H;
    _panelWidth = MessageOverlay::panelWidthFor(visible);
    _panelOriginX = MessageOverlay::panelOriginXFor(visible);

    setShowAnimation(OverlayViewAnimation::Pop);
    setCloseIconVisible(true);
    setVisible(false);

    addChild(MenuDust::create(kDustColour, visible));
    setCascadeOpacityEnabled(true);

    _headerLabel = LabelHeader::create("More", 0.04f * H, false);
    _headerLabel->setAnchorPoint(eng::Vec2(0, 1));
    _headerLabel->setPosition(_panelOriginX + margin, H - 0.85f * margin);
    _headerLabel->setColor(ThemeColor("main"));
    addChild(_headerLabel, 1);
    // Shrinking the header leaves the rows in place, because the button below is measured from the
    // header's position and not from its height.
    ScreenLayout::fitWidth(_headerLabel, ScreenLayout::titleRoom(this, _headerLabel->getPositionX()));

    // Here y is the button's top edge, as the anchor is top centre. The text is a localization
    // key, and the width leaves one margin free on both sides of the panel.
    auto makeButton = [&](const std::string& text, float y) {
        UIButton* button = UIButton::create("button.png", "", Localization::get(text));
        button->setWidth(_panelWidth - 2 * margin);
        button->setAnchorPoint(eng::Vec2(0.5f, 1));
        button->setPosition(0.5f * W, y);
        button->setDelegate(this);
        button->setGlobalZOrder(kControlsZ);
        button->setBlendMode(eng::BlendFunc::ADDITIVE);
        button->setTextColor(ThemeColor("main"));
        addChild(button, 2);
        return button;
    };
    _privacyButton = makeButton("Privacy Policy", _headerLabel->getPositionY() - 2 * margin);

    // Both labels and buttons are anchored at their top, so 1.2 button heights down from the
    // button's top leaves a gap of 0.2 heights below it.
    _soundLabel = LabelHeader::create("Sound", 0.04f * H, false);
    _soundLabel->setAnchorPoint(eng::Vec2(0, 1));
    _soundLabel->setPosition(_panelOriginX + margin,
                             _privacyButton->getPositionY() - 1.2f * _privacyButton->getContentSize().height);
    _soundLabel->setColor(ThemeColor("main"));
    _soundLabel->setGlobalZOrder(kControlsZ);
    addChild(_soundLabel, 1);

    // The top-right anchor lines the switches up on the panel's right margin, with y as the top
    // edge they share with their label. At a margin of 50 a switch is 150 wide and 60 high.
    auto makeSwitch = [&](float y, bool on) {
        UISwitch* control = UISwitch::create();
        addChild(control);
        control->setGlobalZOrder(kControlsZ);
        control->setAnchorPoint(eng::Vec2(1, 1));
        control->setPosition(_panelOriginX + _panelWidth - margin, y);
        control->setContentSize(eng::Size(3 * margin, 1.2f * margin));
        control->setDelegate(this);
        control->setOn(on, false);
        return control;
    };
    // The sound and game-service settings are stored as \"deactivated\" flags, so they are
    // inverted here and again when saved; reduce motion is stored as it reads.
    _soundSwitch = makeSwitch(_soundLabel->getPositionY(), !keys::kSoundDeactivated.get());

    _gameServiceLabel = LabelHeader::create("Google Play\nGames", 0.03f * H, false);
    _gameServiceLabel->setColor(ThemeColor("main"));
    _gameServiceLabel->setAnchorPoint(eng::Vec2(0, 1));
    _gameServiceLabel->setPosition(_panelOriginX + margin,
                                   _soundLabel->getPositionY() -
                                       1.5f * _soundLabel->getBoundingBox().size.height);
    // The offset uses the bounding box, so the two lines of this label push the next row down by
    // their real height.
    addChild(_gameServiceLabel, 1);

    _gameServiceSwitch = makeSwitch(_gameServiceLabel->getPositionY(), !keys::kGamecenterDeactivated.get());

    // Calmer effects for players whom flashes and bounces trouble; the browser's own wish for less
    // motion turns them calm too, whatever the switch says.
    _reduceMotionLabel = LabelHeader::create("Reduce\nMotion", 0.03f * H, false);
    _reduceMotionLabel->setColor(ThemeColor("main"));
    _reduceMotionLabel->setAnchorPoint(eng::Vec2(0, 1));
    _reduceMotionLabel->setPosition(_panelOriginX + margin,
                                    _gameServiceLabel->getPositionY() -
                                        1.3f * _gameServiceLabel->getBoundingBox().size.height);
    addChild(_reduceMotionLabel, 1);
    _reduceMotionSwitch = makeSwitch(_reduceMotionLabel->getPositionY(), keys::kReduceMotion.get());

    // Measured from the switch's top: the switch takes 1.2 of the 2 margins, which leaves 0.8 of a
    // margin free, or 40 at H = 1000.
    _resetButton = makeButton("Reset Tutorial", _reduceMotionSwitch->getPositionY() - 2 * margin);
    return true;
}

// A control that is none of the three switches changes nothing.
void AdvancedSettingsOverlay::didChangeState(UISwitch* control) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    if (control == _soundSwitch) {
        const bool on = control->isOn();
        keys::kSoundDeactivated.set(!on);
        settings->flush();
        // The volume is set at once, so the switch is heard without a restart; it is either full
        // or zero, with no level in between.
        eng::AudioEngine::getInstance()->setEffectsVolume(on ? 1.0f : 0.f);
    } else if (control == _gameServiceSwitch) {
        const bool on = control->isOn();
        keys::kGamecenterDeactivated.set(!on);
        settings->flush();
        if (on)
            vnd::GameCenter::getInstance()->login();
        else
            vnd::GameCenter::getInstance()->logout();
    } else if (control == _reduceMotionSwitch) {
        keys::kReduceMotion.set(control->isOn());
        settings->flush();
        // Reported under the player's own source, which keeps this choice apart from the browser's
        // wish for less motion.
        eng::ReducedMotion::set(eng::ReducedMotion::Source::Player, control->isOn());
    }
}

// The panel closes even when no policy address is configured, in which case only a warning is
// logged. In both branches popBack comes last, so no member is read once the panel may have been
// let go.
void AdvancedSettingsOverlay::didTapButton(UIButton* button) {
    if (button == _privacyButton) {
        const std::string url = vnd::Links::getPrivacyPolicyURL();
        if (url.empty())
            ENG_WARN("settings: no privacy policy address is configured");
        else
            vnd::Links::openURL(url);
        OverlayManager::getInstance()->popBack();
    } else if (button == _resetButton) {
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        // Step 0 is flushed before the panel closes, so the reset is already stored by then.
        keys::kTutorialStep.set(0);
        settings->flush();
        OverlayManager::getInstance()->popBack();
    }
}

// Only the pair of tag 22 and value 0 is ignored. Tag 22 with value 1, another tag with value 0,
// or a null overlay all go on to send \"setBlur\" and pop the top overlay; the event's name and
// data play no part.
void AdvancedSettingsOverlay::overlayViewEvent(OverlayView* overlay, std::string, int value, void*) {
    if (overlay && overlay->getTag() == 22 && value == 0) return;
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("setBlur");
    OverlayManager::getInstance()->popBack();
}
