/*
 * Checks how pattern codes become items circling the outline, where the hand appears, and how the
 * turn end picks phase, lives, step time and the next pattern. Tests of random choices work out
 * the expected result from lrand48, set the same seed again and then call the board, so they
 * depend on the number and order of its draws. Tests of the turn end set a score, call endTurnNow
 * and read the board; some first load their own phases into the Phases singleton.
 */
#include "tests/unit/board/BoardFixture.h"
#include "Classes/Game/Phases.h"
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace board_test;
using eng::Vec2;

namespace {

class SpawnTest : public BoardTest {
protected:
    // Goes through the real parser, so codes are written as in the phase data: pairs of offset and
    // item code, separated by spaces.
    static Phases::Pattern pattern(const std::string& code) {
        Phases::Pattern p;
        Phases::parsePatternCode(code, p);
        return p;
    }
    int indexOf(const GameItem* item) const {
        for (size_t i = 0; i < board->flyingItems.size(); ++i)
            if (board->flyingItems[i] == item) return static_cast<int>(i);
        return -1;
    }
};

} // namespace

TEST_F(SpawnTest, PatternItemsOrbitFromARandomStartWithTheirCodes) {
    // c1 and c2 name colour slots, not colours, while r is a planet with a random colour.
    board->spawnItems(pattern("0:c1 1:a 2:b 3:g 4:s 5:r 9:c2"));
    ASSERT_EQ(board->flyingItems.size(), 7u);
    const int start = board->flyingItems[0]->orbitIndex;
    const int offsets[] = {0, 1, 2, 3, 4, 5, 9};
    const int types[] = {ItemType::Planet,        ItemType::Asteroid,  ItemType::BlackHole,
                         ItemType::GammaRayBurst, ItemType::Supernova, ItemType::Planet,
                         ItemType::Planet};
    for (size_t i = 0; i < 7; ++i) {
        GameItem* item = board->flyingItems[i];
        // Offsets count from the random start and wrap after 96 places: with a start of 93, offset
        // 4 lands on 97 % 96 = 1.
        EXPECT_EQ(item->orbitIndex, (start + offsets[i]) % 96);
        EXPECT_EQ(item->gridPos, board->outline[static_cast<size_t>(item->orbitIndex)]);
        EXPECT_EQ(item->state, ItemState::Orbiting);
        EXPECT_EQ(item->type, types[i]);
        EXPECT_EQ(item->getTag(), 55);
        // Orbiting items are not listed in the grid, even though they have a grid position.
        EXPECT_EQ(board->getItemForGridPos(item->gridPos), nullptr);
    }
    EXPECT_EQ(board->flyingItems[1]->colorID, 0); // specials and asteroids keep colour 0
}

TEST_F(SpawnTest, ColourSlotsAreAFreshPermutationPerCall) {
    std::set<int> firstSlotColours;
    for (int call = 0; call < 30; ++call) {
        board->clear();
        board->spawnItems(pattern("0:c1 1:c1 2:c2 3:c3 4:c4"));
        const auto& items = board->flyingItems;
        ASSERT_EQ(items.size(), 5u);
        // Both items use slot c1, so they share whatever colour the slot was given in this call.
        EXPECT_EQ(items[0]->colorID, items[1]->colorID);
        std::set<int> slots = {items[1]->colorID, items[2]->colorID, items[3]->colorID, items[4]->colorID};
        EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
        firstSlotColours.insert(items[0]->colorID);
    }
    // With fair draws, 30 calls leave out one of the four colours less than once in a thousand
    // runs.
    EXPECT_EQ(firstSlotColours.size(), 4u);
}

TEST_F(SpawnTest, ColourSlotsThenTheStartAreDrawnInOrder) {
    // Slot A comes out of the four colours, B out of the three left, C out of the two left and
    // D is the rest; then the start on the outline; then a random-colour planet draws its own.
    for (long seed : {3L, 17L, 256L, 9001L}) {
        srand48(seed);
        std::vector<int> left = {0, 1, 2, 3};
        int slots[4];
        for (int k = 0; k < 3; ++k) {
            const size_t pick = static_cast<size_t>(lrand48()) % left.size();
            slots[k] = left[pick];
            // The order of the rest must be kept, since the next pick is an index into the
            // shortened list. Picks 1, 1, 0 give the colours 1, 2, 0 and leave 3.
            left.erase(left.begin() + static_cast<long>(pick));
        }
        // The last slot takes no draw. One more here would shift the start and the random colour.
        slots[3] = left.front();
        const int start = static_cast<int>(lrand48() % 96);
        const int randomColour = static_cast<int>(lrand48() % 4);

        board->clear();
        // Set again after clear, so that the first draw of spawnItems is the first of the
        // sequence.
        srand48(seed);
        board->spawnItems(pattern("0:c1 1:c2 2:c3 3:c4 4:r"));
        const auto& items = board->flyingItems;
        ASSERT_EQ(items.size(), 5u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(items[i]->colorID, slots[i]) << seed << " slot " << i;
        EXPECT_EQ(items[4]->colorID, randomColour) << seed;
        EXPECT_EQ(items[0]->orbitIndex, start) << seed;
    }
}

TEST_F(SpawnTest, TheTurnEndSpawnsFromThePhaseOfTheScore) {
    // All special probabilities are 0, so the items that appear come from the pattern code alone.
    auto phase = [](int minScore, const char* code) {
        return "<phase minScore=\"" + std::to_string(minScore) +
               "\" turnTime=\"0.2\"><asteroidProbability>0</asteroidProbability>"
               "<blackholeProbability>0</blackholeProbability>"
               "<gammarayburstProbability>0</gammarayburstProbability>"
               "<supernovaProbability>0</supernovaProbability><patterns><pattern probability=\"1\">" +
               code + "</pattern></patterns></phase>";
    };
    const struct {
        float score;
        int phase;
        int type;
        size_t items;
    } cases[] = {{5, 0, ItemType::Asteroid, 1}, {20, 1, ItemType::BlackHole, 2}};
    // The turn bonus of at most 3 lifts 5 to no more than 8, still below the 10 of the second
    // phase. With 20 points the new phase must already be in force when the pattern is chosen, or
    // an asteroid would appear.
    for (const auto& c : cases) {
        ASSERT_TRUE(
            Phases::getInstance()->loadFromString("<p>" + phase(0, "0:a") + phase(10, "0:b 1:b") + "</p>"));
        board->clear();
        board->setScore(c.score, true);
        endTurnNow(*world, board);
        EXPECT_EQ(board->getCurrentPhase(), c.phase) << c.score;
        ASSERT_EQ(board->flyingItems.size(), c.items) << c.score;
        for (GameItem* item : board->flyingItems)
            EXPECT_EQ(item->type, c.type) << c.score;
    }
}

// The 96 places run round the outline twice, so places 48 apart lie on the same cell and only
// orbitIndex tells them apart.
TEST_F(SpawnTest, OffsetsOneLapApartShareACell) {
    board->spawnItems(pattern("0:c1 48:c2"));
    ASSERT_EQ(board->flyingItems.size(), 2u);
    GameItem* a = board->flyingItems[0];
    GameItem* b = board->flyingItems[1];
    EXPECT_EQ(a->gridPos, b->gridPos);
    EXPECT_EQ((b->orbitIndex - a->orbitIndex + 96) % 96, 48);
    // Far and negative offsets wrap onto the outline too.
    board->spawnItems(pattern("-1:c1 2147483647:c2"));
    for (GameItem* item : board->flyingItems) {
        EXPECT_GE(item->orbitIndex, 0);
        EXPECT_LT(item->orbitIndex, 96);
    }
}

TEST_F(SpawnTest, StackedItemsFlyAndComeToRestWithoutBreakingTheBoard) {
    board->spawnItems(pattern("0:c1 48:c1"));
    requestLaunch(board);
    world->runUntilTurnEnd();
    // Two items in flight still end the turn only once, and both start from the same cell.
    EXPECT_EQ(count("roundEnd"), 1);
    EXPECT_EQ(checkConsistency(board), "");
}

TEST_F(SpawnTest, EmptyPatternAndNoPhasesKeepTheGameGoing) {
    board->spawnItems(Phases::Pattern());
    EXPECT_TRUE(board->flyingItems.empty());
    // The load has to fail for the last check to mean anything, as it is then that the built-in
    // phase is used.
    ASSERT_FALSE(Phases::getInstance()->loadFromString("<not xml"));
    // Nothing is in flight at this point, and the turn must still come to its end.
    requestLaunch(board);
    world->runUntilTurnEnd(10);
    EXPECT_EQ(count("roundEnd"), 1);
    EXPECT_FALSE(board->flyingItems.empty()); // the built-in phase gave the next pattern
}

// Going from 3 lives, phases 4 and 8 bring one more, while phase 12 does not; with 4 lives, phase
// 4 adds nothing.
TEST_F(SpawnTest, PhaseChangeAtTheTurnEnd) {
    const struct {
        int livesBefore;
        float score;
        int phase;
        int livesAfter;
    } cases[] = {{2, 50, 0, 2},  {3, 400, 4, 4},   {4, 400, 4, 4},
                 {3, 800, 8, 4}, {3, 1200, 12, 3}, {1, 150, 1, 1}};
    for (const auto& c : cases) {
        board->clear();
        board->setLives(c.livesBefore);
        board->setScore(c.score, true);
        // Cleared after the setup, so that only events of the turn end are counted.
        world->events.clear();
        endTurnNow(*world, board);
        EXPECT_EQ(board->getCurrentPhase(), c.phase) << c.score;
        EXPECT_EQ(board->getLifes(), c.livesAfter) << c.score;
        // One event is sent even when the score jumps over several phases, as from 0 to 12.
        EXPECT_EQ(count("game_phase_changed"), c.phase != 0 ? 1 : 0) << c.score;
        // Each phase takes 0.01 s off the step: phase 12 gives 0.25 - 0.12 = 0.13 s.
        const float turnTime = 0.25f - 0.01f * static_cast<float>(c.phase);
        EXPECT_NEAR(board->baseStepDuration, turnTime, 1e-6f);
        EXPECT_NEAR(board->stepDuration, turnTime, 1e-6f);
        EXPECT_FALSE(board->flyingItems.empty());
        // Whoever listens for the end of the round then finds phase, lives and new items already
        // in place.
        EXPECT_EQ(world->events.back(), "roundEnd");
    }
}

TEST_F(SpawnTest, UnusableTurnTimeFallsBackToTheDefaultStep) {
    ASSERT_TRUE(Phases::getInstance()->loadFromString(
        "<p><phase minScore=\"0\" turnTime=\"0.3\"><asteroidProbability>0</asteroidProbability>"
        "<blackholeProbability>0</blackholeProbability><gammarayburstProbability>0</gammarayburstProbability>"
        "<supernovaProbability>0</supernovaProbability><patterns><pattern probability=\"1\">0:c1</pattern>"
        "</patterns></phase><phase minScore=\"10\" "
        "turnTime=\"0\"><asteroidProbability>0</asteroidProbability>"
        "<blackholeProbability>0</blackholeProbability><gammarayburstProbability>0</gammarayburstProbability>"
        "<supernovaProbability>0</supernovaProbability><patterns><pattern probability=\"1\">0:c1</pattern>"
        "</patterns></phase></p>"));
    board->setScore(20, true);
    endTurnNow(*world, board);
    EXPECT_EQ(board->getCurrentPhase(), 1);
    EXPECT_FLOAT_EQ(board->stepDuration, 0.25f);
}

TEST_F(SpawnTest, HandPrefersPlanetsWithSameColouredNeighbours) {
    // Column-major walk: (4,5) and (5,4) one neighbour each, then (5,5) with three, then (5,6)
    // with one and a lone planet (9,9): the list ends as 8 × (5,5), (5,6), (9,9).
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(4, 5), false);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(5, 4), false);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(5, 5), false);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(5, 6), false);
    board->addStaticGameItem(ItemType::Planet, 1, Vec2(9, 9), false);
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(2, 2), false);
    // One entry is drawn from ten, so (5, 5) is chosen eight times out of ten. The planets met
    // before it are not in the list, although (4, 5) has as many neighbours as (5, 6).
    const Vec2 list[10] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 6}, {9, 9}};
    for (long seed = 1; seed <= 12; ++seed) {
        srand48(seed);
        const Vec2 expected = list[lrand48() % 10];
        srand48(seed);
        board->spawnHand();
        ASSERT_TRUE(board->hand);
        EXPECT_EQ(board->hand->getPosition(), board->getPointForGridPosCentered(expected) + Vec2(0, 4))
            << seed;
        EXPECT_EQ(board->hand->getLocalZOrder(), 200);
        board->spawnHand(); // a hand already exists: nothing changes
        // The node has to leave the scene and the pointer has to be cleared, or the next spawnHand
        // would find a hand and do nothing.
        board->hand->removeFromParent();
        board->hand = nullptr;
    }
}

TEST_F(SpawnTest, HandPicksUniformlyAmongLonelyPlanetsAndNeedsAPlanet) {
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(3, 3), false);
    board->spawnHand();
    EXPECT_FALSE(board->hand);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(2, 2), false);
    // Next to (2, 2) but of another colour, so it is no neighbour in this sense and all three
    // planets weigh the same.
    board->addStaticGameItem(ItemType::Planet, 1, Vec2(2, 3), false);
    board->addStaticGameItem(ItemType::Planet, 2, Vec2(8, 8), false);
    const Vec2 list[3] = {{2, 2}, {2, 3}, {8, 8}};
    srand48(99);
    const Vec2 expected = list[lrand48() % 3];
    srand48(99);
    board->spawnHand();
    ASSERT_TRUE(board->hand);
    EXPECT_EQ(board->hand->getPosition(), board->getPointForGridPosCentered(expected) + Vec2(0, 4));
    EXPECT_FLOAT_EQ(board->hand->getScale(), 0.f);
    // The hand starts at scale 0 and grows. 121 frames are just over 2 s, by which time it has
    // reached 40 / 20 × 0.6 = 1.2.
    step(121);
    EXPECT_FLOAT_EQ(board->hand->getScale(), 40.f / 20.f * 0.6f);
}
