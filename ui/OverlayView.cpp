/*
 * Builds a full-screen panel from a backdrop sprite and a close icon, and passes touches from one
 * listener to the virtual handlers. The constructor does all the set-up. A tap on the icon runs
 * from the listener through onTouchEnded to OverlayManager::closeOverlay. Visibility and the
 * leaving state both act on that listener: setVisible switches it on and off, while setLeaving
 * keeps it swallowing but stops the handlers from being called.
 */
#include "ui/OverlayView.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Sprite.h"
#include "ui/OverlayManager.h"
#include "ui/UISoundPlayer.h"
#include "vnd/ThemeColor.h"

namespace {

// Falls back to a blank sprite when the frame is missing, so the constructor can use the result
// without a null check.
eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

// Stretches a sprite over the whole screen; a sprite without a picture is left as it is.
void coverScreen(eng::Sprite* sprite, const eng::Size& visible) {
    // A blank sprite has zero size, and dividing by it would give an infinite scale. The centring
    // below happens either way.
    const eng::Size size = sprite->getContentSize();
    if (size.width > 0 && size.height > 0)
        sprite->setScale(visible.width / size.width, visible.height / size.height);
    sprite->setPosition(visible.width / 2, visible.height / 2);
}

} // namespace

OverlayView* OverlayView::create() {
    return eng::createInitialized<OverlayView>();
}

OverlayView::OverlayView() {
    eng::Node::setTag(0);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    _margin = 0.05f * visible.height;
    eng::Node::setGlobalZOrder(200);

    _backgroundSprite = frameSprite("white2x2.png");
    coverScreen(_backgroundSprite, visible);
    _backgroundSprite->setFlippedY(true);
    addChild(_backgroundSprite, 0, kBackdropTag);
    // One below the overlay's own 200, so that content drawn at 200 lies over the picture, while
    // the icon at 300 stays above both.
    _backgroundSprite->setGlobalZOrder(199);

    _closeIcon = frameSprite("close.png");
    _closeIcon->setAnchorPoint(eng::Vec2(1, 1));
    _closeIcon->setPosition(visible.width - _margin, visible.height - _margin);
    const float iconHeight = _closeIcon->getContentSize().height;
    // The drawn height is 0.06 * 0.6 = 3.6% of the screen height: on a screen 1000 high, a 72-high
    // icon gets scale 0.5 and is drawn 36 high.
    if (iconHeight > 0) _closeIcon->setScale(0.06f * visible.height / iconHeight * 0.6f);
    _closeIcon->setColor(ThemeColor("menuIcons"));
    addChild(_closeIcon, 345);
    _closeIcon->setGlobalZOrder(300);

    // Lets a fade of the overlay's opacity carry the backdrop and icon with it.
    setCascadeOpacityEnabled(true);
    setContentSize(visible);

    _touchListener = eng::EventListenerTouchOneByOne::create();
    // Holds a reference of the overlay's own, which the destructor gives back.
    _touchListener->retain();
    // Through the virtual handlers, so that subclasses' overrides are reached; a leaving overlay
    // claims every touch and does nothing with it.
    _touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        return _leaving || onTouchBegan(t, e);
    };
    _touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) {
        if (!_leaving) onTouchMoved(t, e);
    };
    _touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        if (!_leaving) onTouchEnded(t, e);
    };
    _touchListener->setSwallowTouches(true);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                               this);
}

OverlayView::~OverlayView() {
    // The handlers capture this, so the listener must leave the dispatcher before the object is
    // gone.
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener->release();
}

void OverlayView::willBecomeVisible(bool) {}

void OverlayView::willClose(bool) {}

// Claims the touch wherever it lands. An override that returns false also gives up the matching
// onTouchEnded, and with it the close icon.
bool OverlayView::onTouchBegan(eng::Touch*, eng::Event*) {
    return true;
}

void OverlayView::onTouchMoved(eng::Touch*, eng::Event*) {}

void OverlayView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    const float screenHeight = eng::Director::getInstance()->getVisibleSize().height;
    const eng::Vec2 end = convertToNodeSpace(touch->getLocation());
    const eng::Vec2 start = convertToNodeSpace(touch->getStartLocation());
    // A drag is not a tap: on a screen 1000 high the finger must lift less than 10 units from
    // where it went down.
    const bool isTap = end.distance(start) < 0.01f * screenHeight;
    // The distance is measured from the icon's top-right corner, its anchor, and the reach is its
    // drawn width. A blank icon has width 0 and can't be hit.
    const bool onIcon = _closeIcon->isVisible() &&
                        end.distance(_closeIcon->getPosition()) < _closeIcon->getBoundingBox().size.width;
    if (!isTap || !onIcon) return;
    UISoundPlayer::play("click", -4, 1.0f);
    event->stopPropagation();
    // Kept last, so no member is used once closing has begun.
    OverlayManager::getInstance()->closeOverlay(this);
}

void OverlayView::setVisible(bool visible) {
    eng::Node::setVisible(visible);
    if (_touchListener) {
        _touchListener->setEnabled(visible);
        _touchListener->setSwallowTouches(visible);
    }
}

void OverlayView::setLeaving(bool leaving) {
    _leaving = leaving;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (!leaving) {
        // Resumes the overlay and its whole subtree, but leaves the listener's enabled and swallow
        // flags as they are.
        dispatcher->resumeEventListenersForTarget(this, true);
        return;
    }
    // The controls on the overlay stop listening; the overlay's own listener keeps swallowing.
    for (eng::Node* child : getChildren())
        dispatcher->pauseEventListenersForTarget(child, true);
    // An earlier setVisible(false) may have cleared both flags, and touches would then reach what
    // lies beneath during the animation.
    _touchListener->setEnabled(true);
    _touchListener->setSwallowTouches(true);
}

void OverlayView::setAnimations(OverlayViewAnimation show, float showDuration, OverlayViewAnimation hide,
                                float hideDuration) {
    _showAnimation = show;
    _showDuration = showDuration;
    _hideAnimation = hide;
    _hideDuration = hideDuration;
}

void OverlayView::setBackground(const eng::Color4F& colour, eng::Texture2D* texture) {
    if (!texture) return;
    texture->setPremultipliedAlpha(true);
    _backgroundSprite->setTexture(texture);
    _backgroundSprite->setTextureRect(eng::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                                static_cast<float>(texture->getPixelsHigh())),
                                      false, texture->getContentSize());
    // Clamped before the cast because a float outside 0 to 255 doesn't fit a uint8_t: 1.2 gives
    // 306 and becomes 255, 0.5 gives 127. The colour's alpha isn't used.
    _backgroundSprite->setColor(eng::Color3B(static_cast<uint8_t>(eng::clampf(colour.r * 255.f, 0, 255)),
                                             static_cast<uint8_t>(eng::clampf(colour.g * 255.f, 0, 255)),
                                             static_cast<uint8_t>(eng::clampf(colour.b * 255.f, 0, 255))));
    // The new picture may differ in size from the last one, so the covering scale is worked out
    // again.
    coverScreen(_backgroundSprite, eng::Director::getInstance()->getVisibleSize());
    // The texture is marked as premultiplied above, so its colour is taken as it is; scaling by
    // source alpha would apply the alpha twice.
    _backgroundSprite->setBlendFunc(eng::BlendFunc{eng::BlendFunc::ONE, eng::BlendFunc::ONE_MINUS_SRC_ALPHA});
}

void OverlayView::setCloseIconVisible(bool visible) {
    _closeIcon->setVisible(visible);
}
