#include "ui/OverlayManagerView.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayView.h"

#include <algorithm>
#include <limits>

bool OverlayManagerView::isGlobalZ = true;
bool OverlayManagerView::drawsSnapshots = true;

namespace {

// Marks the show animation.
constexpr int kShowActionTag = 0x5e0;
// Before every overlay in the presenter's own draw order.
constexpr int kSnapshotLocalZ = std::numeric_limits<int>::min() / 2;

// The lowest and highest global z-order of the visible nodes of a subtree (`skip` left out).
// A hidden root counts when `rootShown` says it is drawn all the same.
void globalZRange(eng::Node* node, const eng::Node* skip, float& lowest, float& highest,
                  bool rootShown = false) {
    if (node == skip || (!node->isVisible() && !rootShown)) return;
    lowest = std::min(lowest, node->getGlobalZOrder());
    highest = std::max(highest, node->getGlobalZOrder());
    for (eng::Node* child : node->getChildren())
        globalZRange(child, skip, lowest, highest);
}

// Every picture the visible sprites and particle systems of a subtree draw from.
void collectPictures(eng::Node* node, std::vector<eng::RefPtr<eng::Texture2D>>& out) {
    if (!node->isVisible()) return;
    eng::Texture2D* picture = nullptr;
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node))
        picture = sprite->getTexture();
    else if (auto* particles = dynamic_cast<eng::ParticleSystem*>(node))
        picture = particles->getTexture();
    if (picture &&
        std::none_of(out.begin(), out.end(), [picture](const auto& p) { return p.get() == picture; })) {
        picture->holdInGL(true);
        out.emplace_back(picture);
    }
    for (eng::Node* child : node->getChildren())
        collectPictures(child, out);
}

} // namespace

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

    // What lies beneath may change while the application is away (the round pauses, the context
    // may go): it is drawn live again and pictured anew on the first frame back.
    _leavesAppListener =
        eng::EventListenerCustom::create("leavesApp", [this](eng::EventCustom*) { dropSnapshot(); });
    _leavesAppListener->retain();
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_leavesAppListener,
                                                                                          1);
    scheduleUpdate();
}

OverlayManagerView::~OverlayManagerView() {
    dropSnapshot();
    if (_manager && _manager->getOverlayManagerView() == this) _manager->setOverlayManagerView(nullptr);
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListener(_touchListener);
    _touchListener->release();
    dispatcher->removeEventListener(_leavesAppListener);
    _leavesAppListener->release();
}

bool OverlayManagerView::snapshotFits(std::vector<eng::Node*>& below, float& z) const {
    below.clear();
    if (!drawsSnapshots || !eng::RenderTexture::isAvailable()) return false;
    // While an overlay is shown, and while its show or hide animation runs: an overlay sliding or
    // fading over a live screen would cost both screens' draw calls in those frames.
    if (!showsAnOverlay()) return false;
    eng::Node* parent = getParent();
    if (!parent) return false;
    bool beforeMe = true;
    for (eng::Node* sibling : parent->getChildren()) {
        if (sibling == this) {
            beforeMe = false;
            continue;
        }
        const bool hiddenByMe = std::any_of(_hiddenSiblings.begin(), _hiddenSiblings.end(),
                                            [sibling](const auto& n) { return n.get() == sibling; });
        const bool drawn = sibling->isVisible() || hiddenByMe;
        const bool before = sibling->getLocalZOrder() < getLocalZOrder() ||
                            (sibling->getLocalZOrder() == getLocalZOrder() && beforeMe);
        if (!drawn) continue;
        // Something drawn over the presenter's place in the order, or a sibling on the move (a
        // slide, a fade) would be frozen wrongly: stay live.
        if (!before || sibling->getNumberOfRunningActions() > 0) return false;
        below.push_back(sibling);
    }
    if (below.empty()) return false;
    // The picture stands where the siblings drew: it must draw at their highest global z and still
    // before everything the presenter shows.
    float siblingsLow = std::numeric_limits<float>::max(),
          siblingsHigh = std::numeric_limits<float>::lowest();
    for (eng::Node* sibling : below)
        globalZRange(sibling, nullptr, siblingsLow, siblingsHigh, true);
    float mineLow = std::numeric_limits<float>::max(), mineHigh = std::numeric_limits<float>::lowest();
    for (eng::Node* child : getChildren())
        globalZRange(child, _snapshotSprite, mineLow, mineHigh);
    if (siblingsHigh > mineLow) return false;
    z = siblingsHigh;
    return true;
}

bool OverlayManagerView::showsAnOverlay() const {
    for (eng::Node* child : getChildren())
        if (child != _snapshotSprite && child->isVisible() && dynamic_cast<OverlayView*>(child)) return true;
    return false;
}

bool OverlayManagerView::snapshotIsCurrent(eng::Renderer* renderer) const {
    return _snapshot && _snapshot->holdsDrawing() &&
           _snapshot->getPixelsWide() == renderer->getViewportPixelsWide() &&
           _snapshot->getPixelsHigh() == renderer->getViewportPixelsHigh() &&
           _snapshotPoints.width == renderer->getViewportPoints().width &&
           _snapshotPoints.height == renderer->getViewportPoints().height;
}

void OverlayManagerView::takeSnapshot(eng::Renderer* renderer, const std::vector<eng::Node*>& below,
                                      float z) {
    const int pixelsWide = renderer->getViewportPixelsWide(), pixelsHigh = renderer->getViewportPixelsHigh();
    const eng::Size points = renderer->getViewportPoints();
    if (pixelsWide <= 0 || pixelsHigh <= 0 || points.width <= 0 || points.height <= 0) return;
    if (!_snapshot || _snapshot->getPixelsWide() != pixelsWide || _snapshot->getPixelsHigh() != pixelsHigh) {
        eng::RenderTexture* target = eng::RenderTexture::create(pixelsWide, pixelsHigh);
        if (!target) return;
        if (_snapshotSprite) _snapshotSprite->removeFromParent();
        _snapshotSprite = nullptr;
        _snapshot = target;
    }
    // In the screen's points, on a cleared target: composited over the black screen it gives back
    // exactly what the siblings drew.
    _snapshot->setPointsShown(points);
    _snapshotPoints = points;
    for (eng::Node* sibling : below)
        sibling->setVisible(true);
    _snapshot->beginWithClear(0, 0, 0, 0);
    for (eng::Node* sibling : below)
        _snapshot->visitNode(sibling);
    _snapshot->end();
    _hiddenSiblings.assign(below.begin(), below.end());
    for (auto& picture : _heldPictures)
        picture->holdInGL(false);
    _heldPictures.clear();
    for (eng::Node* sibling : below)
        collectPictures(sibling, _heldPictures);
    if (!_snapshot->holdsDrawing()) {
        dropSnapshot();
        return;
    }
    for (eng::Node* sibling : below)
        sibling->setVisible(false);

    if (!_snapshotSprite) {
        _snapshotSprite = eng::Sprite::createWithTexture(_snapshot->getTexture());
        // GL targets hold their rows from the bottom up.
        _snapshotSprite->setFlippedY(true);
        _snapshotSprite->setBlendFunc(eng::BlendFunc::ALPHA_PREMULTIPLIED);
        _snapshotSprite->setAnchorPoint(eng::Vec2(0, 0));
        addChild(_snapshotSprite, kSnapshotLocalZ);
    }
    _snapshotSprite->setScale(points.width / static_cast<float>(pixelsWide),
                              points.height / static_cast<float>(pixelsHigh));
    _snapshotSprite->setPosition(convertToNodeSpace(eng::Vec2(0, 0)));
    _snapshotSprite->setGlobalZOrder(z);
}

void OverlayManagerView::dropSnapshot() {
    for (auto& picture : _heldPictures)
        picture->holdInGL(false);
    _heldPictures.clear();
    std::vector<eng::RefPtr<eng::Node>> hidden;
    hidden.swap(_hiddenSiblings);
    for (auto& sibling : hidden)
        sibling->setVisible(true);
    if (_snapshotSprite) _snapshotSprite->removeFromParent();
    _snapshotSprite = nullptr;
    _snapshot.reset();
}

void OverlayManagerView::update(float dt) {
    SNode::update(dt);
    if (!_snapshot && !showsAnOverlay()) return;
    std::vector<eng::Node*> below;
    float z = 0;
    bool fits = snapshotFits(below, z);
    // A sibling shown or added since the picture was taken: live again, and pictured anew.
    if (_snapshot)
        for (eng::Node* sibling : below)
            if (sibling->isVisible()) fits = false;
    if (!fits) {
        dropSnapshot();
        return;
    }
    // Taken here, between frames, so that no frame draws both the siblings and their picture.
    eng::Renderer* renderer = eng::Renderer::getInstance();
    if (!snapshotIsCurrent(renderer)) takeSnapshot(renderer, below, z);
}

void OverlayManagerView::onExit() {
    dropSnapshot();
    SNode::onExit();
}

void OverlayManagerView::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
                               uint32_t parentFlags) {
    // The screen changed size or lost its context since the last step: pictured again right away.
    if (isVisible() && renderer && _snapshot && !snapshotIsCurrent(renderer)) {
        std::vector<eng::Node*> below;
        float z = 0;
        if (snapshotFits(below, z)) {
            takeSnapshot(renderer, below, z);
        } else if (_snapshot) {
            // The picture no longer matches the screen and cannot be taken again: the siblings it
            // stood for were passed over this frame, so they are drawn here, live.
            std::vector<eng::RefPtr<eng::Node>> hidden = _hiddenSiblings;
            dropSnapshot();
            const eng::AffineTransform world =
                getParent() ? getParent()->getNodeToWorldTransform() : eng::AffineTransform::IDENTITY;
            for (auto& sibling : hidden)
                if (sibling->getParent() == getParent()) sibling->visit(renderer, world, parentFlags);
        }
    }
    SNode::visit(renderer, parentTransform, parentFlags);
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
        eng::Action* pop = eng::Spawn::create(
            {eng::FadeTo::create(0.15f, 255),
             eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.05f), eng::ScaleTo::create(0.05f, 1.0f)})});
        pop->setTag(kShowActionTag);
        overlay->runAction(pop);
    } else {
        const float h = visible.height;
        overlay->setAnchorPoint(eng::Vec2(0, 0));
        overlay->setPosition(0, h);
        // A drop from the top with two small bounces.
        eng::Action* drop =
            eng::Spawn::create({eng::FadeTo::create(0.4f, 255),
                                eng::Sequence::create({eng::MoveTo::create(0.2f, eng::Vec2(0, 0)),
                                                       eng::MoveTo::create(0.1f, eng::Vec2(0, 0.05f * h)),
                                                       eng::MoveTo::create(0.05f, eng::Vec2(0, 0)),
                                                       eng::MoveTo::create(0.04f, eng::Vec2(0, 0.02f * h)),
                                                       eng::MoveTo::create(0.01f, eng::Vec2(0, 0))})});
        drop->setTag(kShowActionTag);
        overlay->runAction(drop);
    }

    overlay->setVisible(true);
    _touchListener->setSwallowTouches(true);
    _touchListener->setEnabled(true);
}

void OverlayManagerView::hideOverlay(OverlayView* overlay, bool animated) {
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

    if (overlay->getParent() && !animated) {
        overlay->retain();
        overlay->autorelease();
        overlay->removeFromParent();
        // Nothing left to draw over: what lies beneath is drawn live from this frame on.
        if (!showsAnOverlay()) dropSnapshot();
    } else if (overlay->getParent()) {
        // While it slides out it still covers what is beneath, so it swallows every touch, but it
        // reports none (a second tap on a dialog's button would report the choice twice).
        overlay->setLeaving(true);
        overlay->runAction(eng::Sequence::create({hide, eng::RemoveSelf::create()}));
    }
    // An overlay that was never shown has nothing to animate; the stack's release destroys it.

    if (_activeOverlay == overlay) _activeOverlay = nullptr;
    if (_delegate) _delegate->didCloseOverlay(tag);
}
