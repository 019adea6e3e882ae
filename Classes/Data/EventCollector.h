#pragma once
// The cosmic events: twelve rewards bought in a fixed, repeating order with event points (one per
// score point). A bought event stays active for a number of games. Balance, next event and the
// active events persist in the settings store.
#include "engine/base/Singletons.h"
#include <cstdint>
#include <string>
#include <vector>

class EventCollector {
public:
    struct SEvent {
        std::string name;
        std::string description;
        int duration = 0; // games
        int cost = 0;     // event points
    };

    struct EventTracker {
        int eventId = 0;
        int gamesLeft = 0;
    };

    static EventCollector* getInstance();
    // Forgets the singleton so that the next getInstance loads it afresh; for tests.
    static void destroyInstance();

    // Builds the event list and loads the saved state.
    void init();

    // Adds to the balance, buys every event the balance pays for, saves.
    void addPoints(unsigned int points);
    bool isCurrentEventActivationable();
    // Buys the current event (and the following ones while the balance covers them), sending
    // "cosmicEventStarted" once per event bought, then saves. Does nothing while the balance is
    // below the current price.
    void activateCurrentEvent();
    // 0 … 1: how much of the current event's price the balance covers.
    float getPercentageOfCurrentEvent();
    bool isEventActive(int id);
    // Stops the program for an index outside the list.
    SEvent getEventInfoForIndex(unsigned int index);
    // The event after the current one (wrapping to the first); the argument is not used.
    SEvent getEventInfoAfterIndex(int index);
    EventTracker getCurrentEventTracker();
    // Called at each round start for play, after the start bonuses: drops the events whose last
    // game has started and counts one game off the others; saves.
    void decreamentActiveEventsByOneStart();
    void save();

    // Integers separated by single commas ("3,2,5,1,"); reading stops at the first text that is
    // not a number.
    static std::vector<int> stringToArray(const std::string& text);

    std::vector<SEvent> _eventList;
    std::vector<int> _endingEvents;
    uint32_t _eventPoints = 0;
    EventTracker _currentEvent;
    std::vector<EventTracker> _activeEvents;
    // Ids bought since the scene last announced them; the scene clears it.
    std::vector<int> _startedEvents;

private:
    EventCollector() = default;
    friend class eng::Singletons;
    void activateOnce();
    static EventCollector* _instance;
};
