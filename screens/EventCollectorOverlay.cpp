#include "screens/EventCollectorOverlay.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Create.h"

#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/ParticleSystem.h"
#include "screens/MenuDust.h"
#include "screens/ScreenLayout.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "vnd/Links.h"
#include "vnd/ThemeColor.h"

#include <algorithm>

namespace {

constexpr int kLabelZ = 202;
constexpr int kFillZ = 203;
constexpr int kRateReward = 10000;
constexpr uint8_t kDimmed = 70;
const eng::Color3B kDustColour(217, 190, 180);
const eng::Color3B kNameColour(63, 130, 231);
const eng::Color3B kTextColour(217, 190, 180);
const eng::Color3B kActiveColour(119, 186, 124);
// The next event is shown dimmed by its row, but its texts stay readable on the dark sky: the
// warm gold of the screen's titles, nearly opaque.
const eng::Color3B kNextColour(243, 210, 138);
constexpr uint8_t kNextTextOpacity = 230;
const eng::Color3B kRateColour(63, 231, 130);

// The content size leaves the node's own scale out, so the result stays the same after setScale()
// or a fit has shrunk the label.
float unscaledHeight(eng::Label* label) {
    return label->getContentSize().height;
}

// Uniform scale that makes one line of `reference` (unscaled) about `height` tall.
void scaleTo(eng::Label* label, float height, eng::Label* reference) {
    // The reference is one line high, so a label of several lines gets the same size per line.
    // With a reference of 40 and a height of 30 the scale is 0.75, and a label of two lines, 80
    // unscaled, comes out 60 tall. An empty reference gives scale 1 instead of a division by zero.
    const float h = unscaledHeight(reference);
    label->setScale(h > 0 ? height / h : 1.f);
}

} // namespace

EventCollectorOverlay* EventCollectorOverlay::create() {
    return eng::createInitialized<EventCollectorOverlay>();
}

// The base (backdrop, close icon, touch listener) is built by OverlayView's constructor.
bool EventCollectorOverlay::init() {
    setScreenName("events");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!(visible.width > 0 && visible.height > 0)) {
        ENG_ERROR("cosmic events: no visible area to lay the screen out in");
        return false;
    }
    EventCollector* events = EventCollector::getInstance();
    if (events->_eventList.empty()) events->init();

    const float H = visible.height;
    _margin = 0.05f * H;
    _panelWidth = MessageOverlay::panelWidthFor(visible);
    _panelOriginX = MessageOverlay::panelOriginXFor(visible);
    _layoutTop = H - 0.7f * _margin;

    setShowAnimation(OverlayViewAnimation::Pop);
    setCloseIconVisible(true);
    setVisible(false);
    _rateRow = nullptr;

    addChild(MenuDust::create(kDustColour, visible));
    setCascadeOpacityEnabled(true);

    const int currentId = events->getCurrentEventTracker().eventId;
    _headerLabel = LabelHeader::create("Cosmic Events (" + std::to_string(currentId + 1) + "/" +
                                           std::to_string(events->_eventList.size()) + ")",
                                       0.04f * H, false);
    _headerLabel->setAnchorPoint(eng::Vec2(0, 1));
    _headerLabel->setPosition(_panelOriginX + _margin, H - 0.85f * _margin);
    _headerLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_headerLabel, 1);
    // Rows and subtitle keep their places when a narrow window shrinks the header to fit.
    _headerHeight = _headerLabel->getBoundingBox().size.height;
    ScreenLayout::fitWidth(_headerLabel, ScreenLayout::titleRoom(this, _headerLabel->getPositionX()));

    _subtitleLabel = LabelHeader::create("Collect points to activate temporary effects", 0.025f * H, false);
    _subtitleLabel->setAnchorPoint(eng::Vec2(0, 1));
    _subtitleLabel->setPosition(_panelOriginX + _margin, _headerLabel->getPositionY() - 1.3f * _headerHeight);
    _subtitleLabel->setWidth(_panelWidth - 2 * _margin);
    _subtitleLabel->setColor(ThemeColor("overlayTitle"));
    addChild(_subtitleLabel, 1);

    _rowCount = 0;
    addEvent(events->getEventInfoForIndex((unsigned)currentId), CurrentEvent, 0);

    const bool rated = keys::kAppRated.get();
    if (!rated && currentId >= 3 && currentId <= 10) {
        _rateRow = makeRowBackground();
        const float h = _rateRow->getBoundingBox().size.height;
        _rateRow->setPosition(rowCentre(_rowCount, h));
        _rateRow->setColor(eng::Color3B(0, 255, 0));
        addChild(_rateRow, 1);
        eng::Label* label = LabelHeader::create("Rate Lumora: +10.000 Points", 0.04f * H, false);
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        const eng::Size bg = _rateRow->getContentSize();
        label->setPosition(bg.width / 2, bg.height / 2);
        label->setColor(kRateColour);
        label->setOpacity(150);
        // 0.3 of the background's height on screen; the label sits inside the scaled background.
        const float bgScale = _rateRow->getScaleY();
        const float labelHeight = unscaledHeight(label);
        if (labelHeight > 0 && bgScale > 0) label->setScale(0.3f * h / labelHeight / bgScale);
        _rateRow->addChild(label, 2);
        // With the row labels, so the screen's texts go out in one run of the font's atlas.
        label->setGlobalZOrder(kLabelZ);
        ++_rowCount;
    }

    addEvent(events->getEventInfoAfterIndex(currentId), NextEvent, 0);

    const std::vector<EventCollector::EventTracker> active = events->_activeEvents;
    for (const EventCollector::EventTracker& tracker : active)
        addEvent(events->getEventInfoForIndex((unsigned)tracker.eventId), ActiveEvent, tracker.gamesLeft);
    return true;
}

// Scales the picture evenly until it spans the panel less a margin on each side, so the row's
// height follows from the picture's proportions. Callers must read that height from the bounding
// box, because the content size stays unscaled.
eng::Sprite* EventCollectorOverlay::makeRowBackground() {
    eng::Sprite* background = eng::Sprite::create("assets/menuUI/eventBg.png");
    const float width = background->getContentSize().width;
    if (width > 0) background->setScale((_panelWidth - 2 * _margin) / width);
    return background;
}

eng::Vec2 EventCollectorOverlay::rowCentre(int slot, float rowHeight) const {
    const float W = eng::Director::getInstance()->getVisibleSize().width;
    return eng::Vec2(W / 2,
                     _headerLabel->getPositionY() - 4 * _headerHeight - 1.25f * rowHeight * (float)slot);
}

void EventCollectorOverlay::addEvent(EventCollector::SEvent event, int mode, int gamesLeft) {
    const float H = eng::Director::getInstance()->getVisibleSize().height;
    Row row;
    row.mode = mode;
    row.background = makeRowBackground();
    const eng::Size size = row.background->getBoundingBox().size;
    const float w = size.width, h = size.height;
    row.background->setPosition(rowCentre(_rowCount, h));
    addChild(row.background, 1);
    const float x0 = row.background->getPositionX() - w / 2, y0 = row.background->getPositionY() - h / 2;

    auto makeLabel = [&](const std::string& text, const eng::Color3B& colour, const eng::Vec2& anchor) {
        eng::Label* label = LabelHeader::create(text, 0.04f * H, false);
        label->setColor(colour);
        label->setAnchorPoint(anchor);
        addChild(label, 2);
        label->setGlobalZOrder(kLabelZ);
        return label;
    };
    // The row's first label sets the line height every other label of the row is scaled to.
    auto placeFirst = [&](eng::Label* label, float f) { scaleTo(label, f * h, label); };
    auto placeOther = [&](eng::Label* label, float f) { scaleTo(label, f * h, row.first); };

    if (mode == NextEvent) {
        row.background->setOpacity(kDimmed);
        row.first = makeLabel("Next: " + event.name, kNextColour, eng::Vec2(0.5f, 1));
        row.first->setOpacity(kNextTextOpacity);
        placeFirst(row.first, 0.3f);
        row.first->setPosition(x0 + 0.5f * w, y0 + h - 0.175f * h);
        row.details = makeLabel(event.description, kTextColour, eng::Vec2(0.5f, 1));
        row.details->setOpacity(kNextTextOpacity);
        row.details->setAlignment(eng::TextHAlignment::CENTER);
        placeOther(row.details, 0.25f);
        // These two do not wrap; a long name or description gets a smaller type instead of
        // running out of the row.
        ScreenLayout::fitWidth(row.first, w - 0.4f * h);
        ScreenLayout::fitWidth(row.details, w - 0.4f * h);
        row.details->setPosition(x0 + 0.5f * w,
                                 row.first->getPositionY() - 1.2f * row.first->getBoundingBox().size.height);
    } else {
        const bool current = mode == CurrentEvent;
        const float top = current ? 0.9f : 0.85f;
        row.first = makeLabel(event.name, kNameColour, eng::Vec2(0, 1));
        placeFirst(row.first, 0.3f);
        row.first->setPosition(x0 + 0.2f * h, y0 + top * h);
        const eng::Vec2 under =
            row.first->getPosition() - eng::Vec2(0, 1.1f * row.first->getBoundingBox().size.height);

        std::string details;
        float detailsBottom = y0 + 0.08f * h;
        if (current) {
            EventCollector* events = EventCollector::getInstance();
            const float fraction = events->getPercentageOfCurrentEvent();
            // The balance itself, capped at the cost: the cost times the float fraction can land
            // just under a whole number, and 49 points of 300 would read 48/300.
            const int shown =
                (int)std::min<uint32_t>(events->_eventPoints, (uint32_t)std::max(event.cost, 0));
            row.second = makeLabel(std::to_string(shown) + "/" + std::to_string(event.cost), kTextColour,
                                   eng::Vec2(0, 1));
            placeOther(row.second, 0.25f);
            row.second->setPosition(under);

            eng::Sprite* track = eng::Sprite::create("assets/menuUI/eventProgressLine.png");
            const float lineWidth = track->getContentSize().width;
            const float scale = lineWidth > 0 ? (w - 0.4f * h) / lineWidth : 0.f;
            track->setAnchorPoint(eng::Vec2(0, 0));
            track->setPosition(x0 + 0.2f * h, y0 + 0.175f * h);
            track->setScale(scale);
            track->setOpacity(50);
            addChild(track, 2);
            track->setGlobalZOrder(kLabelZ);

            row.fill = eng::Sprite::create("assets/menuUI/eventProgressLine.png");
            row.fill->setAnchorPoint(eng::Vec2(0, 0));
            row.fill->setPosition(track->getPosition());
            row.fill->setScale(scale * fraction, scale);
            row.fill->setColor(kNameColour);
            addChild(row.fill, 2);
            row.fill->setGlobalZOrder(kFillZ);
            detailsBottom = track->getPositionY() + track->getBoundingBox().size.height + 0.05f * h;
            details = event.description + "\nDuration: " + std::to_string(event.duration) + " games";
        } else {
            row.second = makeLabel("Active", kActiveColour, eng::Vec2(0, 1));
            placeOther(row.second, 0.3f);
            row.second->setPosition(under);
            details = event.description + "\n" + std::to_string(gamesLeft) + " games left";
        }
        row.details = makeLabel(details, kTextColour, eng::Vec2(1, 1));
        row.details->setAlignment(eng::TextHAlignment::RIGHT);
        placeOther(row.details, 0.25f);
        // The details wrap in the room the name column leaves, measured on screen and with the
        // row's side margin between the columns; a half-width rule in the label's own units let
        // a long name such as "Galaxy formation" run into them.
        const float nameColumn =
            std::max(row.first->getBoundingBox().size.width, row.second->getBoundingBox().size.width);
        const float room = w - 0.4f * h - nameColumn - 0.2f * h;
        const float scale = row.details->getScaleX();
        if (scale > 0 && room > 0) row.details->setWidth(room / scale);
        row.details->setPosition(x0 + w - 0.2f * h, y0 + top * h);
        // A long description on a narrow row would run over the bar or out of the row: it gets a
        // smaller type instead, rewrapped in the same room.
        ScreenLayout::fitHeight(row.details, room, y0 + top * h - detailsBottom);
    }
    _rows.push_back(row);
    ++_rowCount;
}

void EventCollectorOverlay::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // Closing may hand the screen's last reference to the presenter's hide animation; keep it
    // alive until this handler is done.
    eng::RefPtr<EventCollectorOverlay> keep(this);
    if (_rateRow && _rateRow->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
        const std::string url = vnd::Links::getStorePageURL();
        if (url.empty())
            ENG_WARN("cosmic events: no store address is configured");
        else
            vnd::Links::openURL(url);
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        keys::kAppRated.set(true);
        settings->flush();
        OverlayManager::getInstance()->closeOverlay(this);
        EventCollector::getInstance()->addPoints(kRateReward);
        EventCollector::getInstance()->save();
    }
    OverlayView::onTouchEnded(touch, event);
}

// Ignores the event with value 0 from the overlay tagged 22. Everything else, a null overlay
// included, sends "setBlur" and then pops the last overlay.
void EventCollectorOverlay::overlayViewEvent(OverlayView* overlay, std::string, int value, void*) {
    if (overlay && overlay->getTag() == 22 && value == 0) return;
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("setBlur");
    OverlayManager::getInstance()->popBack();
}
