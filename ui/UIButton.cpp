/*
 * Makes a pressable button out of a main picture, an optional background and a label. Both create
 * functions end in initWith, which builds the children and registers the touch listener. A press
 * that hits the picture lowers it and starts swallowing; the release raises it again and, if still
 * on the picture, reports a tap or a hold to the delegate. setWidth must follow a change of
 * picture scale, since the content size and the rest position are derived from it.
 */
#include "ui/UIButton.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "ui/LabelHeader.h"
#include "ui/UISoundPlayer.h"

namespace {

// Shared by all buttons, so replacing it changes how every one of them measures a hold.
std::clock_t (*g_clock)() = &std::clock;

// Scale that gives a sprite the width w; a sprite without a picture keeps its scale.
void scaleToWidth(eng::Sprite* sprite, float w) {
    const float width = sprite->getContentSize().width;
    if (width > 0) sprite->setScale(w / width);
}

// A missing picture still gives a (blank) sprite, so the button keeps working.
eng::Sprite* spriteOrEmpty(eng::Sprite* sprite) {
    return sprite ? sprite : eng::Sprite::create();
}

} // namespace

// Null restores std::clock. Swapping clocks during a press would mix two time bases in that
// press's hold time.
void UIButton::setClockFunction(std::clock_t (*clockFunction)()) {
    g_clock = clockFunction ? clockFunction : &std::clock;
}

UIButton* UIButton::create(const std::string& mainFrame, const std::string& backgroundFrame,
                           const std::string& text) {
    return eng::createInitializedWith<UIButton>([&](UIButton& button) {
        eng::Sprite* background = nullptr;
        // An empty name means no background and leaves the member null, which is why later methods
        // check it. A name that isn't found gives a blank sprite instead.
        if (!backgroundFrame.empty()) {
            background = spriteOrEmpty(eng::Sprite::createWithSpriteFrameName(backgroundFrame));
            background->setColor(eng::Color3B(200, 200, 200));
        }
        return button.initWith(spriteOrEmpty(eng::Sprite::createWithSpriteFrameName(mainFrame)), background,
                               text, true);
    });
}

UIButton* UIButton::create(const std::string& mainFile, const std::string& backgroundFile) {
    return eng::createInitializedWith<UIButton>([&](UIButton& button) {
        eng::Sprite* background =
            backgroundFile.empty() ? nullptr : spriteOrEmpty(eng::Sprite::create(backgroundFile));
        // The label is created even here, hidden and empty, so that setText can show it later.
        return button.initWith(spriteOrEmpty(eng::Sprite::create(mainFile)), background, "", false);
    });
}

bool UIButton::initWith(eng::Sprite* mainSprite, eng::Sprite* backgroundSprite, const std::string& text,
                        bool showLabel) {
    init();
    if (backgroundSprite) {
        _backgroundSprite = backgroundSprite;
        addChild(_backgroundSprite, 0);
    }
    _mainSprite = mainSprite;
    // With the anchor at the lower left, the rest and pressed positions are offsets of the
    // picture's bottom-left corner.
    _mainSprite->setAnchorPoint(eng::Vec2(0, 0));
    addChild(_mainSprite, 1);

    _label = LabelHeader::create(text, 40, false);
    const eng::Size mainSize = _mainSprite->getContentSize();
    _label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Given in the picture's unscaled units. As a child of the picture, the label stays centred
    // when setWidth scales it and moves along with a press.
    _label->setPosition(mainSize.width / 2, mainSize.height / 2);
    _label->setColor(eng::Color3B::WHITE);
    _mainSprite->addChild(_label);
    _label->setVisible(showLabel);

    _text = text;
    _holdTimerEnabled = false;
    _enabled = true;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));

    _touchListener = eng::EventListenerTouchOneByOne::create();
    // This reference keeps the listener valid for setEnabled and the destructor, whatever the
    // dispatcher does with its own.
    _touchListener->retain();
    _touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    // A cancelled touch must not leave the image pressed down.
    _touchListener->onTouchCancelled = [this](eng::Touch*, eng::Event*) {
        _touchListener->setSwallowTouches(false);
        _mainSprite->setPosition(getRestPosition());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                               this);
    return true;
}

UIButton::~UIButton() {
    // The listener is null when the button is destroyed before initWith has created it.
    if (_touchListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
    }
}

void UIButton::setText(const std::string& text) {
    _label->setVisible(true);
    _label->setString(text);
}

void UIButton::setTextScale(float scale) {
    _label->setScale(scale);
}

void UIButton::setTextColor(const eng::Color3B& color) {
    _label->setColor(color);
}

void UIButton::setColor(const eng::Color3B& color) {
    _mainSprite->setColor(color);
    if (_backgroundSprite) _backgroundSprite->setColor(color);
}

void UIButton::setBackgroundColor(const eng::Color3B& color, bool alsoMain) {
    if (_backgroundSprite) _backgroundSprite->setColor(color);
    if (alsoMain) _mainSprite->setColor(color);
}

void UIButton::setBlendMode(const eng::BlendFunc& blend) {
    _mainSprite->setBlendFunc(blend);
    if (_backgroundSprite) _backgroundSprite->setBlendFunc(blend);
}

// The scale comes first, because the content size and rest position are read from it. A 200 by 100
// picture set to width 100 gets scale 0.5, a content size of 100 by 50 and a rest height of 5. The
// label shrinks with the picture.
void UIButton::setWidth(float w) {
    _width = w;
    if (_backgroundSprite) scaleToWidth(_backgroundSprite, w);
    scaleToWidth(_mainSprite, w);
    setContentSize(_mainSprite->getBoundingBox().size);
    _mainSprite->setPosition(getRestPosition());
    if (_backgroundSprite) _backgroundSprite->setPosition(0, 0);
}

// The picture rests a tenth of its drawn height above the button's origin, which leaves it room to
// sink when pressed.
eng::Vec2 UIButton::getRestPosition() const {
    return eng::Vec2(0, 0.1f * _mainSprite->getContentSize().height * _mainSprite->getScaleY());
}

// Half the rest height: a picture drawn 50 high rests at 5 and drops to 2.5.
eng::Vec2 UIButton::getPressedPosition() const {
    return eng::Vec2(0, 0.05f * _mainSprite->getContentSize().height * _mainSprite->getScaleY());
}

// The base class moves direct children that lie lower to z + 1 and doesn't reach the label, a
// grandchild. Setting all three to z puts them on one level, where local order keeps the
// background behind the picture.
void UIButton::setGlobalZOrder(int z) {
    SNode::setGlobalZOrder(z);
    const float zf = static_cast<float>(z);
    _label->setGlobalZOrder(zf);
    if (_backgroundSprite) _backgroundSprite->setGlobalZOrder(zf);
    _mainSprite->setGlobalZOrder(zf);
}

void UIButton::setEnabled(bool enabled) {
    _enabled = enabled;
    _touchListener->setEnabled(enabled);
}

void UIButton::setVisible(bool visible) {
    UIView::setVisible(visible);
    // Keeps a hidden button from taking touches. The listener doesn't exist until initWith has
    // made it.
    if (_touchListener) _touchListener->setEnabled(visible);
}

// This is the picture's box in the button's own space, not the button's box in its parent's space.
// It moves with the picture, so a release is tested against the lowered position.
eng::Rect UIButton::getBoundingBox() const {
    return _mainSprite->getBoundingBox();
}

bool UIButton::hitTest(eng::Touch* touch) const {
    // The touch is converted to the button's space to match the box above.
    return getBoundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool UIButton::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    _pressClock = g_clock();
    // Returning false leaves the touch to other listeners, and no move or end of it arrives here.
    if (!hitTest(touch)) return false;
    _touchListener->setSwallowTouches(true);
    _mainSprite->setPosition(getPressedPosition());
    event->stopPropagation();
    return true;
}

void UIButton::onTouchMoved(eng::Touch*, eng::Event*) {}

void UIButton::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // The delegate may remove this button from its screen; keep it alive until the end.
    eng::RefPtr<UIButton> keepAlive(this);
    if (_touchListener->isSwallowTouches()) _touchListener->setSwallowTouches(false);
    // Sliding off the picture before lifting cancels the press: no callback and no sound, only the
    // return to rest.
    if (hitTest(touch)) {
        event->stopPropagation();
        // Tenths of a second of processor time.
        const float holdTime = static_cast<float>(g_clock() - _pressClock) * 10.f / CLOCKS_PER_SEC;
        // A hold needs the timer enabled and a value above 1.0, which is a tenth of a second. With
        // a million ticks per second, 150000 ticks give 1.5 and count as a hold; 80000 give 0.8, a
        // tap. With the timer off, any length is a tap.
        if (_delegate) {
            if (_holdTimerEnabled && holdTime > 1.0f)
                _delegate->didHoldButton(this, holdTime);
            else
                _delegate->didTapButton(this);
        }
        UISoundPlayer::play("buttonUp", 0, 0.5f);
    }
    // Reached on a hit and a miss alike. After a callback that removed the button, keepAlive is
    // what keeps this member access valid.
    _mainSprite->setPosition(getRestPosition());
}
