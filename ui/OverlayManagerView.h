#pragma once
// The presenter of the overlay stack: one node above everything else that shows the current
// overlay as its child, animates it in and out, and swallows every touch while one is shown.
#include "engine/render/Texture2D.h"
#include "ui/SNode.h"

namespace eng {
class EventListenerTouchOneByOne;
}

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
    void hideOverlay(OverlayView* overlay);

    // The stack this presenter serves; set by OverlayManager::setOverlayManagerView.
    void setOverlayManager(OverlayManager* manager) { _manager = manager; }
    OverlayManager* getOverlayManager() const { return _manager; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

private:
    OverlayView* _activeOverlay = nullptr;
    eng::Color4F _backgroundColour{0, 0, 0, 0};
    eng::RefPtr<eng::Texture2D> _backgroundTexture;
    eng::EventListenerTouchOneByOne* _touchListener = nullptr;
    OverlayManager* _manager = nullptr;
    OverlayManagerViewDelegate* _delegate = nullptr;
};
