#include "Classes/Data/EventCollector.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Singletons.h"

#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <cctype>
#include <climits>

// Index checks stay on in every build type: a bad index is a programming error, never a read
// past the table.
#undef NDEBUG
#include <cassert>

EventCollector* EventCollector::_instance = nullptr;

EventCollector* EventCollector::getInstance() {
    return eng::Singletons::get(_instance);
}

void EventCollector::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

void EventCollector::init() {
    _eventPoints = 0;
    _eventList = {
        {"Big Bang", "Start with +50 points", 2, 300},
        {"Inflation", "+5% points for planet combination", 2, 1000},
        {"Dark Age", "Start with +200 points", 3, 2000},
        {"Star formation", "+7% points for planet combination", 3, 4000},
        {"Galaxy formation", "Start with +1 life", 4, 10000},
        {"Planet formation", "+10% point for planet combination", 3, 20000},
        {"Life", "Start with full lifes", 3, 30000},
        {"Consciousness", "+15% points for planet combination", 4, 40000},
        {"Singularity", "+1 life, +5% for planet combination", 4, 50000},
        {"Dystopia", "+20% points for planet combination", 3, 70000},
        {"Big Freeze", "+10 for planet combination, 1x Revival", 4, 80000},
        {"Big Crunch", "Full life,+20% for planet combination, 1x Revival", 3, 90000},
    };

    // The game only ever stores a balance below the next price; a negative number can only come
    // from a damaged store and would read as a vast balance.
    int balance = keys::kEventPointBalance.get();
    _eventPoints = balance > 0 ? (uint32_t)balance : 0;
    int current = keys::kEventCurrentId.get();
    _currentEvent = EventTracker{};
    _currentEvent.eventId = current >= 0 && current < (int)_eventList.size() ? current : 0;

    _activeEvents.clear();
    std::vector<int> numbers = stringToArray(keys::kEventActiveEvents.get());
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        // An id outside the list cannot be shown or applied; it is dropped like a negative count.
        if (numbers[i + 1] < 0 || numbers[i] < 0 || numbers[i] >= (int)_eventList.size()) continue;
        _activeEvents.push_back(EventTracker{numbers[i], numbers[i + 1]});
    }
    _endingEvents.clear();
    _startedEvents.clear();
}

void EventCollector::addPoints(unsigned int points) {
    // Saturates rather than wrapping round to a small balance.
    _eventPoints = points > UINT32_MAX - _eventPoints ? UINT32_MAX : _eventPoints + points;
    if (isCurrentEventActivationable()) activateCurrentEvent();
    save();
}

bool EventCollector::isCurrentEventActivationable() {
    if (_eventList.empty()) return false;
    return _eventPoints >= (uint32_t)_eventList[_currentEvent.eventId].cost;
}

void EventCollector::activateOnce() {
    int c = _currentEvent.eventId;
    int next = c + 1 < (int)_eventList.size() ? c + 1 : 0;
    _eventPoints -= (uint32_t)_eventList[c].cost;
    _activeEvents.push_back(EventTracker{c, _eventList[c].duration});
    _startedEvents.push_back(c);
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("cosmicEventStarted");
    _currentEvent.eventId = next;
}

void EventCollector::activateCurrentEvent() {
    // Callers outside addPoints may ask with a short balance; buying anyway would wrap the unsigned
    // balance round to a vast number of points.
    if (!isCurrentEventActivationable()) return;
    // A loop rather than one nested call per purchase, so that any balance is safe.
    do {
        activateOnce();
    } while (isCurrentEventActivationable());
    save();
}

float EventCollector::getPercentageOfCurrentEvent() {
    if (_eventList.empty()) return 0.f;
    if (isCurrentEventActivationable()) return 1.f;
    return (float)_eventPoints / (float)_eventList[_currentEvent.eventId].cost;
}

bool EventCollector::isEventActive(int id) {
    return std::any_of(_activeEvents.begin(), _activeEvents.end(),
                       [id](const EventTracker& t) { return t.eventId == id; });
}

// clang-format off
EventCollector::SEvent EventCollector::getEventInfoForIndex(unsigned int index) {
    assert(index<_eventList.size());
    return _eventList[index];
}
// clang-format on

EventCollector::SEvent EventCollector::getEventInfoAfterIndex(int /*index*/) {
    unsigned int next = (unsigned int)_currentEvent.eventId + 1;
    if (next >= _eventList.size()) next = 0;
    return getEventInfoForIndex(next);
}

EventCollector::EventTracker EventCollector::getCurrentEventTracker() {
    return _currentEvent;
}

void EventCollector::decreamentActiveEventsByOneStart() {
    for (int id : _endingEvents)
        _activeEvents.erase(std::remove_if(_activeEvents.begin(), _activeEvents.end(),
                                           [id](const EventTracker& t) { return t.eventId == id; }),
                            _activeEvents.end());
    _endingEvents.clear();
    for (EventTracker& t : _activeEvents) {
        t.gamesLeft -= 1;
        if (t.gamesLeft <= 1) _endingEvents.push_back(t.eventId);
    }
    save();
}

void EventCollector::save() {
    // Before init nothing was loaded, and writing now would wipe the player's saved cycle.
    if (_eventList.empty()) return;
    std::string active;
    for (const EventTracker& t : _activeEvents)
        active += std::to_string(t.eventId) + "," + std::to_string(t.gamesLeft) + ",";
    auto* settings = eng::UserDefault::getInstance();
    keys::kEventPointBalance.set((int)_eventPoints);
    keys::kEventCurrentId.set(_currentEvent.eventId);
    keys::kEventActiveEvents.set(active);
    settings->flush();
}

std::vector<int> EventCollector::stringToArray(const std::string& text) {
    std::vector<int> numbers;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && std::isspace((unsigned char)text[i]))
            ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        if (i >= n || !std::isdigit((unsigned char)text[i])) break;
        long long value = 0;
        bool overflow = false;
        for (; i < n && std::isdigit((unsigned char)text[i]); ++i) {
            value = value * 10 + (text[i] - '0');
            if (value > (long long)INT_MAX + 1) overflow = true, value = (long long)INT_MAX + 1;
        }
        if (negative) value = -value;
        // A number that does not fit an int ends the reading, like any other unreadable text.
        if (overflow || value > INT_MAX || value < INT_MIN) break;
        numbers.push_back((int)value);
        if (i < n && text[i] == ',') ++i;
    }
    return numbers;
}
