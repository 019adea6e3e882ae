#pragma once
// The detail card of one unlockable celestial object: its title, its text and its picture. The
// large picture is dropped from the texture cache when the card closes, so it does not stay in
// memory.
#include "ui/OverlayView.h"
#include "ui/OverlayViewDelegate.h"
#include "ui/UIButtonDelegate.h"

#include <string>

namespace eng {
class Label;
class Sprite;
} // namespace eng

class UnlockableInfoOverlay : public OverlayView, public UIButtonDelegate, public OverlayViewDelegate {
public:
    // nullptr when the card cannot be laid out (no visible area).
    static UnlockableInfoOverlay* create();
    // The card of unlockable `item` (0 … 5) as the title menu shows it: name, unlock text and large
    // picture once unlocked; "Unknown object", the lock text and the small locked picture before.
    static UnlockableInfoOverlay* createForItem(int item);
    bool init() override;

    void setTitle(const std::string& text);
    void setText(const std::string& text);
    // The picture at the screen's centre, 0.1 of the screen's height when locked, else 0.3.
    void addImage(const std::string& path, bool locked);

    void willClose(bool animated) override;
    void didTapButton(UIButton*) override {}
    void willBecomeVisible(bool) override {}
    void willShowOverlay(OverlayView*) override {}
    void overlayViewShouldDismiss(OverlayView*) override {}
    void overlayViewEvent(OverlayView*, std::string, int, void*) override {}

    eng::Label* getTitleLabel() const { return _titleLabel; }
    eng::Label* getTextLabel() const { return _textLabel; }
    const std::string& getImagePath() const { return _imagePath; }
    eng::Sprite* getImage() const { return _image; }

protected:
    UnlockableInfoOverlay() = default;
    friend struct eng::Creator;

private:
    eng::Label* _titleLabel = nullptr;
    eng::Label* _textLabel = nullptr;
    std::string _imagePath;
    eng::Sprite* _image = nullptr;
};
