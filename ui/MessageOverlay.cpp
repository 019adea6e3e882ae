/*
 * Lays out a message dialog and turns taps on its buttons into a close or a delegate event. The
 * constructor builds placeholder labels and a hidden wheel; setMessage then replaces the labels
 * and buttons, working from top to bottom, because each part is placed by the measured height of
 * the one above it. Buttons are kept in the order of the message's options, and didTapButton reads
 * the option again at tap time, so the options must not change while their buttons are in use.
 */
#include "ui/MessageOverlay.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "ui/LabelHeader.h"
#include "ui/OverlayManager.h"
#include "vnd/ThemeColor.h"

#include <algorithm>

namespace {

// Above the 200 that OverlayManagerView gives an overlay while isGlobalZ is set, so the contents
// draw after it.
constexpr int kDialogZ = 202;
constexpr int kWheelActionTag = 77;

eng::Size visibleSize() {
    return eng::Director::getInstance()->getVisibleSize();
}

} // namespace

MessageOverlay* MessageOverlay::create() {
    return eng::createInitialized<MessageOverlay>();
}

// A 1000 x 800 screen has the ratio 1.25 and gets a column of 0.6 * 800 = 480; a 400 x 800 screen
// has 0.5 and uses its full width of 400.
float MessageOverlay::panelWidthFor(const eng::Size& visible) {
    return visible.width / visible.height > 0.65f ? 0.6f * visible.height : visible.width;
}

// Must use the same threshold as panelWidthFor, or the column would lose its centring. For 1000 x
// 800 the left edge is 500 - 240 = 260.
float MessageOverlay::panelOriginXFor(const eng::Size& visible) {
    return visible.width / visible.height > 0.65f ? visible.width / 2 - panelWidthFor(visible) / 2 : 0.f;
}

void MessageOverlay::computePanel() {
    const eng::Size visible = visibleSize();
    _panelWidth = panelWidthFor(visible);
    _panelOriginX = panelOriginXFor(visible);
}

MessageOverlay::MessageOverlay() {
    setScreenName("message");
    const eng::Size visible = visibleSize();
    _margin = 0.05f * visible.height;
    // The margin and the panel must be known before buildLabels, which places and wraps the labels
    // by them.
    computePanel();

    _wheel = eng::Sprite::createWithSpriteFrameName("processingWheel.png");
    // Without the picture an empty sprite takes its place, so the rest of the class can use _wheel
    // without a null check. The height test below then avoids a division by zero.
    if (!_wheel) _wheel = eng::Sprite::create();
    const float wheelHeight = _wheel->getContentSize().height;
    if (wheelHeight > 0) _wheel->setScale(0.1f * visible.height / wheelHeight);
    _wheel->setVisible(false);
    addChild(_wheel, 2);

    buildLabels(1.0f, ThemeColor("overlayMessageText"), 0);
    _wheel->setGlobalZOrder(kDialogZ);
}

// Needs _margin and the panel values to be current. New labels are made each time because the font
// size depends on textScale, and this also discards any wrap width set for an earlier title. On
// the first call both pointers are null and nothing is removed.
void MessageOverlay::buildLabels(float textScale, const eng::Color3B& textColor, float lineSpacing) {
    const eng::Size visible = visibleSize();
    if (_titleLabel) _titleLabel->removeFromParent();
    if (_textLabel) _textLabel->removeFromParent();

    _titleLabel = LabelHeader::create("Title", 0.06f * visible.height * textScale, false);
    // Anchored at the top left, so y is the upper edge and whatever comes below is found by
    // subtracting heights.
    _titleLabel->setAnchorPoint(eng::Vec2(0, 1));
    _titleLabel->setPosition(_panelOriginX + _margin, visible.height - _margin);
    // Replaces the "main" colour that LabelHeader applies. The message's own text colour goes to
    // the body alone.
    _titleLabel->setColor(ThemeColor("overlayMessageText"));
    addChild(_titleLabel, 1);

    const float textSize = 0.04f * visible.height * textScale;
    _textLabel = LabelHeader::create("Text", textSize, false);
    _textLabel->setLineHeight(lineSpacing * textSize);
    _textLabel->setAnchorPoint(eng::Vec2(0, 1));
    // Placed under the one-line placeholder title, before the real title is set.
    _textLabel->setPosition(_panelOriginX + _margin, _titleLabel->getPositionY() -
                                                         _titleLabel->getBoundingBox().size.height -
                                                         0.5f * _margin);
    _textLabel->setWidth(_panelWidth - 2 * _margin);
    _textLabel->setAlignment(eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
    _textLabel->setColor(textColor);
    addChild(_textLabel, 1);

    _titleLabel->setGlobalZOrder(kDialogZ);
    _textLabel->setGlobalZOrder(kDialogZ);
}

// Null is accepted and gives the placeholder title, an empty body, no buttons and no wheel. The
// title's text and width must be final before the body is placed, and the body's text before the
// buttons are.
void MessageOverlay::setMessage(Message* message) {
    _message = message;
    computePanel();
    const eng::Size visible = visibleSize();
    const float textScale = message ? message->getTextScale() : 1.0f;
    buildLabels(textScale, message ? message->getTextColor() : ThemeColor("main"), 1.1f);
    _titleLabel->setString(message ? message->getTitle() : std::string("Title"));
    // A title too long for one line wraps short of the close icon, and the body starts under all
    // of its lines instead of under the first, where it would run over the second.
    const eng::Sprite* icon = getCloseIcon();
    // The smaller of the panel's inner width and the space left of the close icon. With a title at
    // x 300, an inner width of 400, a margin of 40 and an icon 40 wide at x 720, the room is 720 -
    // 40 - 10 - 300 = 370.
    const float titleRoom =
        std::min(_panelWidth - 2 * _margin, icon->getPositionX() - icon->getBoundingBox().size.width -
                                                0.25f * _margin - _titleLabel->getPositionX());
    if (titleRoom > 0 && _titleLabel->getBoundingBox().size.width > titleRoom)
        _titleLabel->setWidth(titleRoom);
    _textLabel->setPositionY(_titleLabel->getPositionY() - _titleLabel->getBoundingBox().size.height -
                             0.5f * _margin);
    _textLabel->setString(message ? message->getText() : std::string());

    // Also for a busy message: a rebuilt busy dialog keeps one spinner, not one per message.
    _wheel->stopAllActions();
    if (message && message->getType() == Message::kTypeBusy) {
        _wheel->setVisible(true);
        _wheel->setPosition(visible.width / 2, visible.height / 2);
        // A stepping spinner: an eighth of a turn every 0.2 s.
        eng::Action* spin = eng::RepeatForever::create(
            eng::Sequence::create({eng::RotateBy::create(0, 45), eng::DelayTime::create(0.2f)}));
        spin->setTag(kWheelActionTag);
        _wheel->runAction(spin);
    } else {
        _wheel->setVisible(false);
    }

    for (UIButton* button : _buttons)
        button->removeFromParent();
    _buttons.clear();

    // The upper edge of the next button, one margin below the measured body text.
    float y = _textLabel->getPositionY() - _textLabel->getBoundingBox().size.height - _margin;
    const unsigned count = message ? message->getNumberOfOptions() : 0;
    for (unsigned i = 0; i < count; ++i) {
        UIButton* button = UIButton::create("assets/menuUI/buttonLong.png", "");
        button->setText(message->getOptionsAtIndex(i).first);
        button->setAnchorPoint(eng::Vec2(0.5f, 1));
        button->setWidth(_panelWidth - 2 * _margin);
        button->setPosition(visible.width / 2, y);
        button->setDelegate(this);
        button->setBackgroundColor(eng::Color3B(243, 224, 212), true);
        addChild(button, 1);
        button->setGlobalZOrder(kDialogZ);
        // The position in this list is the option's index, which didTapButton relies on.
        _buttons.pushBack(button);
        y -= button->getBoundingBox().size.height + _margin;
    }

    _titleLabel->setGlobalZOrder(kDialogZ);
    _textLabel->setGlobalZOrder(kDialogZ);
    _wheel->setGlobalZOrder(kDialogZ);
}

// The delegate receives the index, not the option's id: with the options ("OK", 1) and ("Retry",
// 5), a tap on the second reports 1. A button that is not in the list leaves index at the list's
// size.
void MessageOverlay::didTapButton(UIButton* button) {
    unsigned index = 0;
    while (index < _buttons.size() && _buttons[index] != button)
        ++index;
    const std::pair<std::string, int> option =
        _message ? _message->getOptionsAtIndex(index) : std::pair<std::string, int>("NULL", 0);
    if (option.second == Message::kCloseOptionId) {
        // Closing goes through the manager, so the overlay also leaves the stack; the return keeps
        // this tap from being reported as a "button" event.
        OverlayManager::getInstance()->closeOverlay(this);
        return;
    }
    if (_delegate) _delegate->overlayViewEvent(this, "button", static_cast<int>(index), nullptr);
}
