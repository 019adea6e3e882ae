#include "ui/OverlayManagerView.h"

#include "engine/action/Action.h"
#include "engine/app/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayView.h"

bool OverlayManagerView::isGlobalZ = true;

OverlayManagerView* OverlayManagerView::create() {
    return eng::createInitialized<OverlayManagerView>();
}

OverlayManagerView::OverlayManagerView() {
    setLocalZOrder(200);
    if (isGlobalZ) SNode::setGlobalZOrder(200);

    _touchListener = eng::EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    _touchListener->onTouchMoved = [](eng::Touch*, eng::Event*) {};
    _touchListener->onTouchEnded = [](eng::Touch*, eng::Event*) {};
    _touchListener->setEnabled(false);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                               this);
}

OverlayManagerView::~OverlayManagerView() {
    if (_manager && _manager->getOverlayManagerView() == this) _manager->setOverlayManagerView(nullptr);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener->release();
}

void OverlayManagerView::setBackground(const eng::Color4F& colour, eng::Texture2D* texture) {
    _backgroundColour = colour;
    _backgroundTexture = texture;
}

void OverlayManagerView::showOverlay(OverlayView* overlay) {
    if (!overlay) return;
    eng::RefPtr<OverlayView> keep(overlay);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();

    // Kept alive by the stack; its listeners stay registered for the new parent.
    if (overlay->getParent()) overlay->removeFromParentAndCleanup(false);
    if (isGlobalZ) overlay->setGlobalZOrder(200);
    addChild(overlay);

    overlay->setVisible(true);
    _activeOverlay = overlay;
    overlay->willBecomeVisible(true);
    // Shown again while it was still leaving: its controls take touches again.
    overlay->setLeaving(false);

    overlay->setBackground(_backgroundColour, _backgroundTexture.get());
    overlay->stopAllActions();

    if (_delegate) _delegate->willDisplayOverlay(overlay);

    if (overlay->getShowAnimation() == OverlayViewAnimation::Pop) {
        overlay->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        overlay->setPosition(visible.width / 2, visible.height / 2);
        overlay->setScale(0.8f);
        overlay->runAction(eng::Spawn::create(
            {eng::FadeTo::create(0.15f, 255),
             eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.05f), eng::ScaleTo::create(0.05f, 1.0f)})}));
    } else {
        const float h = visible.height;
        overlay->setAnchorPoint(eng::Vec2(0, 0));
        overlay->setPosition(0, h);
        // A drop from the top with two small bounces.
        overlay->runAction(
            eng::Spawn::create({eng::FadeTo::create(0.4f, 255),
                                eng::Sequence::create({eng::MoveTo::create(0.2f, eng::Vec2(0, 0)),
                                                       eng::MoveTo::create(0.1f, eng::Vec2(0, 0.05f * h)),
                                                       eng::MoveTo::create(0.05f, eng::Vec2(0, 0)),
                                                       eng::MoveTo::create(0.04f, eng::Vec2(0, 0.02f * h)),
                                                       eng::MoveTo::create(0.01f, eng::Vec2(0, 0))})}));
    }

    overlay->setVisible(true);
    _touchListener->setSwallowTouches(true);
    _touchListener->setEnabled(true);
}

void OverlayManagerView::hideOverlay(OverlayView* overlay) {
    if (!overlay) return;
    eng::RefPtr<OverlayView> keep(overlay);
    const int tag = overlay->getTag();
    overlay->willClose(true);
    // A quick close would otherwise let the rest of the show animation pull the overlay back.
    overlay->stopAllActions();

    eng::FiniteTimeAction* hide = nullptr;
    if (overlay->getHideAnimation() == OverlayViewAnimation::Fade) {
        hide = eng::FadeTo::create(0.2f, 0);
    } else {
        const float h = eng::Director::getInstance()->getVisibleSize().height;
        overlay->setAnchorPoint(eng::Vec2(0, 0));
        overlay->setPosition(0, 0);
        hide = eng::Spawn::create(
            {eng::FadeTo::create(0.4f, 0), eng::MoveTo::create(0.2f, eng::Vec2(0, -1.1f * h))});
    }

    _touchListener->setSwallowTouches(false);
    _touchListener->setEnabled(false);

    if (overlay->getParent()) {
        // While it slides out it still covers what is beneath, so it swallows every touch, but it
        // reports none (a second tap on a dialog's button would report the choice twice).
        overlay->setLeaving(true);
        overlay->runAction(eng::Sequence::create({hide, eng::RemoveSelf::create()}));
    }
    // An overlay that was never shown has nothing to animate; the stack's release destroys it.

    if (_activeOverlay == overlay) _activeOverlay = nullptr;
    if (_delegate) _delegate->didCloseOverlay(tag);
}
