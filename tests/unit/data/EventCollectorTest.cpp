/*
 * These tests drive the event cycle from stored settings through init, point gains and round
 * starts, and compare both the collector's memory and the text it writes back. A gain goes through
 * addPoints, which buys the current event while the balance covers its price, puts its id in
 * _startedEvents, announces it and moves on to the next id. Round starts then age the bought
 * trackers until they are removed. The collector is a singleton, so settings meant for a test must
 * be written before start() calls init.
 */
#include "tests/unit/data/DataTestSupport.h"

#include "engine/event/EventDispatcher.h"

#include <climits>
#include <iterator>

namespace {

using Tracker = EventCollector::EventTracker;

// The fixture reads the collector's lists directly, so renaming or reshaping _startedEvents,
// _activeEvents or the tracker fields breaks these tests.
class EventCollectorTest : public DataTest {
protected:
    EventCollector* start() {
        auto* ec = EventCollector::getInstance();
        ec->init();
        return ec;
    }
    // Records, at each announcement, what the scene would find and then clears it.
    void listenLikeTheScene() {
        // The event itself carries no id that is used here; the ids travel through the shared
        // _startedEvents list. Copying and then clearing it gives one inner vector per
        // announcement. Without the clear, three purchases in a row would be recorded as {0},
        // {0,1}, {0,1,2} and not as {0}, {1}, {2}.
        eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "cosmicEventStarted", [this](eng::EventCustom*) {
                announced.push_back(EventCollector::getInstance()->_startedEvents);
                EventCollector::getInstance()->_startedEvents.clear();
            });
    }
    // Trackers are flattened to (event id, games left) pairs in list order, so comparisons also
    // check the order in which events were bought.
    static std::vector<std::pair<int, int>> active(EventCollector* ec) {
        std::vector<std::pair<int, int>> out;
        for (const Tracker& t : ec->_activeEvents)
            out.emplace_back(t.eventId, t.gamesLeft);
        return out;
    }
    std::vector<std::vector<int>> announced;
};

TEST_F(EventCollectorTest, FreshInstallStartsTheCycle) {
    auto* ec = start();
    EXPECT_EQ(ec->_eventPoints, 0u);
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 0);
    EXPECT_EQ(ec->getCurrentEventTracker().gamesLeft, 0);
    EXPECT_FLOAT_EQ(ec->getPercentageOfCurrentEvent(), 0.f);
    EXPECT_TRUE(ec->_activeEvents.empty());
    ASSERT_EQ(ec->_eventList.size(), 12u);
    EXPECT_EQ(ec->getEventInfoForIndex(0).name, "Big Bang");
    EXPECT_EQ(ec->getEventInfoForIndex(11).description, "Full life,+20% for planet combination, 1x Revival");
    EXPECT_EQ(ec->getEventInfoForIndex(11).cost, 90000);
    EXPECT_EQ(ec->getEventInfoForIndex(4).duration, 4);
}

// The texts are shown to the player as they stand; prices and durations drive the whole cycle.
TEST_F(EventCollectorTest, EventListHoldsTheTwelveEventsInBuyingOrder) {
    const EventCollector::SEvent expected[] = {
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
    auto* ec = start();
    // This has to be an ASSERT: with a shorter list the loop below would ask for an index outside
    // it, and that ends the whole program.
    ASSERT_EQ(ec->_eventList.size(), std::size(expected));
    for (unsigned i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const EventCollector::SEvent e = ec->getEventInfoForIndex(i);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.description, expected[i].description);
        EXPECT_EQ(e.duration, expected[i].duration);
        EXPECT_EQ(e.cost, expected[i].cost);
    }
}

TEST_F(EventCollectorTest, BalanceCoveringThePriceBuysTheEvent) {
    listenLikeTheScene();
    auto* ec = start();
    // 250 is below the first price of 300, so the gain is only kept and shows up as progress of
    // 250/300.
    ec->addPoints(250);
    EXPECT_TRUE(announced.empty());
    EXPECT_FLOAT_EQ(ec->getPercentageOfCurrentEvent(), 250.f / 300.f);
    ec->addPoints(100);
    EXPECT_EQ(announced, (std::vector<std::vector<int>>{{0}}));
    // 250 + 100 = 350 covers 300, and the remaining 50 stays as progress towards event 1. That one
    // costs 1000, so buying stops after a single event.
    EXPECT_EQ(ec->_eventPoints, 50u);
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 1);
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(ec->isEventActive(0));
    EXPECT_FALSE(ec->isEventActive(1));
    EXPECT_EQ(settings()->getIntegerForKey("event_point_blance"), 50);
    EXPECT_EQ(settings()->getIntegerForKey("event_current_id"), 1);
    // Active events are stored as a flat run of id and games-left numbers, each followed by a
    // comma, so the pair (0, 2) becomes "0,2,".
    EXPECT_EQ(settings()->getStringForKey("event_active_events"), "0,2,");
}

TEST_F(EventCollectorTest, OneLargeGainBuysSeveralEventsEachAnnouncedOnItsOwn) {
    listenLikeTheScene();
    auto* ec = start();
    // 3300 is exactly 300 + 1000 + 2000. The third purchase happens with a balance equal to its
    // price, which shows that equality is enough, and it leaves 0.
    ec->addPoints(3300);
    EXPECT_EQ(announced, (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(ec->_eventPoints, 0u);
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 3);
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 3}}));
    EXPECT_EQ(settings()->getStringForKey("event_active_events"), "0,2,1,2,2,3,");
}

TEST_F(EventCollectorTest, ActivatingWithAShortBalanceBuysNothing) {
    listenLikeTheScene();
    auto* ec = start();
    ec->addPoints(250);
    // Calling the activation directly goes round the loop in addPoints, so the method has to check
    // the balance itself. With 250 against a price of 300 it must change neither memory nor the
    // stored balance.
    ec->activateCurrentEvent();
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(ec->_eventPoints, 250u);
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 0);
    EXPECT_TRUE(ec->_activeEvents.empty());
    EXPECT_EQ(settings()->getIntegerForKey("event_point_blance"), 250);
}

TEST_F(EventCollectorTest, WithoutAListenerTheStartedIdsCollectInOrder) {
    auto* ec = start();
    ec->addPoints(3300);
    // Nobody empties the list here, so ids pile up in buying order until a listener takes them.
    EXPECT_EQ(ec->_startedEvents, (std::vector<int>{0, 1, 2}));
}

TEST_F(EventCollectorTest, LastEventWrapsToTheFirst) {
    settings()->setIntegerForKey("event_current_id", 11);
    settings()->flush();
    listenLikeTheScene();
    auto* ec = start();
    // The arguments 5 and -3 give the same answer because the result follows the stored current
    // event, 11, whose successor wraps to 0. An out-of-range argument therefore does not trip the
    // index check.
    EXPECT_EQ(ec->getEventInfoAfterIndex(5).name, "Big Bang");
    EXPECT_EQ(ec->getEventInfoAfterIndex(-3).name, "Big Bang");
    // 90000 is the exact price of event 11. The balance falls to 0, so the wrap to event 0 is not
    // followed by another purchase.
    ec->addPoints(90000);
    EXPECT_EQ(announced, (std::vector<std::vector<int>>{{11}}));
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 0);
    EXPECT_EQ(ec->getEventInfoAfterIndex(0).name, "Inflation");
    EXPECT_TRUE(ec->isEventActive(11));
}

TEST_F(EventCollectorTest, HugeGainBuysWholeCyclesWithoutRunningAway) {
    auto* ec = start();
    // The value is above INT_MAX but fits an unsigned int. One full cycle costs 397300, so the
    // gain pays for 10067 cycles and then events 0 to 10 once more, leaving 73600, which is short
    // of the 90000 for event 11.
    const unsigned int gain = 4000000000u;
    ec->addPoints(gain);
    // A 64-bit sum keeps an overspend visible; in 32 bits it could wrap round and still match the
    // gain.
    unsigned long long spent = 0;
    for (const Tracker& t : ec->_activeEvents)
        spent += (unsigned)ec->_eventList[t.eventId].cost;
    EXPECT_EQ(spent + ec->_eventPoints, gain);
    EXPECT_FALSE(ec->isCurrentEventActivationable());
    // Further points saturate instead of wrapping round.
    for (auto& e : ec->_eventList)
        e.cost = INT_MAX;
    // Trackers from the first part are dropped so that the size below counts only the new
    // purchases.
    ec->_activeEvents.clear();
    ec->_eventPoints = UINT32_MAX - 5;
    // A plain unsigned addition would wrap to 94 and buy nothing. Held at UINT32_MAX, 4294967295,
    // the balance pays twice for 2147483647 and leaves 1.
    ec->addPoints(100);
    EXPECT_EQ(ec->_activeEvents.size(), 2u);
    EXPECT_EQ(ec->_eventPoints, UINT32_MAX - 2u * (unsigned)INT_MAX);
}

// An event of duration 2 bought during round R: active for the rest of R and all of R+1, with
// its start bonus at the starts of R+1 and R+2, gone after the start of R+2.
TEST_F(EventCollectorTest, EventsAgeAtEachRoundStart) {
    auto* ec = start();
    ec->addPoints(300);
    ASSERT_TRUE(ec->isEventActive(0));

    EXPECT_TRUE(ec->isEventActive(0)); // start bonus of R+1
    ec->decreamentActiveEventsByOneStart();
    EXPECT_TRUE(ec->isEventActive(0)); // during R+1
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 1}}));
    // When the count reaches 1 the id is noted as ending, while the tracker stays in the list.
    // Removal waits for the next round start, which is why the event is still active in between.
    EXPECT_EQ(ec->_endingEvents, (std::vector<int>{0}));

    EXPECT_TRUE(ec->isEventActive(0)); // start bonus of R+2
    ec->decreamentActiveEventsByOneStart();
    EXPECT_FALSE(ec->isEventActive(0));
    EXPECT_EQ(settings()->getStringForKey("event_active_events"), "");
}

TEST_F(EventCollectorTest, RelaunchWhileEndingLengthensTheEventByOneRound) {
    auto* ec = start();
    ec->addPoints(300);
    ec->decreamentActiveEventsByOneStart(); // (0, 1), marked as ending in memory only
    // The ending mark is never written to the settings, so only the pair (0, 1) comes back. The
    // collector has to be fetched again afterwards, since its state is rebuilt by init.
    relaunch();

    ec = start();
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(ec->_endingEvents.empty());
    ec->decreamentActiveEventsByOneStart();
    EXPECT_TRUE(ec->isEventActive(0));
    // A tracker with 0 games left still counts as active: activity depends on the tracker being in
    // the list, not on its count. This round start only marks the id again, and the following one
    // removes it.
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 0}}));
    ec->decreamentActiveEventsByOneStart();
    EXPECT_FALSE(ec->isEventActive(0));
}

TEST_F(EventCollectorTest, EndingIdRemovesEveryTrackerOfThatEvent) {
    // Event 0 is stored twice, with 2 and 5 games left. Trackers are not merged on loading, so
    // both age on their own.
    settings()->setStringForKey("event_active_events", "0,2,0,5,3,4,");
    settings()->flush();
    auto* ec = start();
    ec->decreamentActiveEventsByOneStart();
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {3, 3}}));
    ec->decreamentActiveEventsByOneStart();
    // The first tracker of event 0 reached 1 and marked the id. Removal goes by id, so the second
    // one disappears too although it still had 4 games left, while event 3 just drops from 3 to 2.
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(settings()->getStringForKey("event_active_events"), "3,2,");
}

// One stored state and what init must make of it. The name becomes part of the test name, so it
// has to be unique and made of letters, digits or underscores.
struct StoredState {
    const char* name;
    int currentId;
    const char* activeText;
    int balance;
    int expectedCurrent;
    std::vector<std::pair<int, int>> expectedActive;
    unsigned expectedBalance;
};

// WithParamInterface only adds the parameter. TestWithParam would bring in a second testing::Test
// base beside the one already inherited from the fixture.
class EventLoadTest : public EventCollectorTest, public ::testing::WithParamInterface<StoredState> {};

TEST_P(EventLoadTest, StoredStateLoadsAndBadPartsDegrade) {
    const StoredState& s = GetParam();
    settings()->setIntegerForKey("event_current_id", s.currentId);
    settings()->setStringForKey("event_active_events", s.activeText);
    settings()->setIntegerForKey("event_point_blance", s.balance);
    settings()->flush();
    auto* ec = start();
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, s.expectedCurrent);
    EXPECT_EQ(active(ec), s.expectedActive);
    EXPECT_EQ(ec->_eventPoints, s.expectedBalance);
}

// Numbers are paired before they are checked, so dropping "12,3" and "-1,2" leaves "7,1" correctly
// aligned. Unreadable text is harsher: reading ends at the x, and the valid pair 3,4 after it is
// lost. Valid ids run from 0 to 11, so a current id of 12 or -1 falls back to 0, and a balance of
// -5 becomes 0 and not a huge unsigned number.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventLoadTest,
    ::testing::Values(StoredState{"Pairs", 4, "3,2,5,1,", 120, 4, {{3, 2}, {5, 1}}, 120},
                      StoredState{"UnpairedNumberIgnored", 0, "4,3,9", 0, 0, {{4, 3}}, 0},
                      StoredState{"NegativeGamesLeftDropped", 0, "2,-1,5,2,", 0, 0, {{5, 2}}, 0},
                      StoredState{"UnknownEventIdDropped", 0, "12,3,-1,2,7,1,", 0, 0, {{7, 1}}, 0},
                      StoredState{"GarbageStopsReading", 0, "1,2,x,3,4,", 0, 0, {{1, 2}}, 0},
                      StoredState{"CurrentIdAboveTheList", 12, "", 0, 0, {}, 0},
                      StoredState{"CurrentIdNegative", -1, "", 0, 0, {}, 0},
                      StoredState{"NegativeBalance", 0, "", -5, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventCollectorTest, StateSurvivesAReopenOfTheStore) {
    auto* ec = start();
    ec->addPoints(1200); // Big Bang bought, 900 left, Inflation next
    ec->decreamentActiveEventsByOneStart();
    relaunch();
    ec = start();
    EXPECT_EQ(ec->_eventPoints, 900u);
    EXPECT_EQ(ec->getCurrentEventTracker().eventId, 1);
    EXPECT_EQ(active(ec), (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(EventCollectorTest, NothingIsWrittenBeforeInit) {
    settings()->setStringForKey("event_active_events", "3,2,");
    settings()->setIntegerForKey("event_current_id", 4);
    settings()->flush();
    auto* ec = EventCollector::getInstance();
    // Before init the collector has not loaded the stored state. If these calls saved, they would
    // replace the player's events and current id with empty values.
    ec->addPoints(50);
    ec->decreamentActiveEventsByOneStart();
    EXPECT_EQ(settings()->getStringForKey("event_active_events"), "3,2,");
    EXPECT_EQ(settings()->getIntegerForKey("event_current_id"), 4);
}

struct ParseCase {
    const char* text;
    std::vector<int> numbers;
};

// The parser is static and needs neither settings nor a collector, so no DataTest set-up is used.
class StringToArrayTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringToArrayTest, ReadsCommaSeparatedIntegers) {
    EXPECT_EQ(EventCollector::stringToArray(GetParam().text), GetParam().numbers) << GetParam().text;
}

// Parsing keeps what it has read and stops at the first thing that is not a number followed by a
// comma. "1,,2" therefore gives only 1, and "12ab" still gives 12. A number outside the int range
// also ends the reading and is not clamped: "5,2147483648,6" yields just 5.
INSTANTIATE_TEST_SUITE_P(Texts, StringToArrayTest,
                         ::testing::Values(ParseCase{"", {}}, ParseCase{"0,2,5,1,", {0, 2, 5, 1}},
                                           ParseCase{"3,2,5,1", {3, 2, 5, 1}},
                                           ParseCase{" 7, -3,+4", {7, -3, 4}}, ParseCase{"1,,2", {1}},
                                           ParseCase{"1;2", {1}}, ParseCase{"abc", {}}, ParseCase{"-", {}},
                                           ParseCase{"12ab", {12}},
                                           ParseCase{"-2147483648,2147483647,", {INT_MIN, INT_MAX}},
                                           ParseCase{"5,2147483648,6", {5}}));

TEST_F(EventCollectorTest, IndexOutsideTheListStopsTheProgram) {
    auto* ec = start();
    // The statement runs in a child process, so the abort does not end the test run. The text is a
    // regular expression matched against the error output, hence the escaped brackets; 12 is the
    // first index past the last event.
    EXPECT_DEATH(ec->getEventInfoForIndex(12), "index<_eventList.size\\(\\)");
}

} // namespace
