#pragma once
// What the owner of an overlay hears from it: mainly user actions reported by name and value.
#include <string>

class OverlayView;

class OverlayViewDelegate {
public:
    virtual ~OverlayViewDelegate() = default;
    virtual void willShowOverlay(OverlayView* overlay) = 0;
    virtual void overlayViewShouldDismiss(OverlayView* overlay) = 0;
    virtual void overlayViewEvent(OverlayView* overlay, std::string name, int value, void* data) = 0;
    virtual void willClose(bool animated) { (void)animated; }
};
