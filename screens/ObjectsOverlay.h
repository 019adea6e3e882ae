#pragma once
// The list of the nine man-made objects the player can find: found ones with their picture and
// name, missing ones as a dark silhouette with a lock and "????????", in a clipped vertical scroll
// list. Built from the objects' state when it is created.
#include "ui/OverlayView.h"
#include "ui/OverlayViewDelegate.h"
#include "ui/UIButtonDelegate.h"

#include <string>
#include <vector>

namespace eng {
class Label;
class ScrollView;
class Sprite;
} // namespace eng

class ObjectsOverlay : public OverlayView, public UIButtonDelegate, public OverlayViewDelegate {
public:
    struct Row {
        eng::Sprite* picture = nullptr;
        eng::Label* name = nullptr;
        eng::Sprite* lock = nullptr; // null for a found object
    };

    // nullptr when the list cannot be laid out (no visible area).
    static ObjectsOverlay* create();
    bool init() override;

    // Draws at global z 0 again each time it is shown.
    void willBecomeVisible(bool visible) override;
    void willClose(bool animated) override;
    void didTapButton(UIButton*) override {}
    void willShowOverlay(OverlayView*) override {}
    void overlayViewShouldDismiss(OverlayView*) override {}
    void overlayViewEvent(OverlayView*, std::string, int, void*) override {}

    eng::Label* getTitleLabel() const { return _titleLabel; }
    eng::Label* getTextLabel() const { return _textLabel; }
    eng::ScrollView* getScrollList() const { return _scrollList; }
    const std::vector<Row>& getRows() const { return _rows; }

    // The sheet that holds the object pictures and the lock, so a list draws in a few calls.
    static constexpr const char* kSheet = "assets/unlockables/objects.plist";

protected:
    ObjectsOverlay() = default;
    friend struct eng::Creator;

private:
    eng::Label* _titleLabel = nullptr;
    eng::Label* _textLabel = nullptr;
    eng::ScrollView* _scrollList = nullptr; // a child until the list closes
    std::vector<Row> _rows;
};
