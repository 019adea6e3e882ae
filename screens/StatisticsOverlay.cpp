/*
 * Turns one set of round statistics into a screen of figures, two bar charts and a strip of daily
 * results, with buttons to watch kept replays. The layout hands each part a box and steps down by
 * the height that part took. Bars and cells go into one shared draw node and texts through one
 * helper, so the text size and that node must be set before any part is added. Replay files are
 * checked while the screen is built; a tap then either starts the replay or swaps this screen for
 * a dialog with the reason.
 */
#include "screens/StatisticsOverlay.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "screens/MenuDust.h"
#include "screens/ScreenLayout.h"
#include "ui/LabelHeader.h"
#include "Classes/Data/DailyRound.h"
#include "Classes/Data/ReplayFile.h"
#include "engine/store/FileUtils.h"
#include "ui/Message.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/UIButton.h"
#include "vnd/ThemeColor.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

const eng::Color3B kDustColour(217, 190, 180);
const eng::Color3B kNameColour(217, 190, 180);
const eng::Color4F kAxis(0.96f, 0.89f, 0.84f, 0.35f);
const eng::Color4F kBar(0.59f, 0.53f, 0.93f, 0.9f);     // lavender
const eng::Color4F kNewest(0.95f, 0.82f, 0.54f, 1.f);   // gold
const eng::Color4F kSpread(0.47f, 0.91f, 0.78f, 0.85f); // mint
const eng::Color4F kNoDay(0.36f, 0.29f, 0.39f, 0.55f);
const eng::Color4F kPanel(0.08f, 0.05f, 0.14f, 0.55f);

// The figure texts sit above the shapes, and the title's own font comes before them, so that each
// font's glyphs go out in one call.
constexpr int kShapesZ = 1;
constexpr int kTitleZ = 2;
constexpr int kTextZ = 3;

// The dialog that says why a replay cannot be watched reads its texts from here while it shows.
Message g_replayMessage;

// Whatever makes stat fail counts as no file, and the replay then gets no button.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Only exactly one is singular; zero reads "0 days".
std::string dayCount(int days) {
    return days == 1 ? std::string("1 day") : std::to_string(days) + " days";
}

} // namespace

// The hook that plays a replay file; while it is empty the screen shows no replay buttons. It
// returns true once the replay is taken on. On false, a filled error is shown to the player, and
// an empty one means the tap is ignored.
std::function<bool(const std::string& path, std::string& error)> StatisticsOverlay::watchReplay;

StatisticsOverlay* StatisticsOverlay::create() {
    return createWith(RoundStatistics::current());
}

// The statistics are read only while the screen is built: their values end up in labels and
// shapes, and no reference to them is kept.
StatisticsOverlay* StatisticsOverlay::createWith(const RoundStatistics& statistics) {
    return eng::createInitializedWith<StatisticsOverlay>(
        [&statistics](StatisticsOverlay& overlay) { return overlay.initWith(statistics); });
}

// Puts a comma before each digit that has a multiple of three digits from itself to the end. For
// 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567". The i > 0 test keeps
// 123456 from starting with a comma, and the sign is added apart so that it does not count as a
// digit.
std::string StatisticsOverlay::formatCount(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Rounds down to the unit shown: 59 gives "59 s", 3599 gives "59 min", and 3660 is 61 minutes, so
// "1 h 01 min". Negative input shows as "0 s". Hours get thousands commas, and the minutes after
// them keep two digits.
std::string StatisticsOverlay::formatDuration(int64_t seconds) {
    if (seconds < 60) return std::to_string(std::max<int64_t>(0, seconds)) + " s";
    const int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    const int64_t m = minutes % 60;
    return formatCount(minutes / 60) + " h " + (m < 10 ? "0" : "") + std::to_string(m) + " min";
}

eng::Label* StatisticsOverlay::text(const std::string& s, float size, const eng::Color3B& colour) {
    // Every text is drawn from the glyphs of one size and scaled, so that all of them go out in
    // one call.
    eng::Label* label = LabelHeader::create(s, _textSize, false);
    // A size of 0.8 * _textSize becomes scale 0.8. _textSize must be above zero by now, which
    // initWith sees to before its first text.
    label->setScale(size / _textSize);
    label->setColor(colour);
    addChild(label, kTextZ);
    return label;
}

// The base (backdrop, close icon, touch listener) is built by OverlayView's constructor.
bool StatisticsOverlay::initWith(const RoundStatistics& s) {
    setScreenName("statistics");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!(visible.width > 0 && visible.height > 0)) {
        ENG_ERROR("statistics: no visible area to lay them out in");
        return false;
    }
    const float W = visible.width, H = visible.height;
    const float m = _margin;
    // A narrow phone gets smaller texts, so that two columns of figures fit side by side.
    _textSize = std::min(0.024f * H, 0.037f * W);

    setShowAnimation(OverlayViewAnimation::Pop);
    setCloseIconVisible(true);
    setCascadeOpacityEnabled(true);
    setVisible(false);

    addChild(MenuDust::create(kDustColour, visible));
    // Created before the parts below, since the charts and the day strip draw straight into it.
    _shapes = eng::DrawNode::create();
    addChild(_shapes, kShapesZ);

    _titleLabel = LabelHeader::create("Statistics", 0.04f * H, false);
    _titleLabel->setAnchorPoint(eng::Vec2(0, 1));
    _titleLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_titleLabel, kTitleZ);

    // A wide window puts the figures on the left and the charts on the right; a tall one stacks
    // them, the figures first.
    const bool wide = W > 1.1f * H;
    const float left = m;
    const float right = W - m;
    const float titleTop = H - 0.85f * m;
    _titleLabel->setPosition(left, titleTop);
    ScreenLayout::fitWidth(_titleLabel, ScreenLayout::titleRoom(this, left));
    // Measured after the fitting, so a title that had to shrink lets the content under it move up.
    const float belowTitle = titleTop - _titleLabel->getBoundingBox().size.height - 0.6f * m;

    // Ten figures in two columns make five rows; addFigures divides its box by five again to get
    // this same pitch.
    const float row = 1.9f * _textSize;
    const float figuresHeight = 5 * row;
    const float gap = 0.7f * m;
    const float chartHeight = wide ? 0.27f * H : 0.15f * H;
    const float histogramHeight = wide ? 0.22f * H : 0.12f * H;
    const float stripHeight = 0.045f * H;
    if (wide) {
        // The figures with the days under them on the left, the two charts on the right.
        const float middle = 0.5f * W;
        // The left half ends half a margin before the middle and the charts start half a margin
        // after it, which leaves one margin between them.
        const float figuresWidth = middle - left - 0.5f * m;
        addFigures(s, {left, belowTitle - figuresHeight, figuresWidth, figuresHeight});
        float below = belowTitle - figuresHeight - 1.5f * gap;
        // caption returns the height it used, so subtracting it gives the top edge of what comes
        // next. Boxes are given by their lower left corner, hence the strip's height is taken off
        // once more below.
        below -= caption("Daily results, last " + std::to_string(RoundStatistics::kDays) + " days",
                         {left, below, figuresWidth, 0});
        addDayStrip(s, {left, below - stripHeight, figuresWidth, stripHeight});
        // The charts start under the close icon.
        const float x = middle + 0.5f * m;
        const float w = right - x;
        float top = H - 2.2f * m;
        top -= caption("Last " + std::to_string(RoundStatistics::kRecentScores) + " scores", {x, top, w, 0});
        addRecentChart(s, {x, top - chartHeight, w, chartHeight});
        // Each chart takes its own height and a gap; the caption after it then takes what its text
        // needs.
        top -= chartHeight + gap;
        top -= caption("Score distribution", {x, top, w, 0});
        addHistogram(s, {x, top - histogramHeight, w, histogramHeight});
    } else {
        const float w = right - left;
        float top = belowTitle;
        addFigures(s, {left, top - figuresHeight, w, figuresHeight});
        top -= figuresHeight + gap;
        top -=
            caption("Last " + std::to_string(RoundStatistics::kRecentScores) + " scores", {left, top, w, 0});
        addRecentChart(s, {left, top - chartHeight, w, chartHeight});
        top -= chartHeight + gap;
        top -= caption("Score distribution", {left, top, w, 0});
        addHistogram(s, {left, top - histogramHeight, w, histogramHeight});
        // The histogram's score marks hang below its box, so a further text height is left free
        // for them before the next caption.
        top -= histogramHeight + gap + _textSize;
        top -= caption("Daily results, last " + std::to_string(RoundStatistics::kDays) + " days",
                       {left, top, w, 0});
        addDayStrip(s, {left, top - stripHeight, w, stripHeight});
    }

    // The buttons stand on the bottom margin, whatever height the parts above have used.
    addReplayButtons(W, m);

    eng::Node::setGlobalZOrder(0);
    return true;
}

void StatisticsOverlay::addReplayButtons(float W, float bottom) {
    if (!watchReplay) return;
    const std::string folder = eng::FileUtils::getInstance()->getWritablePath();
    const std::pair<const char*, std::string> kept[] = {
        {"WATCH BEST", replay::kBestFile},
        {"WATCH DAILY", replay::dailyFile(daily::today())},
        {"WATCH LAST", replay::kLastFile},
    };
    // A file that does not exist gets no entry, so there are zero to three buttons and the row is
    // sized for those found.
    for (const auto& [title, file] : kept) {
        ReplayChoice choice;
        choice.title = title;
        choice.path = folder + file;
        if (!fileExists(choice.path)) continue;
        // Reading the file now finds a damaged one before it is tapped. An empty error stands for
        // a watchable replay in the rest of this class, so a failed read that gives no reason gets
        // one here.
        if (!replay::readFile(choice.path, choice.error) && choice.error.empty()) choice.error = "damaged";
        _replays.push_back(choice);
    }
    if (_replays.empty()) return;
    const float m = _margin;
    const float gap = 0.4f * m;
    const float n = static_cast<float>(_replays.size());
    // With W = 1000 and a margin of 40 the gap is 16: three buttons get (920 - 32) / 3 = 296 each,
    // while two would get 452 and are held to 300.
    const float width = std::min(0.3f * W, (W - 2 * m - (n - 1) * gap) / n);
    // The centre of the first button, with the whole row centred: three of 296 and two gaps are
    // 920 wide, so 500 - 460 + 148 = 188.
    float x = 0.5f * W - 0.5f * (n * width + (n - 1) * gap) + 0.5f * width;
    for (ReplayChoice& choice : _replays) {
        // The picture goes right after the shapes and the caption with the other texts, so that
        // the buttons add one draw call (the menu sheet's) to the screen.
        UIButton* button = UIButton::create("button.png", "", "");
        if (!button) continue;
        button->setWidth(width);
        button->setAnchorPoint(eng::Vec2(0.5f, 0));
        button->setPosition(x, bottom);
        button->setDelegate(this);
        button->setBlendMode(eng::BlendFunc::ADDITIVE);
        addChild(button, kShapesZ);
        eng::Label* caption = text(choice.title, 0.75f * _textSize, ThemeColor("main"));
        caption->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        caption->setPosition(x,
                             bottom + 0.5f * button->getContentSize().height + button->getRestPosition().y);
        ScreenLayout::fitWidth(caption, 0.9f * width);
        // A damaged file's button stays, dimmed: its tap says what is wrong with it.
        if (!choice.error.empty()) {
            button->setOpacity(110);
            caption->setOpacity(130);
        }
        // didTapButton finds the replay by this pointer. The loop runs over references so that it
        // is stored in the kept entry and not in a copy.
        choice.button = button;
        x += width + gap;
    }
}

// Finds the entry of the tapped button; a button that is not in the list does nothing. An error
// noted when the screen was built goes straight to the dialog without calling the hook. Otherwise
// the hook is tried, and it may fill in an error of its own, in a local copy that leaves the entry
// unchanged for the next tap.
void StatisticsOverlay::didTapButton(UIButton* button) {
    for (const ReplayChoice& choice : _replays) {
        if (choice.button != button) continue;
        std::string error = choice.error;
        if (error.empty() && watchReplay && watchReplay(choice.path, error)) return;
        if (error.empty()) return; // a watch is on already
        // The dialog is given a pointer to this message and shows it after this screen has closed,
        // so the message cannot be a member or a local.
        g_replayMessage = Message("Replay", "This replay cannot be watched: " + error + ".");
        g_replayMessage.setOptions({{"OK", Message::kCloseOptionId}});
        // The dialog is made before this screen closes: if that fails, the statistics stay open.
        if (MessageOverlay* dialog = MessageOverlay::create()) {
            // The stack shows one overlay at a time: the message takes this screen's place.
            OverlayManager::getInstance()->closeOverlay(this);
            // From here on only the dialog, the shared message and the manager are used, nothing
            // of the screen that has just been closed.
            dialog->setMessage(&g_replayMessage);
            OverlayManager::getInstance()->pushBack(dialog);
        }
        return;
    }
}

void StatisticsOverlay::willBecomeVisible(bool) {
    eng::Node::setGlobalZOrder(0);
}

// Here box.y is the top edge the text hangs from, not the bottom as for the charts, and box.h is
// not used. The result is the height after fitting plus a small space, for the caller to step down
// by.
float StatisticsOverlay::caption(const std::string& s, const Box& box) {
    eng::Label* label = text(s, _textSize, ThemeColor("overlayTitle"));
    label->setAnchorPoint(eng::Vec2(0, 1));
    label->setPosition(box.x, box.y);
    ScreenLayout::fitWidth(label, box.w);
    return label->getBoundingBox().size.height + 0.4f * _textSize;
}

// Stands in the middle of a chart's panel in place of its bars, and is kept in _emptyNotes.
void StatisticsOverlay::emptyNote(const std::string& s, const Box& box) {
    eng::Label* label = text(s, _textSize, kNameColour);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(box.x + 0.5f * box.w, box.y + 0.5f * box.h);
    label->setOpacity(200);
    ScreenLayout::fitWidth(label, 0.9f * box.w);
    _emptyNotes.push_back(label);
}

void StatisticsOverlay::addFigures(const RoundStatistics& s, const Box& box) {
    // Without a round, scores, phase and time have no meaning and show "-"; plain counts still
    // show 0 and the streaks "0 days".
    const bool played = s.rounds > 0;
    auto score = [played](int64_t v) { return played ? formatCount(v) : std::string("-"); };
    const std::pair<std::string, std::string> figures[] = {
        {"Rounds played", formatCount(s.rounds)},
        {"Time played", played ? formatDuration(s.seconds) : std::string("-")},
        {"Best score", score(s.best)},
        {"Best phase", played ? std::to_string(s.bestPhase) : std::string("-")},
        {"Average score", score(s.average)},
        {"Groups cleared", formatCount(s.groupsCleared)},
        {"Median score", score(s.median)},
        {"Largest group", played && s.largestGroup > 0 ? std::to_string(s.largestGroup) : std::string("-")},
        {"Daily streak", dayCount(s.currentStreak)},
        {"Best streak", dayCount(s.bestStreak)},
    };
    // Two columns, read row by row, a gutter between them; each figure's value is right-aligned
    // to its column's end.
    const float gutter = 0.08f * box.w;
    // Both columns include a gutter at their end, and the second one's falls outside the box. For
    // a box 1000 wide the gutter is 80 and a column 540: values end at 460 and at 1000, and the
    // second column's names start at 540.
    const float column = 0.5f * (box.w + gutter);
    const float row = box.h / 5;
    const float space = gutter;
    for (int i = 0; i < 10; ++i) {
        const float x = box.x + column * static_cast<float>(i % 2);
        // i / 2 is a whole-number division, so figures 0 and 1 share the top row, 2 and 3 the
        // next. The half puts y at the row's middle: in a box 500 high the first row is centred
        // 450 above its bottom.
        const float y = box.y + box.h - row * (static_cast<float>(i / 2) + 0.5f);
        Figure f;
        f.name = text(figures[i].first, _textSize, kNameColour);
        f.name->setAnchorPoint(eng::Vec2(0, 0.5f));
        f.name->setPosition(x, y);
        f.value = text(figures[i].second, _textSize, ThemeColor("overlayTitle"));
        f.value->setAnchorPoint(eng::Vec2(1, 0.5f));
        f.value->setPosition(x + column - space, y);
        // A long value keeps its room; the name gives way.
        const float valueWidth = f.value->getBoundingBox().size.width;
        // The name gets what the value leaves: 540 - 80 - 100 - 10 = 350 for a value 100 wide at
        // text size 20. At least 30% of the column is kept, so a very long value cannot shrink the
        // name to nothing or make the room negative, which fitWidth would ignore.
        ScreenLayout::fitWidth(f.name,
                               std::max(0.3f * column, column - space - valueWidth - 0.5f * _textSize));
        _figures.push_back(f);
    }
}

void StatisticsOverlay::addRecentChart(const RoundStatistics& s, const Box& box) {
    _shapes->drawSolidRect(eng::Vec2(box.x, box.y), eng::Vec2(box.x + box.w, box.y + box.h), kPanel);
    _shapes->drawSegment(eng::Vec2(box.x, box.y), eng::Vec2(box.x + box.w, box.y), 1.f, kAxis);
    // Must come before the search for the highest score, which has nothing to point at in an empty
    // list.
    if (s.recentScores.empty()) {
        emptyNote("Your scores show here after your first round", box);
        return;
    }
    // At least 1, so that a list of nothing but zeros does not divide by zero.
    const int top = std::max(1, *std::max_element(s.recentScores.begin(), s.recentScores.end()));
    // A slot's width comes from the full number of places, not from the scores there are, so bars
    // keep their width while the chart fills up.
    const float slot = box.w / RoundStatistics::kRecentScores;
    // Room is left above the highest bar for the peak's label.
    const float inner = box.h - 1.6f * _textSize;
    const size_t n = s.recentScores.size();
    // The newest score stands at the right end, the older ones to its left.
    for (size_t i = 0; i < n; ++i) {
        // With three scores, the oldest starts three slots from the right end and the newest one.
        // More than kRecentScores entries would run out past the left edge.
        const float x = box.x + box.w - slot * static_cast<float>(n - i);
        // Heights are relative to the best score shown: 500 against a top of 2000 reaches a
        // quarter of the way. A score of zero still gets a stub 1.5 high, so that the round is
        // seen.
        const float h =
            std::max(1.5f, inner * static_cast<float>(s.recentScores[i]) / static_cast<float>(top));
        _shapes->drawSolidRect(eng::Vec2(x + 0.18f * slot, box.y), eng::Vec2(x + 0.82f * slot, box.y + h),
                               i + 1 == n ? kNewest : kBar);
    }
    eng::Label* peak = text(formatCount(top), 0.8f * _textSize, kNameColour);
    peak->setAnchorPoint(eng::Vec2(0, 1));
    peak->setPosition(box.x + 0.2f * _textSize, box.y + box.h - 0.1f * _textSize);
    // This line is at the height of the tallest bar, the one the peak label gives the value of.
    _shapes->drawSegment(eng::Vec2(box.x, box.y + inner), eng::Vec2(box.x + box.w, box.y + inner), 0.5f,
                         kAxis);
}

void StatisticsOverlay::addHistogram(const RoundStatistics& s, const Box& box) {
    _shapes->drawSolidRect(eng::Vec2(box.x, box.y), eng::Vec2(box.x + box.w, box.y + box.h), kPanel);
    _shapes->drawSegment(eng::Vec2(box.x, box.y), eng::Vec2(box.x + box.w, box.y), 1.f, kAxis);
    // An empty histogram and one with only zeros both end in the note, so the division by most
    // below never meets a zero.
    const int most = s.histogram.empty() ? 0 : *std::max_element(s.histogram.begin(), s.histogram.end());
    if (most == 0) {
        emptyNote("How your scores spread, once you have played", box);
        return;
    }
    const int bins = static_cast<int>(s.histogram.size());
    const float slot = box.w / static_cast<float>(bins);
    const float inner = box.h - 0.6f * _textSize;
    for (int i = 0; i < bins; ++i) {
        const int count = s.histogram[static_cast<size_t>(i)];
        // An empty bin stays blank, unlike a zero score in the recent chart: no round fell there.
        // A bin with even one round gets a bar at least 1.5 high.
        if (count == 0) continue;
        const float x = box.x + slot * static_cast<float>(i);
        const float h = std::max(1.5f, inner * static_cast<float>(count) / static_cast<float>(most));
        _shapes->drawSolidRect(eng::Vec2(x + 0.06f * slot, box.y), eng::Vec2(x + 0.94f * slot, box.y + h),
                               kSpread);
    }
    // The scores where the first, the middle and the last bin begin; the last takes the rest.
    const int marks[] = {0, bins / 2, bins - 1};
    for (int i : marks) {
        // Widened before multiplying, so that a large bin width times the index is worked out in
        // 64 bits.
        const int64_t from = static_cast<int64_t>(s.binWidth) * i;
        eng::Label* label =
            text(formatCount(from) + (i == bins - 1 ? "+" : ""), 0.8f * _textSize, kNameColour);
        label->setAnchorPoint(eng::Vec2(0, 1));
        // Lined up with the left edge of the bin's bar and hung under the axis, outside the box;
        // the caller has to leave room there.
        label->setPosition(box.x + slot * static_cast<float>(i) + 0.06f * slot, box.y - 0.2f * _textSize);
    }
}

// Draws one square for each day, the last being today. A day without a result is an empty
// optional, which differs from a result of zero: the first gets the dull colour, the second a
// faint mint.
void StatisticsOverlay::addDayStrip(const RoundStatistics& s, const Box& box) {
    const int days = static_cast<int>(s.days.size());
    if (days == 0) return;
    // Starts at 1 so that days with only zero results do not divide by zero in the brightness
    // below.
    int best = 1;
    bool any = false;
    for (const auto& d : s.days) {
        if (!d) continue;
        any = true;
        best = std::max(best, *d);
    }
    const float slot = box.w / static_cast<float>(days);
    // Cells stay square, limited by the box's height or by 84% of a slot. With a slot of 50 and a
    // box 45 high the side is 42, which leaves 4 on each side and 1.5 above and below.
    const float side = std::min(box.h, 0.84f * slot);
    const float y = box.y + 0.5f * (box.h - side);
    for (int i = 0; i < days; ++i) {
        const auto& d = s.days[static_cast<size_t>(i)];
        const float x = box.x + slot * static_cast<float>(i) + 0.5f * (slot - side);
        eng::Color4F colour = kNoDay;
        if (d) {
            // A brighter cell for a better day; every result shows clearly.
            colour = kSpread;
            // Opacity runs from 0.35 for a result of zero to 1 for the best day; 1000 against a
            // best of 2000 gives 0.675.
            colour.a = 0.35f + 0.65f * static_cast<float>(*d) / static_cast<float>(best);
        }
        _shapes->drawSolidRect(eng::Vec2(x, y), eng::Vec2(x + side, y + side), colour);
        // Today's cell gets a gold frame just outside its edge, whether or not it has a result.
        if (i == days - 1)
            _shapes->drawRect(eng::Vec2(x - 1.5f, y - 1.5f), eng::Vec2(x + side + 1.5f, y + side + 1.5f),
                              kNewest);
    }
    // The dull cells are drawn all the same; the note takes the place of the two labels under the
    // strip.
    if (!any) {
        eng::Label* note = text("No daily round played yet", 0.8f * _textSize, kNameColour);
        note->setAnchorPoint(eng::Vec2(0.5f, 1));
        note->setPosition(box.x + 0.5f * box.w, y - 0.3f * _textSize);
        _emptyNotes.push_back(note);
        return;
    }
    eng::Label* first = text(std::to_string(days) + " days ago", 0.8f * _textSize, kNameColour);
    first->setAnchorPoint(eng::Vec2(0, 1));
    first->setPosition(box.x, y - 0.3f * _textSize);
    eng::Label* today = text("today", 0.8f * _textSize, kNameColour);
    // Anchored at its right end, so the word ends at the box's edge, under today's cell.
    today->setAnchorPoint(eng::Vec2(1, 1));
    today->setPosition(box.x + box.w, y - 0.3f * _textSize);
}
