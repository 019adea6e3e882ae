#pragma once
// The presenter of the overlay stack: one node above everything else that shows the current
// overlay as its child, animates it in and out, and swallows every touch while one is shown.
#include "engine/render/Texture2D.h"
#include "ui/SNode.h"

#include <vector>

namespace eng {
class EventListenerCustom;
class EventListenerTouchOneByOne;
class RenderTexture;
class Sprite;
} // namespace eng

class OverlayManager;
class OverlayView;

class OverlayManagerViewDelegate {
public:
    virtual ~OverlayManagerViewDelegate() = default;
    virtual void willDisplayOverlay(OverlayView* overlay) = 0;
    virtual void didCloseOverlay(int tag) = 0;
};

class OverlayManagerView : public SNode {
public:
    static OverlayManagerView* create();
    OverlayManagerView();
    ~OverlayManagerView() override;

    // When true the presenter and every overlay it shows draw at global z-order 200.
    static bool isGlobalZ;

    // Applied to every overlay at the moment it is shown.
    void setBackground(const eng::Color4F& colour, eng::Texture2D* texture);
    void setDelegate(OverlayManagerViewDelegate* delegate) { _delegate = delegate; }
    OverlayManagerViewDelegate* getDelegate() const { return _delegate; }
    OverlayView* getActiveOverlay() const { return _activeOverlay; }

    void showOverlay(OverlayView* overlay);
    // Slides or fades the overlay out; not `animated`, it leaves at once (its object lives to the
    // end of the frame, so that a close from inside one of its own callbacks is safe).
    void hideOverlay(OverlayView* overlay, bool animated = true);
    // An overlay is among the children, shown or on its way out (its hide animation running).
    bool showsAnOverlay() const;

    // The stack this presenter serves; set by OverlayManager::setOverlayManagerView.
    void setOverlayManager(OverlayManager* manager) { _manager = manager; }
    OverlayManager* getOverlayManager() const { return _manager; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

    // While an overlay is shown, from the first frame of its show animation to the last of its
    // hide animation, what lies beneath the presenter (its siblings drawn before it) is drawn from
    // one picture of them, taken in the step the first overlay came, and the siblings are hidden:
    // an overlay then costs about the draw calls it costs alone, moving or not. Whatever moves
    // beneath (a sibling's own action) keeps it live. Nothing changes without a GL context. On by
    // default.
    static bool drawsSnapshots;
    bool isShowingSnapshot() const { return _snapshot != nullptr; }
    eng::RenderTexture* getSnapshot() const { return _snapshot.get(); }

    void update(float dt) override;
    void onExit() override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
               uint32_t parentFlags) override;

private:
    // True when the picture may stand in for the siblings this frame; `below` receives the
    // siblings drawn before the presenter and `z` the global z-order the picture must draw at.
    bool snapshotFits(std::vector<eng::Node*>& below, float& z) const;
    void takeSnapshot(eng::Renderer* renderer, const std::vector<eng::Node*>& below, float z);
    // Shows the hidden siblings again and lets the picture go.
    void dropSnapshot();
    bool snapshotIsCurrent(eng::Renderer* renderer) const;
    eng::RefPtr<eng::RenderTexture> _snapshot;
    eng::Sprite* _snapshotSprite = nullptr;
    std::vector<eng::RefPtr<eng::Node>> _hiddenSiblings;
    // The pictures the hidden siblings draw, held in GL: they show again the moment the picture
    // of them goes, and uploading them all in that frame would cost several milliseconds.
    std::vector<eng::RefPtr<eng::Texture2D>> _heldPictures;
    eng::Size _snapshotPoints;
    eng::EventListenerCustom* _leavesAppListener = nullptr;

    OverlayView* _activeOverlay = nullptr;
    eng::Color4F _backgroundColour{0, 0, 0, 0};
    eng::RefPtr<eng::Texture2D> _backgroundTexture;
    eng::EventListenerTouchOneByOne* _touchListener = nullptr;
    OverlayManager* _manager = nullptr;
    OverlayManagerViewDelegate* _delegate = nullptr;
};
