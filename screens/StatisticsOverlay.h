#pragma once
// The player's statistics: rounds played, best, average and median score, time played, best
// phase, groups cleared and the largest group, the daily streaks; the last scores as a chart, the
// scores' distribution as a histogram and the last days' daily results as a strip. The shapes are
// one draw node and the texts two fonts' glyphs, so the whole screen draws in a few calls. Built
// from the history when it is created; on a fresh install the figures read as none yet.
#include "Classes/Data/RoundStatistics.h"
#include "ui/OverlayView.h"
#include "ui/UIButtonDelegate.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class DrawNode;
class Label;
} // namespace eng

class UIButton;

// Below the figures, a button for each kept replay (the best round, today's daily result, the last
// round) whose file is there; a tap watches it, or, when the file is damaged, tells why not.
class StatisticsOverlay : public OverlayView, public UIButtonDelegate {
public:
    // How a tap on a replay button watches the replay in `path`: false with the reader's one
    // line in `error` when it cannot. Set by the game scene; without it no buttons show.
    static std::function<bool(const std::string& path, std::string& error)> watchReplay;

    struct ReplayChoice {
        std::string title; // the button's text
        std::string path;
        std::string error; // why the file does not read; empty when it does
        UIButton* button = nullptr;
    };
    // The replays offered, in button order: only those whose file exists.
    const std::vector<ReplayChoice>& getReplayChoices() const { return _replays; }
    void didTapButton(UIButton* button) override;

    // The figures of the history in the store; nullptr when there is no visible area.
    static StatisticsOverlay* create();
    static StatisticsOverlay* createWith(const RoundStatistics& statistics);
    bool initWith(const RoundStatistics& statistics);

    // Draws at global z 0 again each time it is shown.
    void willBecomeVisible(bool visible) override;

    // "1 h 05 min", "12 min", "45 s".
    static std::string formatDuration(int64_t seconds);
    // 1234567 as "1,234,567".
    static std::string formatCount(int64_t value);

    // Each figure's name and its value as shown, in screen order.
    struct Figure {
        eng::Label* name = nullptr;
        eng::Label* value = nullptr;
    };
    const std::vector<Figure>& getFigures() const { return _figures; }
    eng::Label* getTitleLabel() const { return _titleLabel; }
    eng::DrawNode* getShapes() const { return _shapes; }
    // The lines shown where a chart has nothing to show yet.
    const std::vector<eng::Label*>& getEmptyNotes() const { return _emptyNotes; }

protected:
    StatisticsOverlay() = default;
    friend struct eng::Creator;

private:
    struct Box {
        float x, y, w, h;
    };
    eng::Label* text(const std::string& s, float size, const eng::Color3B& colour);
    void addFigures(const RoundStatistics& s, const Box& box);
    void addRecentChart(const RoundStatistics& s, const Box& box);
    void addHistogram(const RoundStatistics& s, const Box& box);
    void addDayStrip(const RoundStatistics& s, const Box& box);
    // A chart's caption above its box; returns the caption's height.
    float caption(const std::string& s, const Box& box);
    void emptyNote(const std::string& s, const Box& box);
    // The replay buttons in a row at the foot of the screen.
    void addReplayButtons(float W, float bottom);

    eng::Label* _titleLabel = nullptr;
    eng::DrawNode* _shapes = nullptr;
    std::vector<Figure> _figures;
    std::vector<eng::Label*> _emptyNotes;
    std::vector<ReplayChoice> _replays;
    float _textSize = 0;
};
