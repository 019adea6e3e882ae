/*
 * Runs an on/off control built from two sprites: the knob is a child of the track, so it inherits
 * the track's scale and is placed in the track's unscaled space. The constructor builds both and
 * calls setOn, which moves the knob, starts the tints and stores the state. A touch that ends on
 * the track goes through onTouchEnded to setOn, then the delegate, then the click sound. Calling
 * setOn directly does not notify the delegate.
 */
#include "ui/UISwitch.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/Sprite.h"
#include "ui/UISoundPlayer.h"
#include "vnd/ThemeColor.h"

namespace {

// Falls back to a plain sprite when the frame yields none, so the constructor can tint and parent
// the result unchecked.
eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

uint8_t opacityOf(const eng::Color4F& c) {
    return static_cast<uint8_t>(eng::clampf(c.a * 255.f, 0.f, 255.f));
}

eng::Color3B rgbOf(const eng::Color4F& c) {
    auto byte = [](float v) { return static_cast<uint8_t>(eng::clampf(v * 255.f, 0.f, 255.f)); };
    return eng::Color3B(byte(c.r), byte(c.g), byte(c.b));
}

void applyColor(eng::Sprite* sprite, const eng::Color4F& c) {
    sprite->setColor(rgbOf(c));
    sprite->setOpacity(opacityOf(c));
}

// Tints a sprite to a colour and fades it to that colour's opacity together.
void tintTo(eng::Sprite* sprite, const eng::Color4F& c) {
    sprite->runAction(
        eng::Spawn::create({eng::TintTo::create(0.2f, rgbOf(c)), eng::FadeTo::create(0.2f, opacityOf(c))}));
}

} // namespace

UISwitch* UISwitch::create() {
    return eng::createInitialized<UISwitch>();
}

UISwitch::UISwitch() {
    _track = frameSprite("switchBg.png");
    _knob = frameSprite("switchButton.png");
    _trackColorOn = eng::Color4F(ThemeColor("switchBgOn"), 0.8f);
    _trackColorOff = eng::Color4F(ThemeColor("switchBgOff"), 0.8f);
    _knobColorOn = eng::Color4F(ThemeColor("switchButtonOn"), 1.0f);
    _knobColorOff = eng::Color4F(ThemeColor("switchButtonOff"), 1.0f);
    applyColor(_track, _trackColorOff);
    applyColor(_knob, _knobColorOff);

    _track->setAnchorPoint(eng::Vec2(0, 0));
    _track->setPosition(0, 0);
    addChild(_track);
    _track->addChild(_knob, 1);
    // Must come before setOn below, which places the knob by its scaled width.
    _knob->setScale(knobRestScale());

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               this);

    setOn(false, false);
}

// Makes the knob 0.7 of the track's height: a track 60 high and a knob 84 high give 0.5. A knob
// without height gets 1, avoiding a division by zero.
float UISwitch::knobRestScale() const {
    const float knobHeight = _knob->getContentSize().height;
    return knobHeight > 0 ? 0.7f * _track->getContentSize().height / knobHeight : 1.f;
}

void UISwitch::setOn(bool on, bool animated) {
    const eng::Size trackSize = _track->getContentSize();
    const float knobWidth = _knob->getBoundingBox().size.width;
    // The knob sits 0.65 of its scaled width from either end: on a track 100 wide, a knob 40 wide
    // goes to x = 26 for off and 74 for on.
    const eng::Vec2 target(on ? trackSize.width - 0.65f * knobWidth : 0.65f * knobWidth,
                           trackSize.height / 2);

    // A quick second toggle must not leave the first one's moves and tints fighting it.
    _knob->stopAllActions();
    _track->stopAllActions();
    // A pop cut short here would otherwise leave the knob undersized for good; an animated toggle
    // starts its own pop below.
    if (!animated) _knob->setScale(knobRestScale());
    if (animated)
        _knob->runAction(eng::MoveTo::create(0.1f, target));
    else
        _knob->setPosition(target);

    tintTo(_track, on ? _trackColorOn : _trackColorOff);
    tintTo(_knob, on ? _knobColorOn : _knobColorOff);

    if (animated) {
        const float rest = knobRestScale();
        // Starts the pop at 0.6 of the track's height instead of 0.7, so a rest scale of 0.5
        // begins near 0.43 and grows back while the knob slides.
        _knob->setScale(rest * 0.6f / 0.7f);
        _knob->runAction(eng::ScaleTo::create(0.1f, rest));
    }
    _on = on;
}

void UISwitch::setBackgroundColor(const eng::Color4F& color) {
    applyColor(_track, color);
}

void UISwitch::setForegroundColor(const eng::Color4F& color) {
    applyColor(_knob, color);
}

// Only the height counts, and the width follows the track's proportions: a 120 x 60 track given
// height 30 is scaled by 0.5, making the view 60 x 30.
void UISwitch::setContentSize(const eng::Size& size) {
    if (!_track) {
        UIView::setContentSize(size);
        return;
    }
    const float trackHeight = _track->getContentSize().height;
    if (trackHeight > 0) _track->setScale(size.height / trackHeight);
    _knob->setScale(knobRestScale());
    UIView::setContentSize(_track->getBoundingBox().size);
    setOn(_on, false);
}

void UISwitch::setGlobalZOrder(float z) {
    eng::Node::setGlobalZOrder(z);
    _track->setGlobalZOrder(z);
    _knob->setGlobalZOrder(z);
}

bool UISwitch::isInsideTrack(eng::Touch* touch) const {
    return _track->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool UISwitch::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (isInsideTrack(touch)) event->stopPropagation();
    return true;
}

void UISwitch::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (!isInsideTrack(touch)) return;
    // The delegate may drop the last reference to this switch; holding one here keeps the object
    // valid until the method returns.
    eng::RefPtr<UISwitch> keepAlive(this);
    event->stopPropagation();
    setOn(!_on, true);
    if (_delegate) _delegate->didChangeState(this);
    UISoundPlayer::play("click", 0, 0.3f);
}
