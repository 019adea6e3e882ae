#pragma once
// The cosmic-events screen behind the title menu's events icon: the event being collected with its
// progress, an offer to rate the game for event points, the next event (dimmed) and every event
// active now with its games left. A snapshot of the moment it opens; it does not scroll.
#include "Classes/Data/EventCollector.h"
#include "ui/OverlayView.h"
#include "ui/OverlayViewDelegate.h"
#include "ui/UIButtonDelegate.h"

#include <string>
#include <vector>

namespace eng {
class Label;
class Sprite;
} // namespace eng

class EventCollectorOverlay : public OverlayView, public UIButtonDelegate, public OverlayViewDelegate {
public:
    enum RowMode { CurrentEvent = 0, ActiveEvent = 1, NextEvent = 2 };

    // What one row shows; labels the row does not have are null.
    struct Row {
        int mode = CurrentEvent;
        eng::Sprite* background = nullptr;
        eng::Label* first = nullptr;   // the name, or "Next: " and the name
        eng::Label* second = nullptr;  // the progress ("1500/2000") or "Active"
        eng::Label* details = nullptr; // description and duration or games left
        eng::Sprite* fill = nullptr;   // the progress bar's coloured part
    };

    // nullptr when the screen cannot be laid out (no visible area).
    static EventCollectorOverlay* create();
    bool init() override;

    // Appends one row (see RowMode); gamesLeft is shown for active events only.
    void addEvent(EventCollector::SEvent event, int mode, int gamesLeft);

    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void overlayViewEvent(OverlayView* overlay, std::string name, int value, void* data) override;
    void didTapButton(UIButton*) override {}
    void willBecomeVisible(bool) override {}
    void willShowOverlay(OverlayView*) override {}
    void overlayViewShouldDismiss(OverlayView*) override {}
    void setContentSize(const eng::Size&) override {}
    using OverlayView::willClose;

    eng::Label* getHeaderLabel() const { return _headerLabel; }
    eng::Label* getSubtitleLabel() const { return _subtitleLabel; }
    eng::Sprite* getRateRow() const { return _rateRow; }
    int getRowCount() const { return _rowCount; }
    const std::vector<Row>& getRows() const { return _rows; }

protected:
    EventCollectorOverlay() = default;
    friend struct eng::Creator;

private:
    // Centre of the background of row slot `slot`, for a background `rowHeight` high.
    eng::Vec2 rowCentre(int slot, float rowHeight) const;
    eng::Sprite* makeRowBackground();

    eng::Label* _headerLabel = nullptr;
    eng::Label* _subtitleLabel = nullptr;
    eng::Sprite* _rateRow = nullptr;
    float _layoutTop = 0;
    float _headerHeight = 0; // as built, before any fitting
    int _rowCount = 0;
    float _panelWidth = 0;
    float _panelOriginX = 0;
    std::vector<Row> _rows;
};
