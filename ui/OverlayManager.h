#pragma once
// The stack of overlays: decides which one the presenter shows. The stack owns every overlay on
// it; an overlay taken off is destroyed once its hide animation has ended (at once if it was
// never shown).
#include "engine/base/Singletons.h"
#include "engine/base/RefVector.h"
#include "ui/OverlayView.h"

class OverlayManagerView;

class OverlayManager {
public:
    static OverlayManager* getInstance();

    // Onto the top; shown at once only when it is the only overlay and a presenter is set.
    void pushBack(OverlayView* overlay);
    // Hides and drops the top overlay, then shows the new top.
    void popBack();
    // Drops every occurrence of the overlay, hiding it if it is shown; shows nothing else.
    // Not `animated`, a shown overlay leaves at once, without its hide animation.
    void closeOverlay(OverlayView* overlay, bool animated = true);
    // closeOverlay for every overlay with this tag.
    void closeOverlayWithTag(int tag, bool animated = true);
    int getNumberOfStackedOverlays() const { return static_cast<int>(_stack.size()); }
    OverlayView* getTopOverlay() const { return _stack.empty() ? nullptr : _stack.back(); }

    // Null allowed; a presenter that is set shows the top overlay at once.
    void setOverlayManagerView(OverlayManagerView* view);
    OverlayManagerView* getOverlayManagerView() const { return _presenter; }

private:
    OverlayManager() = default;
    friend class eng::Singletons;
    OverlayManagerView* _presenter = nullptr;
    eng::RefVector<OverlayView> _stack;
};
