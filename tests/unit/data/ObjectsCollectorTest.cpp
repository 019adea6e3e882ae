/*
 * These tests check the object table and the weighted random draw made from it. For a phase, each
 * object's weight becomes a number of tickets, and one lrand48 value modulo the total picks a
 * ticket in table order. The expected pick is worked out separately from plain ticket counts and
 * the same random sequence. That sequence is global state, so each comparison reseeds it before
 * drawing.
 */
#include "tests/unit/data/DataTestSupport.h"

#include <cstdlib>
#include <iterator>
#include <map>

namespace {

class ObjectsCollectorTest : public DataTest {
protected:
    ObjectsCollector* start() {
        auto* oc = ObjectsCollector::getInstance();
        oc->init();
        return oc;
    }
    // The object a draw must give for the next lrand48 value, from a list of ticket counts.
    static int pickFromTickets(const std::vector<int>& tickets, long r) {
        long total = 0;
        for (int t : tickets)
            total += t;
        // With tickets {0, 3, 40, ...} adding up to 226, r = 230 gives position 4. Object 0 has no
        // tickets, object 1 uses up 3, and the remaining 1 falls within object 2's 40. The total
        // must be above zero, since it is the divisor.
        unsigned long pos = (unsigned long)r % (unsigned long)total;
        for (size_t i = 0; i < tickets.size(); ++i) {
            if (pos < (unsigned long)tickets[i]) return (int)i;
            pos -= (unsigned long)tickets[i];
        }
        return -1;
    }
};

TEST_F(ObjectsCollectorTest, TableAndFoundFlags) {
    // Found flags are read from one key per object during init, so the flag has to be stored
    // first.
    settings()->setBoolForKey("object_unlocked_3", true);
    settings()->flush();
    auto* oc = start();
    ASSERT_EQ(oc->getAmountOfObject(), 9);
    const char* names[] = {"Apollo 11 Lunar Module",
                           "Space Shuttle",
                           "Rosetta",
                           "Opportunity",
                           "Sputnik 1",
                           "ISS",
                           "Voyager 1",
                           "Golden Record",
                           "Mir"};
    const int points[] = {30, 50, 60, 100, 150, 100, 150, 200, 150};
    for (unsigned i = 0; i < 9; ++i) {
        auto* o = oc->getObjectForIndex(i);
        EXPECT_EQ(o->name, names[i]);
        EXPECT_EQ(o->points, points[i]);
        EXPECT_EQ(o->id, (int)i);
        EXPECT_EQ(o->unlocked, i == 3) << i;
    }
    EXPECT_EQ(oc->getObjectForIndex(7)->image, "assets/unlockables/o_goldenrecord.png");
    EXPECT_EQ(oc->getObjectForIndex(8)->probabilityFactors.size(), 14u);
}

struct ObjectRow {
    const char* image;
    float increment;
    std::vector<int> factors;
};

// Pictures, increments and every listed weight, object by object.
TEST_F(ObjectsCollectorTest, PicturesAndWeightListsOfEveryObject) {
    const ObjectRow expected[] = {
        {"assets/unlockables/o_apollo11.png", 2, {10, 10, 80, 70, 40, 30, 30, 20, 10, 0}},
        {"assets/unlockables/o_spaceshuttle.png", 1, {10, 10, 80, 70, 40, 30, 30, 20, 10, 3, 3, 3}},
        {"assets/unlockables/o_rosetta.png", 2, {2, 2, 10, 13, 48, 63, 65, 70, 40, 40, 20}},
        {"assets/unlockables/o_opportunity.png", 3, {0, 0, 0, 0, 0, 10, 30, 40, 60, 40, 30}},
        {"assets/unlockables/o_sputnik.png", 5, {0, 0, 0, 0, 0, 0, 0, 2, 5, 20, 30, 20, 25}},
        {"assets/unlockables/o_iss.png", 3, {0, 0, 0, 0, 0, 2, 10, 20, 70, 80, 60, 30, 30}},
        {"assets/unlockables/o_voyager.png", 5, {0, 0, 0, 0, 0, 0, 0, 2, 10, 20, 40, 50, 60}},
        {"assets/unlockables/o_goldenrecord.png", 6, {0, 0, 0, 0, 0, 0, 0, 1, 10, 15, 20, 30, 40, 50, 40}},
        {"assets/unlockables/o_mir.png", 5, {0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 12, 20, 24, 25}},
    };
    auto* oc = start();
    ASSERT_EQ(oc->getAmountOfObject(), (int)std::size(expected));
    for (unsigned i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        auto* o = oc->getObjectForIndex(i);
        EXPECT_EQ(o->image, expected[i].image);
        EXPECT_FLOAT_EQ(o->factorIncrement, expected[i].increment);
        EXPECT_EQ(o->probabilityFactors, expected[i].factors);
    }
}

struct WeightCase {
    unsigned object;
    int phase;
    float weight;
};

TEST_F(ObjectsCollectorTest, WeightsRepeatAndGrowPastTheEndOfTheList) {
    auto* oc = start();
    // Past the end of its list an object's weight is the last entry plus (phase - list length)
    // times the increment. Object 0 has 10 entries ending in 0 and an increment of 2, so phase 10
    // repeats 0, phase 11 gives 2 and phase 12 gives 4. Object 8 at phase 100 gives 25 + (100 -
    // 14) * 5 = 455. A negative phase has weight 0.
    const WeightCase cases[] = {
        {0, 0, 10}, {0, 2, 80}, {0, 9, 0}, {0, 10, 0},  {0, 11, 2},  {0, 12, 4}, {1, 11, 3},
        {1, 12, 3}, {1, 13, 4}, {3, 0, 0}, {7, 14, 40}, {7, 16, 46}, {0, -1, 0}, {8, 100, 25 + 86 * 5},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(oc->getObjectForIndex(c.object)->getProbailityFactorForPhase(c.phase), c.weight)
            << "object " << c.object << " phase " << c.phase;
}

// Each draw lands on the ticket r mod total of the ticket list laid out object by object.
TEST_F(ObjectsCollectorTest, DrawTakesTheTicketOfTheNextRandomNumber) {
    auto* oc = start();
    // Phase 20 lies past every list, so its row comes from the growth rule: object 4 has 13
    // entries ending in 25 and grows by 5, giving 25 + 7 * 5 = 60.
    const std::map<int, std::vector<int>> ticketsByPhase = {
        {0, {10, 10, 2, 0, 0, 0, 0, 0, 0}},
        {2, {80, 80, 10, 0, 0, 0, 0, 0, 0}},
        {9, {0, 3, 40, 40, 20, 80, 20, 15, 8}},
        {20, {20, 11, 38, 57, 60, 51, 95, 70, 55}},
    };
    for (const auto& [phase, tickets] : ticketsByPhase) {
        srand48(77 + phase);
        std::vector<long> sequence;
        for (int i = 0; i < 500; ++i)
            sequence.push_back(lrand48());
        // The same seed replays the numbers just recorded. A draw has to consume exactly one of
        // them, or all later picks in the loop would be shifted.
        srand48(77 + phase);
        for (long r : sequence)
            ASSERT_EQ(oc->getRandomObjectForPhase(phase)->id, pickFromTickets(tickets, r))
                << "phase " << phase;
    }
}

TEST_F(ObjectsCollectorTest, FrequenciesFollowTheTicketCounts) {
    auto* oc = start();
    srand48(12345);
    // Phase 9 has 226 tickets in total, so 226000 draws make the expected count 1000 per ticket.
    const int draws = 226000;
    std::vector<int> counts(9, 0);
    for (int i = 0; i < draws; ++i)
        ++counts[oc->getRandomObjectForPhase(9)->id];
    const int tickets[] = {0, 3, 40, 40, 20, 80, 20, 15, 8};
    for (int i = 0; i < 9; ++i) {
        double expected = draws * tickets[i] / 226.0;
        // The allowance is about five standard deviations. For object 2 that is 40000 plus or
        // minus 1001; the extra 1 keeps the bound above zero for object 0, which has no tickets.
        // The fixed seed makes the result repeatable.
        EXPECT_NEAR(counts[i], expected, 5 * std::sqrt(expected) + 1) << "object " << i;
    }
}

TEST_F(ObjectsCollectorTest, NoObjectGetsMoreThanAThousandTickets) {
    auto* oc = start();
    // All weights are cleared first so that only the objects set below hold tickets.
    for (auto& o : oc->_objectList) {
        o.probabilityFactors = {0};
        o.factorIncrement = 0;
    }
    oc->_objectList[2].probabilityFactors = {250000};
    oc->_objectList[5].probabilityFactors = {1000};
    oc->_objectList[7].probabilityFactors = {999};
    // At phase 0 object 8 still uses its list entry of 0. At phase 3 its weight is (3 - 1) * 1e30,
    // far more than an int can hold, and must also end up as 1000 tickets.
    oc->_objectList[8].factorIncrement = 1e30f;
    oc->_objectList[8].probabilityFactors = {0};
    srand48(9);
    std::vector<long> sequence;
    for (int i = 0; i < 300; ++i)
        sequence.push_back(lrand48());
    srand48(9);
    for (long r : sequence)
        ASSERT_EQ(oc->getRandomObjectForPhase(0)->id,
                  pickFromTickets({0, 0, 1000, 0, 0, 1000, 0, 999, 0}, r));
    // Far past its list a huge increment is capped as well.
    srand48(9);
    for (long r : sequence)
        ASSERT_EQ(oc->getRandomObjectForPhase(3)->id,
                  pickFromTickets({0, 0, 1000, 0, 0, 1000, 0, 999, 1000}, r));
}

TEST_F(ObjectsCollectorTest, PhaseWithoutTicketsGivesTheFirstObjectAndDrawsNothing) {
    auto* oc = start();
    srand48(5);
    long first = lrand48();
    srand48(5);
    // A negative phase gives every object weight 0, so there is no total to divide by and the draw
    // falls back to object 0.
    EXPECT_EQ(oc->getRandomObjectForPhase(-1), oc->getObjectForIndex(0));
    // After reseeding, the next number is still the first of the sequence, which proves that the
    // fallback took none.
    EXPECT_EQ(lrand48(), first);
}

TEST_F(ObjectsCollectorTest, IndexOutsideTheListStopsTheProgram) {
    auto* oc = start();
    EXPECT_DEATH(oc->getObjectForIndex(9), "index<_objectList.size\\(\\)");
}

} // namespace
