#pragma once
// Base of every full-screen panel: a backdrop, a close icon in the top-right corner, touch
// handling that blocks everything beneath while shown, a tag and the show and hide animations.
#include "engine/base/Math.h"
#include "ui/OverlayViewDelegate.h"
#include "engine/scene/Node.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Texture2D;
class Touch;
} // namespace eng

// Only Pop (as the show animation) and Fade (as the hide animation) are told apart; every other
// value slides.
enum class OverlayViewAnimation : int { Slide = 0, Pop = 3, Fade = 4 };

class OverlayView : public eng::Node {
public:
    static OverlayView* create();
    OverlayView();
    ~OverlayView() override;

    static constexpr int kBackdropTag = 343;

    // Called by the presenter when it shows and hides the overlay; empty here.
    virtual void willBecomeVisible(bool visible);
    virtual void willClose(bool animated);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    // Shows or hides the overlay; a visible overlay takes and swallows every touch.
    void setVisible(bool visible) override;
    // Set by the presenter while the overlay animates out: it still takes and swallows every
    // touch, so nothing beneath it reacts, but neither it nor its controls act on one any more.
    void setLeaving(bool leaving);
    bool isLeaving() const { return _leaving; }

    void setAnimations(OverlayViewAnimation show, float showDuration, OverlayViewAnimation hide,
                       float hideDuration);
    OverlayViewAnimation getShowAnimation() const { return _showAnimation; }
    OverlayViewAnimation getHideAnimation() const { return _hideAnimation; }
    void setShowAnimation(OverlayViewAnimation show) { _showAnimation = show; }
    void setHideAnimation(OverlayViewAnimation hide) { _hideAnimation = hide; }

    // Puts a picture, tinted by the colour's RGB, behind the overlay; a null texture changes nothing.
    void setBackground(const eng::Color4F& colour, eng::Texture2D* texture);
    void setCloseIconVisible(bool visible);
    void setDelegate(OverlayViewDelegate* delegate) { _delegate = delegate; }
    OverlayViewDelegate* getDelegate() const { return _delegate; }

    eng::Sprite* getBackdrop() const { return _backgroundSprite; }
    eng::Sprite* getCloseIcon() const { return _closeIcon; }
    float getMargin() const { return _margin; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

protected:
    float _showDuration = 0;
    float _hideDuration = 0;
    OverlayViewAnimation _showAnimation = OverlayViewAnimation::Slide;
    OverlayViewAnimation _hideAnimation = OverlayViewAnimation::Slide;
    eng::Sprite* _backgroundSprite = nullptr;
    eng::Sprite* _closeIcon = nullptr;
    float _margin = 0;
    OverlayViewDelegate* _delegate = nullptr;
    eng::EventListenerTouchOneByOne* _touchListener = nullptr; // retained
    bool _leaving = false;
};
