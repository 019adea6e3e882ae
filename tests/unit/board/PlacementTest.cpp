/*
 * Drives one GameField through its setters, placing, clearing, destroying and copying, then
 * compares the stored state, the child nodes of contentNode and the events recorded in
 * world->events. An item can be listed in occupancy, present as a scene child, or both, and many
 * checks here turn on that difference. Time moves only through step(), at 60 frames a second, so
 * the delays and fades can be checked at exact moments.
 */
#include "tests/unit/board/BoardFixture.h"
#include "Classes/Data/EventCollector.h"

using namespace board_test;
using eng::Vec2;

namespace {

class PlacementTest : public BoardTest {
protected:
    // Counts items by their tag in the scene instead of reading occupancy, so it also finds items
    // that sit in none of the board's lists.
    int itemChildren() const {
        int n = 0;
        for (eng::Node* child : board->contentNode->getChildren())
            if (child->getTag() == GameField::kItemTag) ++n;
        return n;
    }
    // The one death line on the board (the only picture anchored at (0.5, 0.17)).
    eng::Node* deathLine() const {
        for (eng::Node* child : board->contentNode->getChildren())
            if (child->getAnchorPoint() == Vec2(0.5f, 0.17f)) return child;
        return nullptr;
    }
};

} // namespace

// Only the gain counts, cut to a whole number: 100 to 120.7 gives 20 points, and a loss gives 0
// instead of wrapping round in the unsigned counter. A silent change earns nothing but still
// stores the score and sends its event.
TEST_F(PlacementTest, ScoreGainsBecomeEventPointsUnlessSilent) {
    struct Case {
        float from, to;
        bool silent;
        unsigned points;
    };
    const Case cases[] = {
        {100, 120, false, 20}, {100, 90, false, 0}, {100, 500, true, 0}, {100, 120.7f, false, 20}};
    for (const Case& c : cases) {
        // The starting score is set silently, then the points and the event log are reset, so that
        // the checks below see just the second setScore() call.
        board->setScore(c.from, true);
        EventCollector::getInstance()->_eventPoints = 0;
        world->events.clear();
        board->setScore(c.to, c.silent);
        EXPECT_EQ(EventCollector::getInstance()->_eventPoints, c.points) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(board->getScore(), c.to);
        EXPECT_EQ(count("game_score_changed"), 1);
    }
}

// The setters don't compare with the old value: two equal calls to setLives() give two events. A
// wave count of -1 is stored as given, not raised to 0.
TEST_F(PlacementTest, SettersAnnounceEvenWithoutChange) {
    board->setLives(3);
    board->setLives(3);
    board->setNumberOfGravityWaves(-1);
    EXPECT_EQ(count("game_life_changed"), 2);
    EXPECT_EQ(count("game_gravityWaves_changed"), 1);
    EXPECT_EQ(board->getLifes(), 3);
    EXPECT_EQ(board->getNumberGravityWaves(), -1);
}

TEST_F(PlacementTest, ConstructionDefaults) {
    EXPECT_EQ(board->getMaxLifes(), 1);
    EXPECT_EQ(board->getMaxGravityWaves(), 5);
    EXPECT_EQ(board->getNumberGravityWaves(), 1);
    EXPECT_EQ(board->getCurrentPhase(), 0);
    EXPECT_EQ(board->gameState, GameState::Orbit);
    EXPECT_FLOAT_EQ(board->stepDuration, 0.25f);
    EXPECT_EQ(board->pressStartTime, -1);
    EXPECT_TRUE(board->isUserInteractionEnabled());
    EXPECT_TRUE(board->occupancy.empty());
    EXPECT_TRUE(board->flyingItems.empty());
}

// An occupied cell refuses a second static item by returning nullptr, and no stray node may be
// left in the scene, which is why the children are counted too.
TEST_F(PlacementTest, StaticItemIsPlacedOnce) {
    GameItem* first = board->addStaticGameItem(ItemType::Planet, 2, Vec2(5, 5), false);
    GameItem* second = board->addStaticGameItem(ItemType::Planet, 2, Vec2(5, 5), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(itemChildren(), 1);
    EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), first);
    EXPECT_EQ(first->getTag(), 55);
    EXPECT_EQ(first->state, ItemState::Resting);
    EXPECT_EQ(first->getLocalZOrder(), 95);
    EXPECT_EQ(first->colorID, 2);
    // Cells are 40 wide and items sit at their centre, so cell 5 lies at 5 * 40 + 20 = 220. The
    // item's content size of 50 is larger than its cell.
    EXPECT_EQ(first->getPosition(), Vec2(220, 220));
    EXPECT_FLOAT_EQ(first->getContentSize().width, 50.f);
    // A cell off the grid (say from a broken saved game) places nothing.
    EXPECT_EQ(board->addStaticGameItem(ItemType::Planet, 0, Vec2(13, 3), false), nullptr);
}

// An animated item is listed and returned at once but starts at scale 0; 60 frames, one second,
// are enough for it to reach full size.
TEST_F(PlacementTest, AnimatedStaticItemPopsIn) {
    GameItem* item = board->addStaticGameItem(ItemType::Planet, 0, Vec2(3, 3), true);
    EXPECT_FLOAT_EQ(item->getScale(), 0.f);
    step(60);
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);
}

// Fills every kind of container the board has before clearing. The unlisted item at (7, 7) can be
// reached only through the scene children, so a clear() that walked just the lists would leave it
// on screen.
TEST_F(PlacementTest, ClearKeepsLivesAndWavesAndSweepsEverything) {
    board->setLives(3);
    board->setNumberOfGravityWaves(4);
    board->setScore(77, true);
    board->currentPhase = 3;
    board->addStaticGameItem(ItemType::Planet, 1, Vec2(4, 4), false);
    addOrbiting(board, 5);
    board->addGameItem(Vec2(7, 7), false); // in no list, like a faded lost item
    board->spawnDeadIndicator(Vec2(0, 3));
    board->spawnHand();
    ASSERT_TRUE(board->hand);
    // clear() drops the board's own reference to the hand. This one keeps the sprite alive so that
    // its missing parent can still be checked.
    eng::RefPtr<eng::Sprite> hand = board->hand.get();

    board->clear();
    EXPECT_EQ(board->getLifes(), 3);
    EXPECT_EQ(board->getNumberGravityWaves(), 4);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getCurrentPhase(), 0);
    EXPECT_TRUE(board->occupancy.empty());
    EXPECT_TRUE(board->flyingItems.empty());
    EXPECT_TRUE(board->deadIndicators.empty());
    EXPECT_FALSE(board->hand);
    EXPECT_EQ(hand->getParent(), nullptr);
    EXPECT_EQ(itemChildren(), 0);
}

// Every field is first given a value that differs from its default, so a field that was reset can
// be told from one that was left alone.
TEST_F(PlacementTest, ClearResetsTheMovementStateButNotTheTimingInForce) {
    step(30);
    GameItem* stopped = board->addStaticGameItem(ItemType::Planet, 1, Vec2(4, 4), false);
    // The listed item is removed by clear(), so stoppedItems has to be emptied with it, or a later
    // turn end would work on an item that is no longer on the board.
    board->stoppedItems.push_back(stopped);
    board->gameState = GameState::Flight;
    board->stepTimer = 0.1f;
    board->baseStepDuration = 0.12f;
    board->stepDuration = 0.03f;
    board->launchBlockedUntil = 9.f;
    board->pressStartTime = 0.2;
    board->speedBoost = true;
    const double elapsed = board->elapsedTime;

    board->clear();
    EXPECT_EQ(board->gameState, GameState::Orbit);
    EXPECT_EQ(board->stepTimer, 0.f);
    EXPECT_FLOAT_EQ(board->baseStepDuration, 0.25f);
    EXPECT_EQ(board->launchBlockedUntil, 0.f);
    EXPECT_TRUE(board->stoppedItems.empty());
    // What a running touch and the clock are doing is left alone.
    EXPECT_FLOAT_EQ(board->stepDuration, 0.03f);
    EXPECT_DOUBLE_EQ(board->elapsedTime, elapsed);
    EXPECT_DOUBLE_EQ(board->pressStartTime, 0.2);
    EXPECT_TRUE(board->speedBoost);
    // The score goes back to 0 without the event that setScore() would send.
    EXPECT_EQ(count("game_score_changed"), 0);
}

// The cell is free as soon as destroyItem() returns, while the picture waits 0.3 s and then fades
// for 0.1 s. Frame 17 (0.283 s) is before the fade, frame 20 (0.333 s) inside it and frame 25
// (0.417 s) after it.
TEST_F(PlacementTest, DestroyUnlistsAtOnceAndFadesAfterTheDelay) {
    GameItem* item = board->addStaticGameItem(ItemType::Planet, 0, Vec2(5, 5), false);
    // Once faded, the item leaves its parent; without this reference the last check could read a
    // deleted object.
    eng::RefPtr<GameItem> keep = item;
    board->destroyItem(Vec2(5, 5), 0.3f);
    EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), nullptr);
    step(17); // 0.283 s
    EXPECT_EQ(item->getOpacity(), 255);
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);
    step(3);
    EXPECT_LT(item->getOpacity(), 255);
    EXPECT_EQ(item->getParent(), board->contentNode);
    step(5);
    EXPECT_EQ(item->getParent(), nullptr);
}

TEST_F(PlacementTest, DestroyingThePlanetUnderTheHandCollectsIt) {
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(5, 5), false);
    board->addStaticGameItem(ItemType::Planet, 1, Vec2(6, 5), false);
    board->hand = eng::Sprite::create("assets/sprites/hand.png");
    // The hand is put 4 above the centre of the cell, so an exact comparison of positions would
    // miss it. The neighbour at (6, 5) is 40 away and must not collect it.
    board->hand->setPosition(board->getPointForGridPosCentered(Vec2(5, 5)) + Vec2(0, 4));
    board->contentNode->addChild(board->hand, 200);
    board->destroyItem(Vec2(6, 5), 0);
    EXPECT_EQ(count("handCollected"), 0);
    board->destroyItem(Vec2(5, 5), 0);
    EXPECT_EQ(count("handCollected"), 1);
}

// The line lies one cell further out on each axis where the cell touches the rim: (0, 6) gives
// (-1, 6), and the corner (0, 0) gives (-1, -1). Corners have their own angles: (0, 0) turns by
// 180 like the row 0 cell (5, 0), not by -90 like (0, 6).
TEST_F(PlacementTest, DeadIndicatorPointsOutOfTheBoard) {
    struct Case {
        Vec2 cell, lineCell;
        float angle;
    };
    const Case cases[] = {
        {{0, 0}, {-1, -1}, 180}, {{0, 12}, {-1, 13}, 0}, {{12, 0}, {13, -1}, 90},
        {{12, 12}, {13, 13}, 0}, {{0, 6}, {-1, 6}, -90}, {{5, 0}, {5, -1}, 180},
    };
    for (const Case& c : cases) {
        board->clear();
        // deathLine() returns the first match, so a line still fading from the previous case would
        // be measured in place of the new one. The search starts again after each removal because
        // the child list has changed.
        for (eng::Node* line = deathLine(); line; line = deathLine())
            line->removeFromParent();
        board->spawnDeadIndicator(c.cell);
        ASSERT_EQ(board->deadIndicators.size(), 1u);
        eng::Sprite* indicator = board->deadIndicators[0];
        EXPECT_EQ(indicator->getPosition(), board->getPointForGridPosCentered(c.cell));
        EXPECT_EQ(indicator->getOpacity(), 150);
        eng::Node* line = deathLine();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getPosition(), board->getPointForGridPosCentered(c.lineCell))
            << c.cell.x << "," << c.cell.y;
        EXPECT_FLOAT_EQ(line->getRotation(), c.angle);
        EXPECT_EQ(line->getColor(), eng::Color3B(203, 133, 133));
    }
    // The indicator settles at half a cell (test picture 20 wide); the line fades out in 4 s.
    step(30);
    EXPECT_FLOAT_EQ(board->deadIndicators[0]->getScale(), 40.f / 20.f * 0.5f);
    step(220);
    EXPECT_EQ(deathLine(), nullptr);
    EXPECT_EQ(board->deadIndicators.size(), 1u);
}

// occupyGridPos() takes the item out of its old cell and lists it under gridPos, then brings
// lastGridPos up to date. If the cell is taken, the first item stays listed, yet the newcomer's
// lastGridPos is set all the same.
TEST_F(PlacementTest, OccupyMovesTheListingAndKeepsAnExistingOne) {
    GameItem* a = board->addGameItem(Vec2(3, 3), true);
    EXPECT_EQ(board->getItemForGridPos(Vec2(3, 3)), a);
    a->gridPos = Vec2(4, 3);
    board->occupyGridPos(a);
    EXPECT_EQ(board->getItemForGridPos(Vec2(3, 3)), nullptr);
    EXPECT_EQ(board->getItemForGridPos(Vec2(4, 3)), a);
    EXPECT_EQ(a->lastGridPos, Vec2(4, 3));

    GameItem* b = board->addGameItem(Vec2(4, 3), true);
    EXPECT_EQ(board->getItemForGridPos(Vec2(4, 3)), a);
    EXPECT_EQ(b->lastGridPos, Vec2(4, 3));
}

// Because an existing listing is kept, an empty entry left behind by decoupling would stop the
// next item from being listed. The second call on ghost shows that the item is compared, not just
// the cell.
TEST_F(PlacementTest, DecouplingAnUnlistedItemLeavesTheCellUsable) {
    GameItem* ghost = board->addGameItem(Vec2(6, 6), false);
    board->decoupleGameItemFromGameField(ghost);
    EXPECT_EQ(board->getItemForGridPos(Vec2(6, 6)), nullptr);
    GameItem* next = board->addGameItem(Vec2(6, 6), true);
    EXPECT_EQ(board->getItemForGridPos(Vec2(6, 6)), next);
    // Decoupling only removes the item's own listing.
    board->decoupleGameItemFromGameField(ghost);
    EXPECT_EQ(board->getItemForGridPos(Vec2(6, 6)), next);
    board->decoupleGameItemFromGameField(next);
    EXPECT_EQ(board->getItemForGridPos(Vec2(6, 6)), nullptr);
}

// The source items are still at scale 0 from their animation, but the copies must be at full size.
// Orbiting items are not taken over, and the planet at (11, 11) has to go, which leaves exactly 10
// entries.
TEST_F(PlacementTest, CopyShowsTheOtherBoardsRestingItems) {
    GameField* other = world->makeBoard();
    for (int i = 0; i < 10; ++i)
        other->addStaticGameItem(i % 5, i % 4, Vec2(1 + i, 2 + (i % 3)), true);
    addOrbiting(other, 3);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(11, 11), false);
    board->copy(*other);
    ASSERT_EQ(board->occupancy.size(), 10u);
    EXPECT_TRUE(board->flyingItems.empty());
    // Both containers are walked in step, so the cells are compared first; a missing or extra cell
    // would otherwise pair up unrelated items.
    auto mine = board->occupancy.begin();
    for (const auto& [cell, item] : other->occupancy) {
        ASSERT_EQ(mine->first, cell);
        EXPECT_EQ(mine->second->type, item->type);
        EXPECT_EQ(mine->second->colorID, item->colorID);
        EXPECT_EQ(mine->second->state, ItemState::Resting);
        EXPECT_FLOAT_EQ(mine->second->getScale(), 1.f);
        ++mine;
    }
}

TEST_F(PlacementTest, ScoreLabelRisesFadesAndLeaves) {
    const size_t before = board->contentNode->getChildrenCount();
    board->spawnScoreLabel(15, Vec2(100, 100), eng::Color3B(1, 2, 3));
    ASSERT_EQ(board->contentNode->getChildrenCount(), before + 1);
    auto* label = dynamic_cast<eng::Label*>(board->contentNode->getChildren().back());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "15");
    EXPECT_EQ(label->getLocalZOrder(), 200);
    // Each channel is averaged with 255 and cut to a whole number: (1 + 255) / 2 = 128, (2 + 255)
    // / 2 = 128.5, stored as 128, and (3 + 255) / 2 = 129.
    EXPECT_EQ(label->getColor(), eng::Color3B(128, 128, 129)); // half-way to white
    step(60);
    // After one second the label has risen 48, half of its full way of 96. After 122 frames, just
    // over two seconds, it has removed itself.
    EXPECT_NEAR(label->getPositionY(), 100 + 0.1f * 960 / 2, 1.f);
    step(62);
    EXPECT_EQ(board->contentNode->getChildrenCount(), before);
}
