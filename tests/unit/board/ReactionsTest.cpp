/*
 * Checks what happens when items come to rest: checkReactions() removes connected planets of one
 * colour in groups of five or more, and flyingTokenStopped() lets black holes, supernovas and
 * gamma rays act. The tests lay out cells by hand, then call one of these directly, or fill
 * stoppedItems and run a whole turn end with endTurnNow(). Results are read from the score, the
 * occupancy, the labels and the recorded events. The first test covers the marker sets on their
 * own, without a board.
 */
#include "tests/unit/board/BoardFixture.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/GameFieldHelper.h"
#include <algorithm>

using namespace board_test;
using eng::Vec2;

namespace {

class ReactionsTest : public BoardTest {
protected:
    // The results of placing are not checked, so a cell that is taken or off the grid would
    // quietly make the group smaller than the test intends.
    void planets(const std::vector<Vec2>& cells, int colour) {
        for (const Vec2& cell : cells)
            board->addStaticGameItem(ItemType::Planet, colour, cell, false);
    }
    // Gives the x values from "from" to from + count - 1. Eleven cells from x = 1 fill the whole
    // inner width, as 0 and 12 are the rim.
    static std::vector<Vec2> row(int y, int from, int count) {
        std::vector<Vec2> cells;
        for (int x = from; x < from + count; ++x)
            cells.emplace_back(x, y);
        return cells;
    }
    // Events pile up in the shared collector, so a test with several cases has to empty the list
    // between them.
    void activateEvent(int id) { EventCollector::getInstance()->_activeEvents.push_back({id, 3}); }
    // Labels stay in the scene for about two seconds and several can be there at once. The last
    // one in child order is taken as the newest; without labels the result is nullptr.
    eng::Label* lastLabel() const {
        eng::Label* found = nullptr;
        for (eng::Node* child : board->contentNode->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child)) found = label;
        return found;
    }
};

} // namespace

// Each call says that two markers belong together. The set holding the smaller marker survives
// whatever the order of the arguments, and a marker paired with itself makes a set of one.
// Removing an absorbed set shifts later indexes, so an index from findGroupForMarker() holds only
// until the next merge.
TEST(MarkerSets, InsertCreatesExtendsAndMergesTowardTheSmallerMarker) {
    MarkerSets sets;
    insertMarkerIntoGroupArray(0, 0, sets);
    insertMarkerIntoGroupArray(1, 1, sets);
    insertMarkerIntoGroupArray(2, 2, sets);
    EXPECT_EQ(sets, (MarkerSets{{0}, {1}, {2}}));
    insertMarkerIntoGroupArray(0, 0, sets); // already there: nothing changes
    EXPECT_EQ(sets.size(), 3u);
    insertMarkerIntoGroupArray(2, 1, sets); // set of 1 absorbs set of 2
    EXPECT_EQ(sets, (MarkerSets{{0}, {1, 2}}));
    insertMarkerIntoGroupArray(0, 2, sets); // set of 0 absorbs; the sets after it move up
    EXPECT_EQ(sets, (MarkerSets{{0, 1, 2}}));
    insertMarkerIntoGroupArray(7, 1, sets); // only one found: the other joins it
    EXPECT_EQ(sets, (MarkerSets{{0, 1, 2, 7}}));
    EXPECT_EQ(findGroupForMarker(7, sets), 0);
    EXPECT_EQ(findGroupForMarker(-1, sets), -1);
}

// A group of n planets scores n * n - 10 in phase 0: 5 gives 15, 6 gives 26 and 11 gives 111. Four
// planets score nothing, stay on the board and add no wave; a larger group adds exactly one.
TEST_F(ReactionsTest, GroupsOfFiveOrMoreScoreBySize) {
    const struct {
        int count;
        float points;
        int waves;
    } cases[] = {{4, 0, 1}, {5, 15, 2}, {6, 26, 2}, {11, 111, 2}};
    for (const auto& c : cases) {
        board->clear();
        board->setNumberOfGravityWaves(1);
        // The log has to be emptied for each case, or the planetCombination events of earlier
        // cases would be counted again.
        world->events.clear();
        planets(row(4, 1, c.count), 2);
        board->checkReactions();
        EXPECT_FLOAT_EQ(board->getScore(), c.points) << c.count;
        EXPECT_EQ(board->getNumberGravityWaves(), c.waves) << c.count;
        EXPECT_EQ(count("planetCombination"), c.count >= 5 ? 1 : 0);
        EXPECT_EQ(board->occupancy.empty(), c.count >= 5);
    }
}

TEST_F(ReactionsTest, FivePlanetsVanishOneAfterAnotherUnderTheirLabel) {
    planets(row(4, 1, 5), 1);
    // The planets leave occupancy during checkReactions() and the scene soon after, so references
    // are taken beforehand to watch each one go.
    std::vector<eng::RefPtr<GameItem>> members;
    for (const auto& entry : board->occupancy)
        members.push_back(entry.second);
    board->checkReactions();
    eng::Label* label = lastLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "15");
    EXPECT_EQ(label->getPosition(), board->getPointForGridPosCentered(Vec2(3, 4)));
    // The group's colour, half-way to white.
    EXPECT_EQ(label->getColor(), eng::Color3B(203, 194, 246));
    // Each fades 0.1 s after the one before it and is gone 0.1 s after its fade started.
    std::vector<int> goneAt(members.size(), -1);
    for (int frame = 1; frame <= 60; ++frame) {
        step();
        for (size_t j = 0; j < members.size(); ++j)
            if (goneAt[j] < 0 && !members[j]->getParent()) goneAt[j] = frame;
    }
    // The first planet is gone after 6 frames and each next one 6 frames later, so the fifth goes
    // at about frame 30. Members are expected to vanish in the order in which occupancy lists
    // them; one frame of rounding is allowed.
    for (size_t j = 0; j < members.size(); ++j)
        EXPECT_NEAR(goneAt[j], 6 + 6 * static_cast<int>(j), 1) << j;
}

// A two by three block counts as one group, since planets connect both along rows and between
// them. Phase 2 adds 20 to the base, and the two unlocked items add 4 each.
TEST_F(ReactionsTest, BlockInALaterPhaseWithUnlockedBonuses) {
    Unlockables::getInstance()->setUnlocked(1, true);
    Unlockables::getInstance()->setUnlocked(3, true);
    board->currentPhase = 2;
    planets({{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}}, 0);
    board->checkReactions();
    EXPECT_FLOAT_EQ(board->getScore(), 54.f); // 36 + 20 - 10 = 46, bonus 4 + 4
    EXPECT_EQ(lastLabel()->getString(), "54");
}

// Each bonus is worked out from the base of 46 and cut to a whole number before adding. With all
// of them on, the events give 2 + 3 + 4 + 6 + 9 + 4 + 9 = 37 and the two unlocked items 4 + 4,
// together 45. Cutting only the total, or building one bonus on another, could give a different
// sum. The even ids from 0 to 8 add nothing here.
TEST_F(ReactionsTest, EveryBonusIsTruncatedOnItsOwn) {
    // Base 46 (six planets in phase 2).
    const struct {
        std::vector<int> events;
        bool unlockables;
        float points;
    } cases[] = {
        {{1}, false, 46 + 2},  {{3}, false, 46 + 3},         {{5}, false, 46 + 4},
        {{7}, false, 46 + 6},  {{9}, false, 46 + 9},         {{10}, false, 46 + 4},
        {{11}, false, 46 + 9}, {{0, 2, 4, 6, 8}, false, 46}, {{1, 3, 5, 7, 9, 10, 11}, true, 46 + 45},
    };
    for (const auto& c : cases) {
        board->clear();
        // The phase has to be set after clear(), which puts it back to 0 and would take the 20
        // phase points out of the base.
        board->currentPhase = 2;
        EventCollector::getInstance()->_activeEvents.clear();
        for (int id : c.events)
            activateEvent(id);
        Unlockables::getInstance()->setUnlocked(1, c.unlockables);
        Unlockables::getInstance()->setUnlocked(3, c.unlockables);
        planets({{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}}, 3);
        board->checkReactions();
        EXPECT_FLOAT_EQ(board->getScore(), c.points) << c.events.size();
    }
}

// The arms at (1, 2) and (3, 2) meet only through row 1, so markers given to them separately have
// to be merged to reach five. The five diagonal planets share just corners and must all remain,
// hence the 5 entries left.
TEST_F(ReactionsTest, AUShapeIsOneGroupAndDiagonalsDoNotConnect) {
    planets({{1, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}, 2);
    planets({{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}, 2);
    board->checkReactions();
    EXPECT_FLOAT_EQ(board->getScore(), 15.f);
    EXPECT_EQ(count("planetCombination"), 1);
    EXPECT_EQ(board->getItemForGridPos(Vec2(1, 2)), nullptr);
    EXPECT_EQ(board->occupancy.size(), 5u);
}

// In row 5 the planet of colour 1 splits the others into two pairs, and the asteroid ends the row.
// In row 7 five planets touch, but the one at x = 0 is on the rim and does not count, which leaves
// four.
TEST_F(ReactionsTest, OtherColoursAsteroidsAndTheRimBreakAGroup) {
    planets({{1, 5}, {2, 5}, {4, 5}, {5, 5}}, 0);
    planets({{3, 5}}, 1);
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(6, 5), false);
    planets({{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}}, 0); // four inner, one on the rim
    board->checkReactions();
    EXPECT_FLOAT_EQ(board->getScore(), 0.f);
}

// If the delays ran on from one group to the next, the first planet of the second group would
// start to fade only after the five before it, at 0.5 s. Seven frames are enough for both first
// planets to be gone.
TEST_F(ReactionsTest, TwoGroupsInOneTurnEachStartTheirDelaysAtZero) {
    planets(row(2, 1, 5), 0);
    planets(row(8, 3, 6), 3);
    eng::RefPtr<GameItem> firstOfA = board->getItemForGridPos(Vec2(1, 2));
    eng::RefPtr<GameItem> firstOfB = board->getItemForGridPos(Vec2(3, 8));
    board->setNumberOfGravityWaves(4);
    board->checkReactions();
    EXPECT_FLOAT_EQ(board->getScore(), 15.f + 26.f);
    EXPECT_EQ(count("planetCombination"), 2);
    // Two groups would bring 4 waves to 6, but the maximum is 5.
    EXPECT_EQ(board->getNumberGravityWaves(), 5); // capped
    step(7);
    EXPECT_EQ(firstOfA->getParent(), nullptr);
    EXPECT_EQ(firstOfB->getParent(), nullptr);
}

TEST_F(ReactionsTest, NoWaveBeyondTheCap) {
    board->setNumberOfGravityWaves(5);
    planets(row(3, 2, 5), 1);
    // The setter above has already sent a wave event, so the log is emptied first. As the setter
    // announces even an equal value, a count of 0 means that it was not called at the cap.
    world->events.clear();
    board->checkReactions();
    EXPECT_EQ(board->getNumberGravityWaves(), 5);
    EXPECT_EQ(count("game_gravityWaves_changed"), 0);
}

// Twelve planets are needed but an inner row holds only 11, so the twelfth sits at (1, 4),
// touching the start of the row. The unlock event has to come first in the log, ahead of the
// group's own events.
TEST_F(ReactionsTest, ALargeGroupUnlocksItemFourBeforeItsOwnEvents) {
    ASSERT_FALSE(Unlockables::getInstance()->isItemUnlocked(4));
    const int needed = Unlockables::getInstance()->getUnlockValueForItem(4);
    ASSERT_EQ(needed, 12);
    planets(row(3, 1, 11), 2);
    planets({{1, 4}}, 2);
    world->events.clear();
    board->checkReactions();
    EXPECT_TRUE(Unlockables::getInstance()->isItemUnlocked(4));
    ASSERT_GE(world->events.size(), 3u);
    EXPECT_EQ(world->events[0], "unlockablesChanges");
    EXPECT_EQ(count("unlockablesChanges"), 1);
    EXPECT_EQ(count("planetCombination"), 1);
    EXPECT_FLOAT_EQ(board->getScore(), 144.f - 10.f);

    // Once unlocked it stays so, and a group below the value never unlocks.
    world->events.clear();
    planets(row(6, 1, 11), 1);
    planets({{1, 7}}, 1);
    board->checkReactions();
    EXPECT_EQ(count("unlockablesChanges"), 0);
}

// All three neighbours, the diagonal one at (6, 6) included, are swallowed for 2 points each,
// which makes 6. They lose their listing at once but stay in the scene for a while, and the hole
// goes with them.
TEST_F(ReactionsTest, BlackHoleSwallowsItsNeighboursForPoints) {
    GameItem* hole = board->addStaticGameItem(ItemType::BlackHole, 0, Vec2(5, 5), false);
    std::vector<eng::RefPtr<GameItem>> victims;
    for (const Vec2& cell : {Vec2(4, 5), Vec2(6, 6), Vec2(5, 4)})
        victims.push_back(board->addStaticGameItem(ItemType::Planet, 2, cell, false));
    board->addStaticGameItem(ItemType::Planet, 2, Vec2(8, 5), false); // not a neighbour
    eng::RefPtr<GameItem> keepHole = hole;
    board->flyingTokenStopped(hole);
    EXPECT_FLOAT_EQ(board->getScore(), 6.f);
    EXPECT_EQ(lastLabel()->getString(), "6");
    EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), nullptr);
    EXPECT_NE(board->getItemForGridPos(Vec2(8, 5)), nullptr);
    step(40); // 0.67 s: still where they were
    for (auto& v : victims)
        EXPECT_EQ(v->getParent(), board->contentNode);
    step(20);
    for (auto& v : victims)
        EXPECT_EQ(v->getParent(), nullptr);
    EXPECT_EQ(hole->getParent(), nullptr);
}

// With no neighbours the hole still shows its label, with 0 on it, so callers can count on a label
// either way.
TEST_F(ReactionsTest, LonelyBlackHoleScoresZero) {
    GameItem* hole = board->addStaticGameItem(ItemType::BlackHole, 0, Vec2(5, 5), false);
    board->flyingTokenStopped(hole);
    EXPECT_FLOAT_EQ(board->getScore(), 0.f);
    EXPECT_EQ(lastLabel()->getString(), "0");
}

// The three items from (4, 6) to (6, 6) have to become planets of colour 0 to join (3, 6) and (7,
// 6) into a row of five. This even includes the planet that had colour 2. It works only if the
// specials act before the groups are looked for in the same turn end.
TEST_F(ReactionsTest, SupernovaMakesPlanetsThatCanCombineInTheSameTurnEnd) {
    GameItem* nova = board->addStaticGameItem(ItemType::Supernova, 0, Vec2(5, 5), false);
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(4, 6), false);
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(5, 6), false);
    board->addStaticGameItem(ItemType::Planet, 2, Vec2(6, 6), false);
    planets({{3, 6}, {7, 6}}, 0);
    board->stoppedItems.push_back(nova);
    endTurnNow(*world, board);
    EXPECT_EQ(count("planetCombination"), 1);
    EXPECT_GE(board->getScore(), 16.f); // 15 and the turn bonus of 1 to 3
    EXPECT_LE(board->getScore(), 18.f);
    for (float x = 3; x <= 7; ++x)
        EXPECT_EQ(board->getItemForGridPos(Vec2(x, 6)), nullptr);
}

TEST_F(ReactionsTest, SpecialsActInStoppingOrder) {
    // Supernova first: the black hole beside it becomes a planet and swallows nothing.
    {
        GameItem* nova = board->addStaticGameItem(ItemType::Supernova, 0, Vec2(5, 5), false);
        GameItem* hole = board->addStaticGameItem(ItemType::BlackHole, 0, Vec2(6, 5), false);
        board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(7, 5), false);
        // The order in this list decides the outcome: the hole has already become a planet when
        // its turn comes, so the asteroid at (7, 5) survives.
        board->stoppedItems = {nova, hole};
        endTurnNow(*world, board);
        EXPECT_EQ(hole->type, ItemType::Planet);
        EXPECT_EQ(board->getItemForGridPos(Vec2(6, 5)), hole);
        EXPECT_EQ(board->getItemForGridPos(Vec2(7, 5))->type, ItemType::Asteroid);
        EXPECT_LE(board->getScore(), 3.f); // only the turn bonus
    }
    board->clear();
    // Black hole first: it swallows the supernova, which still turns its own neighbours.
    {
        GameItem* hole = board->addStaticGameItem(ItemType::BlackHole, 0, Vec2(6, 5), false);
        GameItem* nova = board->addStaticGameItem(ItemType::Supernova, 0, Vec2(5, 5), false);
        GameItem* rock = board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(4, 5), false);
        // The swallowed supernova is no longer listed on the board but is still in stoppedItems,
        // and that is enough for it to act on the asteroid at (4, 5).
        board->stoppedItems = {hole, nova};
        const float before = board->getScore();
        endTurnNow(*world, board);
        EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), nullptr);
        EXPECT_EQ(rock->type, ItemType::Planet);
        EXPECT_GE(board->getScore() - before, 3.f); // 2 for the swallowed supernova, then the bonus
        EXPECT_LE(board->getScore() - before, 5.f);
        EXPECT_EQ(checkConsistency(board), "");
    }
}

// Both items lose their cell, but the rim planet remains a child of contentNode without any
// listing. That is the kind of item clear() can find only by going through the scene.
TEST_F(ReactionsTest, GammaRayVanishesAndAPlanetOnTheRimIsUnlisted) {
    GameItem* ray = board->addStaticGameItem(ItemType::GammaRayBurst, 0, Vec2(5, 5), false);
    GameItem* rimPlanet = board->addGameItem(Vec2(0, 4), true);
    board->flyingTokenStopped(ray);
    board->flyingTokenStopped(rimPlanet);
    EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), nullptr);
    EXPECT_EQ(board->getItemForGridPos(Vec2(0, 4)), nullptr);
    step(60);
    EXPECT_EQ(rimPlanet->getParent(), board->contentNode); // stays, faded, until cleared
}
