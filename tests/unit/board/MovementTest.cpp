#include "tests/unit/board/BoardFixture.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace board_test;
using eng::Vec2;

namespace {

class MovementTest : public BoardTest {
protected:
    // An item already in flight on any cell.
    GameItem* addFlyer(const Vec2& cell, const Vec2& impulse, int type = ItemType::Planet, int colour = 0) {
        // The false keeps the flyer out of the occupancy map, because a flyer is listed on a cell
        // only once it rests there. The entry in flyingItems is what makes the board move it.
        GameItem* item = board->addGameItem(cell, false);
        item->setType(type);
        item->setColorID(colour);
        item->state = ItemState::Flying;
        item->impulse = impulse;
        board->flyingItems.push_back(item);
        board->gameState = GameState::Flight;
        return item;
    }
    // Exactly one movement step at the next frame.
    void oneStep() {
        // A full timer makes a step due at once, so the test need not count 15 frames for each
        // step.
        board->stepTimer = board->stepDuration;
        step(1);
    }
    void touch(eng::EventTouch::EventCode code) {
        // The touch goes through the director's dispatcher, so it reaches the board through its
        // own listener, including the check for disabled interaction. The local reference keeps
        // the touch alive during the dispatch.
        eng::RefPtr<eng::Touch> t = eng::Touch::create(0, Vec2(10, 10));
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, {t.get()});
    }
    // Counts every child at this depth that is neither an item nor the grid lines, so other
    // pictures at the same depth would count too. Orbit trails lie at depth 1, flight trails at
    // depth 0.
    int trails(int z) const {
        int n = 0;
        for (eng::Node* child : board->contentNode->getChildren())
            if (child->getTag() != GameField::kItemTag && child->getLocalZOrder() == z &&
                child != board->linesSprite)
                ++n;
        return n;
    }
};

} // namespace

TEST_F(MovementTest, OrbitingItemCirclesTheRimOneCellPerStep) {
    GameItem* item = addOrbiting(board, 0);
    eng::RefPtr<GameItem> keep = item;
    int steps = 0;
    Vec2 last = item->gridPos;
    // 48 steps of 15 frames are one full lap; the extra frame leaves room for the last step to
    // fall due.
    for (int frame = 0; frame < 48 * 15 + 1; ++frame) {
        step();
        if (item->gridPos != last) {
            ++steps;
            EXPECT_EQ(item->gridPos, board->outline[static_cast<size_t>(steps)]);
            EXPECT_EQ(item->impulse.length(), 1.f);
            last = item->gridPos;
        }
        if (frame == 15) {
            // The first orbit step left one orbit trail on the start cell.
            EXPECT_EQ(trails(1), 1);
        }
    }
    EXPECT_EQ(steps, 48);
    // The index is not wrapped to 0 after the lap. It points into the second lap of the outline,
    // where entry 48 is the start cell again.
    EXPECT_EQ(item->orbitIndex, 48);
    EXPECT_EQ(item->gridPos, Vec2(0, 12));
    EXPECT_EQ(item->state, ItemState::Orbiting);
}

// An item that reaches the far rim with nothing to stop it is lost: it costs a life, fades to
// opacity 40, is not listed on its cell and leaves a dead indicator there. Starting on the rim
// does not count as lost.
TEST_F(MovementTest, LonePlanetCrossesTheRowAndIsLostOnTheFarRim) {
    board->setLives(3);
    GameItem* item = addOrbiting(board, outlineIndexOf(board, Vec2(0, 6)), ItemType::Planet, 2);
    eng::RefPtr<GameItem> keep = item;
    requestLaunch(board);
    std::vector<float> columns;
    for (int frame = 0; frame < 600 && count("roundEnd") == 0; ++frame) {
        step();
        // Each column is recorded once, when the item enters it, so the list compared below would
        // show a skipped or repeated cell.
        if (columns.empty() || columns.back() != item->gridPos.x) columns.push_back(item->gridPos.x);
        EXPECT_EQ(item->gridPos.y, 6);
    }
    EXPECT_EQ(columns, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(count("roundEnd"), 1);
    EXPECT_EQ(board->getLifes(), 2);
    EXPECT_EQ(item->getOpacity(), 40);
    EXPECT_EQ(item->state, ItemState::Resting);
    EXPECT_EQ(board->getItemForGridPos(Vec2(12, 6)), nullptr);
    ASSERT_EQ(board->deadIndicators.size(), 1u);
    EXPECT_EQ(board->deadIndicators[0]->getPosition(), Vec2(500, 260));
    // The turn end went back to orbiting with a new pattern and a short launch cool-down.
    EXPECT_EQ(board->gameState, GameState::Orbit);
    EXPECT_FALSE(board->flyingItems.empty());
    EXPECT_NEAR(board->launchBlockedUntil, board->elapsedTime + 0.2, 1e-4);
}

// The step that finds the next cell taken puts the item to rest, lists it and requests the turn
// end. The turn end itself runs one frame later, so code that reacts to roundEnd sees the item
// already in the occupancy map.
TEST_F(MovementTest, StopsBeforeARestingItemAndTheTurnEndsOnTheNextFrame) {
    board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(5, 6), false);
    GameItem* item = addOrbiting(board, outlineIndexOf(board, Vec2(0, 6)));
    requestLaunch(board);
    int stoppedAt = -1, endedAt = -1;
    for (int frame = 0; frame < 600 && endedAt < 0; ++frame) {
        step();
        if (stoppedAt < 0 && item->state == ItemState::Resting) {
            stoppedAt = frame;
            EXPECT_EQ(item->gridPos, Vec2(4, 6));
            EXPECT_EQ(board->getItemForGridPos(Vec2(4, 6)), item);
            EXPECT_EQ(item->getPosition(), board->getPointForGridPosCentered(Vec2(4, 6)));
            EXPECT_EQ(board->gameState, GameState::TurnEndRequested);
        }
        if (count("roundEnd") > 0) endedAt = frame;
    }
    ASSERT_GE(stoppedAt, 0);
    EXPECT_EQ(endedAt, stoppedAt + 1);
    EXPECT_EQ(board->getItemForGridPos(Vec2(4, 6)), item);
}

TEST_F(MovementTest, PlanetsMeetingHeadOnStopOnAdjacentCells) {
    // From 0 and 12 the planets reach 5 and 7 and both want cell 6, which only one of them may
    // take. The odd distances, such as 2 and 5, bring them side by side without such a contest,
    // and 3 and 4 already start adjacent.
    const struct { float left, right; } cases[] = {{0, 12}, {2, 5}, {3, 4}, {1, 8}};
    for (const auto& c : cases) {
        board->clear();
        GameItem* a = addFlyer(Vec2(c.left, 6), Vec2(1, 0));
        GameItem* b = addFlyer(Vec2(c.right, 6), Vec2(-1, 0));
        for (int i = 0; i < 20 && board->gameState == GameState::Flight; ++i)
            oneStep();
        EXPECT_EQ(a->state, ItemState::Resting);
        EXPECT_EQ(b->state, ItemState::Resting);
        EXPECT_EQ(b->gridPos.x - a->gridPos.x, 1.f) << c.left << " meets " << c.right;
        EXPECT_EQ(board->getItemForGridPos(a->gridPos), a);
        EXPECT_EQ(board->getItemForGridPos(b->gridPos), b);
    }
}

TEST_F(MovementTest, AChainFliesOnBehindTheItemAhead) {
    // Both list orders are tried. When the rear item is handled first, the cell ahead still holds
    // the front item, and the board has to see that the front item is about to leave it.
    for (bool leaderFirst : {false, true}) {
        board->clear();
        board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(8, 6), false);
        GameItem* back = nullptr;
        GameItem* front = nullptr;
        if (leaderFirst) front = addFlyer(Vec2(4, 6), Vec2(1, 0));
        back = addFlyer(Vec2(3, 6), Vec2(1, 0));
        if (!leaderFirst) front = addFlyer(Vec2(4, 6), Vec2(1, 0));
        for (int i = 1; i <= 2; ++i) {
            oneStep();
            // No gap opens: the one behind moves in the same step as the one ahead.
            EXPECT_EQ(back->gridPos, Vec2(3.f + i, 6)) << leaderFirst;
            EXPECT_EQ(front->gridPos, Vec2(4.f + i, 6)) << leaderFirst;
        }
        // The front item stops on 7, before the asteroid on 8. Only then does the rear item have
        // something at rest ahead of it, and it stops on 6.
        for (int i = 0; i < 5 && board->gameState == GameState::Flight; ++i)
            oneStep();
        EXPECT_EQ(board->getItemForGridPos(Vec2(7, 6)), front);
        EXPECT_EQ(board->getItemForGridPos(Vec2(6, 6)), back);
    }
}

TEST_F(MovementTest, DiagonalFlyerIsBlockedBySideNeighbours) {
    // The step from (1, 1) to (2, 2) passes between (2, 1) and (1, 2), and an item on either one
    // blocks it although (2, 2) is free. The blocker on (9, 9) shows that a free diagonal is flown
    // to its end.
    const struct {
        Vec2 blocker;
        bool stopsAtOneOne;
    } cases[] = {{{2, 1}, true}, {{1, 2}, true}, {{9, 9}, false}};
    for (const auto& c : cases) {
        board->clear();
        board->addStaticGameItem(ItemType::Asteroid, 0, c.blocker, false);
        GameItem* item = addOrbiting(board, outlineIndexOf(board, Vec2(0, 0)));
        eng::RefPtr<GameItem> keep = item;
        requestLaunch(board);
        world->runUntilTurnEnd();
        if (c.stopsAtOneOne) {
            EXPECT_EQ(board->getItemForGridPos(Vec2(1, 1)), item);
        } else {
            EXPECT_EQ(item->gridPos, Vec2(8, 8)); // just before the far blocker on the diagonal
        }
    }
}

TEST_F(MovementTest, GammaRayBurstClearsThreePlanetsAndIsLostAtTheEdge) {
    board->setLives(2);
    for (float x : {3.f, 5.f, 7.f})
        board->addStaticGameItem(ItemType::Planet, 1, Vec2(x, 6), false);
    GameItem* ray = addOrbiting(board, outlineIndexOf(board, Vec2(0, 6)), ItemType::GammaRayBurst);
    eng::RefPtr<GameItem> keep = ray;
    requestLaunch(board);
    for (int frame = 0; frame < 600 && ray->state != ItemState::Resting; ++frame)
        step();
    EXPECT_EQ(ray->gridPos, Vec2(12, 6));
    // Each destroyed planet gives 10 points and announces the score on its own, hence 30 points
    // and three events.
    EXPECT_FLOAT_EQ(board->getScore(), 30.f);
    EXPECT_EQ(count("game_score_changed"), 3);
    for (float x : {3.f, 5.f, 7.f})
        EXPECT_EQ(board->getItemForGridPos(Vec2(x, 6)), nullptr);
    // A lost special costs no life and leaves no dead indicator.
    EXPECT_EQ(board->getLifes(), 2);
    EXPECT_TRUE(board->deadIndicators.empty());
    EXPECT_EQ(ray->getOpacity(), 40);
}

TEST_F(MovementTest, GammaRayDestroysASpecialThatStoppedEarlierInTheSameFlight) {
    // The supernova stops on (4, 6) beside an asteroid; the ray coming down column 4 later
    // destroys it. At the turn end the destroyed supernova must not act any more.
    GameItem* rock = board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(5, 6), false);
    GameItem* nova = addFlyer(Vec2(3, 6), Vec2(1, 0), ItemType::Supernova);
    addFlyer(Vec2(4, 9), Vec2(0, -1), ItemType::GammaRayBurst);
    // After two steps the supernova has moved to (4, 6) and been stopped by the rock on (5, 6),
    // while the ray has come down from row 9 to row 7. The ray's third step hits the supernova.
    oneStep();
    oneStep();
    EXPECT_EQ(nova->state, ItemState::Resting);
    for (int i = 0; i < 20 && board->gameState == GameState::Flight; ++i)
        oneStep();
    EXPECT_EQ(board->getItemForGridPos(Vec2(4, 6)), nullptr);
    step(30); // the destroyed supernova has left the board
    world->runUntilTurnEnd();
    EXPECT_EQ(count("roundEnd"), 1);
    // The rock is a direct neighbour of the supernova's cell, so its unchanged type shows that the
    // destroyed item did not act at the turn end.
    EXPECT_EQ(rock->type, ItemType::Asteroid);
    EXPECT_EQ(checkConsistency(board), "");
}

TEST_F(MovementTest, SpeedBoostShortensStepsWhileATouchIsHeld) {
    board->speedBoost = true;
    touch(eng::EventTouch::EventCode::BEGAN);
    EXPECT_DOUBLE_EQ(board->pressStartTime, board->elapsedTime);
    const struct {
        int frames;
        float factor;
    } cases[] = {{18, 1.f}, {18, 1.f / (1.5f * 1.5f)}, {24, 0.25f}, {30, 0.25f}};
    for (const auto& c : cases) {
        step(c.frames);
        EXPECT_NEAR(board->stepDuration, 0.25f * c.factor, 1e-4f)
            << board->elapsedTime - board->pressStartTime;
    }
    const float timer = board->stepTimer;
    touch(eng::EventTouch::EventCode::ENDED);
    EXPECT_FLOAT_EQ(board->stepDuration, 0.25f);
    // Going back from 0.0625 s to 0.25 s makes the step four times longer. The timer grows by the
    // same factor, so the item keeps its share of the way to the next cell and does not jump.
    EXPECT_NEAR(board->stepTimer, timer * 4, 1e-5f);
    EXPECT_EQ(board->pressStartTime, -1);
    // With no touch held the boost applies in full at once.
    step(1);
    EXPECT_FLOAT_EQ(board->stepDuration, 0.25f * 0.25f);
    board->speedBoost = false;
    touch(eng::EventTouch::EventCode::BEGAN);
    touch(eng::EventTouch::EventCode::ENDED);
    step(1);
    EXPECT_FLOAT_EQ(board->stepDuration, 0.25f);
}

// The value -1 in pressStartTime means that no touch is held. A press that arrives while
// interaction is off must leave it so, or the boost would start to build up from it.
TEST_F(MovementTest, BoardTouchesAreIgnoredWhileInteractionIsOff) {
    board->setUserInteractionEnabled(false);
    touch(eng::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(board->pressStartTime, -1);
    board->setUserInteractionEnabled(true);
    touch(eng::EventTouch::EventCode::BEGAN);
    EXPECT_GE(board->pressStartTime, 0);
}

// A redirect during orbit starts the flight without a launch. Moving right along row 12 leads over
// rim cells all the way, so a rim cell alone does not end the flight; the items are lost where no
// cell follows.
TEST_F(MovementTest, RedirectWhileOrbitingSlidesTheTopRowOffTheCorner) {
    board->setLives(5);
    GameItem* a = addOrbiting(board, 2);
    GameItem* b = addOrbiting(board, 5);
    eng::RefPtr<GameItem> keepA = a, keepB = b;
    step(20); // one orbit step: they now sit on (3, 12) and (6, 12)
    board->redirectFlyingItems(Vec2(1, 0));
    EXPECT_EQ(board->gameState, GameState::Flight);
    EXPECT_EQ(a->state, ItemState::Flying);
    world->runUntilTurnEnd();
    EXPECT_EQ(a->gridPos, Vec2(12, 12));
    // Both items can end on the same corner because a lost item is not listed there and so does
    // not block the next one. Each costs its own life, 5 - 2 = 3.
    EXPECT_EQ(b->gridPos, Vec2(12, 12));
    EXPECT_EQ(board->getLifes(), 3);
    EXPECT_EQ(board->deadIndicators.size(), 2u);
}

// A halt is not a turn end: items stop where they are drawn, possibly between two cells, and no
// roundEnd follows until the turn end is requested. That later step picks the cell under the drawn
// position and moves the item to its centre.
TEST_F(MovementTest, HaltFreezesAndTheTurnEndRestsItemsWhereTheyAreDrawn) {
    GameItem* item = addOrbiting(board, outlineIndexOf(board, Vec2(6, 0)), ItemType::Planet, 3);
    requestLaunch(board);
    step(15 * 3 + 7); // a launch and three steps up, halfway into the fourth
    board->gameState = GameState::HaltRequested;
    // 7 of the 15 frames of this step have passed, so 10 more are enough to cross the boundary.
    step(10); // it freezes at the next step boundary
    EXPECT_EQ(item->impulse, Vec2::ZERO);
    EXPECT_EQ(item->state, ItemState::Resting);
    const Vec2 frozen = item->getPosition();
    step(20);
    EXPECT_EQ(item->getPosition(), frozen);
    EXPECT_EQ(count("roundEnd"), 0);
    board->gameState = GameState::TurnEndRequested;
    step(1);
    EXPECT_EQ(count("roundEnd"), 1);
    EXPECT_EQ(item->gridPos, board->getGridPosForPoint(frozen));
    EXPECT_EQ(board->getItemForGridPos(item->gridPos), item);
    EXPECT_EQ(item->getPosition(), board->getPointForGridPosCentered(item->gridPos));
}

TEST_F(MovementTest, AnAsteroidHaltedOnTheRimStaysListedAndSpawningThereIsSafe) {
    GameItem* rock = addOrbiting(board, outlineIndexOf(board, Vec2(0, 6)), ItemType::Asteroid);
    requestLaunch(board);
    // The halt replaces the launch request before a frame runs, so the rock comes to rest on its
    // start cell on the rim. The turn end then lists it there and still leaves a dead indicator.
    board->gameState = GameState::HaltRequested;
    step(1);
    board->gameState = GameState::TurnEndRequested;
    step(1);
    ASSERT_EQ(board->getItemForGridPos(Vec2(0, 6)), rock);
    ASSERT_EQ(board->deadIndicators.size(), 1u);

    // Spawn right onto that cell: the new item orbits on over it; the rock keeps its cell.
    board->flyingItems.clear();
    Phases::Pattern one(Phases::Color1);
    // The spawn cell is random, so the loop spawns until the newest item lands on (0, 6). The
    // earlier spawns stay in flyingItems and are launched along with it. The assertion after the
    // loop catches the case where 200 tries were not enough.
    for (int i = 0; i < 200; ++i) {
        board->spawnItems(one);
        if (board->flyingItems.back()->gridPos == Vec2(0, 6)) break;
    }
    GameItem* spawned = board->flyingItems.back();
    ASSERT_EQ(spawned->gridPos, Vec2(0, 6));
    // A spawned item must not take over the listing of the cell it starts on, or the rock would be
    // lost to the occupancy map.
    EXPECT_EQ(board->getItemForGridPos(Vec2(0, 6)), rock);
    requestLaunch(board);
    world->runUntilTurnEnd();
    EXPECT_EQ(board->getItemForGridPos(Vec2(0, 6)), rock);
    EXPECT_EQ(checkConsistency(board), "");
}

// With no item in flight, none can come to rest and bring on the turn end, so the empty flight has
// to end by itself. Otherwise the board would stay in Flight and accept no new launch.
TEST_F(MovementTest, LaunchingNothingEndsTheTurn) {
    requestLaunch(board);
    world->runUntilTurnEnd(5);
    EXPECT_EQ(count("roundEnd"), 1);
    EXPECT_EQ(board->gameState, GameState::Orbit);
}

TEST_F(MovementTest, TwoItemsOnOneCellSentBackTheWayTheyCameDoNotLockUp) {
    // Two items that flew together onto one cell, then redirected backward: each waits on the
    // other's previous cell, a ring the chain test must not follow forever.
    GameItem* a = addFlyer(Vec2(5, 5), Vec2(1, 0));
    GameItem* b = addFlyer(Vec2(5, 5), Vec2(1, 0));
    // The previous cell is set by hand to the one both items want next, which makes each of them
    // look as if it were blocking the other.
    a->lastGridPos = b->lastGridPos = Vec2(4, 5);
    board->redirectFlyingItems(Vec2(-1, 0));
    ASSERT_EQ(a->gridPos, Vec2(5, 5));
    for (int i = 0; i < 20 && board->gameState == GameState::Flight; ++i)
        oneStep();
    EXPECT_NE(board->gameState, GameState::Flight);
    EXPECT_EQ(checkConsistency(board), "");
}

TEST_F(MovementTest, ErrorOffsetReanchorsOnTheDrawnCell) {
    GameItem* item = addOrbiting(board, 3);
    step(15 + 8); // mid-way between (4, 12) and (5, 12)
    const Vec2 drawn = item->getPosition();
    board->calcErrorOffset();
    // The cell is looked up 2 points ahead of the drawn position, so an item drawn just short of a
    // border already counts for the cell it is entering.
    EXPECT_EQ(item->gridPos, board->getGridPosForPoint(drawn + item->impulse * 2.f));
    // The offset is the gap between the new cell's centre and the drawn point. Subtracting it from
    // the centre gives the old drawn position, so changing the cell does not make the picture
    // jump.
    EXPECT_EQ(item->errorOffset, board->getPointForGridPosCentered(item->gridPos) - drawn);
    EXPECT_GE(board->stepTimer, 0.5f * board->baseStepDuration);
}

TEST_F(MovementTest, ABoostedStepThatCatchesUpNeverDrawsPastItsCell) {
    // The boost switched on late in a step shortens it to a quarter at once; the steps then catch
    // up frame by frame, and the item must never be drawn beyond the cell it moves into.
    GameItem* item = addFlyer(Vec2(9, 6), Vec2(1, 0));
    // 12 frames put about 0.2 s on the timer. With the boost the step lasts only 0.0625 s, so
    // about three steps are overdue at once, and an unlimited share of the step would draw the
    // item past its cell.
    step(12);
    board->speedBoost = true;
    for (int frame = 0; frame < 60 && item->state == ItemState::Flying; ++frame) {
        step();
        // During a step gridPos already names the cell being entered, so its centre is the
        // furthest point the picture may reach.
        const float target = board->getPointForGridPosCentered(item->gridPos).x;
        EXPECT_LE(item->getPositionX(), target + 0.01f) << frame;
        EXPECT_LE(item->getPositionX(), 520.f) << frame;
    }
    EXPECT_EQ(item->gridPos, Vec2(12, 6));
}

// Each axis is decided on its own: 0 gives +1, 12 gives -1 and anything between gives 0. So (0,
// 12) flies (1, -1) and (9, 12) flies (0, -1).
TEST_F(MovementTest, LaunchSendsEveryItemAwayFromItsEdge) {
    const struct {
        Vec2 cell, impulse;
    } cases[] = {
        {{0, 0}, {1, 1}}, {{0, 12}, {1, -1}}, {{12, 12}, {-1, -1}}, {{12, 0}, {-1, 1}},
        {{0, 6}, {1, 0}}, {{12, 3}, {-1, 0}}, {{6, 0}, {0, 1}},     {{9, 12}, {0, -1}},
    };
    std::vector<GameItem*> items;
    for (const auto& c : cases)
        items.push_back(addOrbiting(board, outlineIndexOf(board, c.cell)));
    // An item already inside the board keeps the direction it has.
    GameItem* inner = addOrbiting(board, 0);
    // The item is created on the rim and then moved by hand, since addOrbiting places items by
    // outline index only.
    inner->gridPos = Vec2(5, 5);
    inner->impulse = Vec2(0, -1);
    board->gameState = GameState::LaunchRequested;
    board->stepTimer = board->stepDuration;
    step(1);
    EXPECT_EQ(board->gameState, GameState::Flight);
    EXPECT_FLOAT_EQ(board->stepTimer, board->baseStepDuration); // the first move comes next frame
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->impulse, cases[i].impulse) << cases[i].cell.x << "," << cases[i].cell.y;
        EXPECT_EQ(items[i]->state, ItemState::Flying);
        EXPECT_GT(items[i]->getScale(), 1.35f); // the launch pop starts at 1.4
    }
    EXPECT_EQ(inner->impulse, Vec2(0, -1));
    // The launch left the timer at a full step, so a single frame is enough for the first move.
    step(1);
    EXPECT_EQ(items[4]->gridPos, Vec2(1, 6));
    step(40);
    EXPECT_FLOAT_EQ(items[4]->getScale(), 1.f);
}

TEST_F(MovementTest, AnItemCrossingAnotherItemsPathWaitsUntilItHasPassed) {
    // A flies right along row 6, B flies up column 4 and wants (4, 6) right as A takes it. The one
    // listed first goes on; the other stays put while the first is on that cell or just left it.
    for (bool rightFirst : {true, false}) {
        board->clear();
        GameItem* right = nullptr;
        GameItem* up = nullptr;
        if (rightFirst) right = addFlyer(Vec2(3, 6), Vec2(1, 0));
        up = addFlyer(Vec2(4, 5), Vec2(0, 1));
        if (!rightFirst) right = addFlyer(Vec2(3, 6), Vec2(1, 0));
        GameItem* first = rightFirst ? right : up;
        GameItem* second = rightFirst ? up : right;
        const Vec2 start = second->gridPos;
        // With the right flyer first, it is on (4, 6) after step 1 and on (5, 6) after step 2,
        // with (4, 6) as its previous cell, so the other one waits both times. In step 3 the cell
        // is clear.
        for (int i = 1; i <= 2; ++i) {
            oneStep();
            EXPECT_EQ(second->gridPos, start) << rightFirst << " step " << i;
            // While it waits, the previous cell equals the current one, so the item is drawn
            // standing still. It stays Flying, because what blocks it is itself in flight.
            EXPECT_EQ(second->lastGridPos, start);
            EXPECT_EQ(second->state, ItemState::Flying);
        }
        oneStep();
        EXPECT_EQ(second->gridPos, Vec2(4, 6)) << rightFirst;
        EXPECT_EQ(first->gridPos, Vec2(4, 6) + first->impulse * 2.f) << rightFirst;
    }
}

TEST_F(MovementTest, TurnBonusByTheDraw) {
    // The turn end's first draw r (mod 100) decides the bonus: 2 up to 30, 1 up to 90, 3 above.
    const struct {
        long r;
        float bonus;
    } cases[] = {{0, 2}, {30, 2}, {31, 1}, {90, 1}, {91, 3}, {99, 3}};
    for (const auto& c : cases) {
        // Looks for a seed whose first draw gives r. The limits on both sides, 30 and 31 as well
        // as 90 and 91, are tried, so a shifted comparison would show.
        long seed = 1;
        for (;; ++seed) {
            srand48(seed);
            if (lrand48() % 100 == c.r) break;
        }
        board->clear();
        board->setScore(0, true);
        // The search has used up the first draw, so the seed is set again right before the turn
        // end. A draw added before the bonus would change the results.
        srand48(seed);
        board->stopAllCompletely(); // an empty board: no reactions, no phase change
        EXPECT_FLOAT_EQ(board->getScore(), c.bonus) << "r = " << c.r;
    }
}

TEST_F(MovementTest, GammaRayBurstDrawsTwiceForEveryBlockerItLooksAt) {
    // Each blocker, destroyed or only passed (a flying item in the way), costs one pitch draw and
    // one file draw; a free cell costs none.
    const struct {
        const char* name;
        Vec2 from, impulse;
        std::vector<Vec2> resting;
        bool crossing;
        int draws;
        float score;
    } cases[] = {
        {"free", {3, 6}, {1, 0}, {}, false, 0, 0},
        {"one ahead", {3, 6}, {1, 0}, {{4, 6}}, false, 2, 10},
        {"diagonal with both sides", {3, 3}, {1, 1}, {{4, 4}, {4, 3}, {3, 4}}, false, 6, 30},
        {"a flyer in the way", {3, 6}, {1, 0}, {}, true, 2, 0},
    };
    for (const auto& c : cases) {
        board->clear();
        board->setScore(0, true);
        for (const Vec2& cell : c.resting)
            board->addStaticGameItem(ItemType::Planet, 1, cell, false);
        GameItem* ray = addFlyer(c.from, c.impulse, ItemType::GammaRayBurst);
        // The crossing flyer is created on (4, 5) and then put by hand onto (4, 6), the cell the
        // ray wants. The ray passes it without destroying it, so no points are added, yet it costs
        // two draws.
        if (c.crossing) addFlyer(c.from + c.impulse + Vec2(0, -1), Vec2(0, 1))->gridPos = c.from + c.impulse;
        srand48(5);
        std::vector<long> sequence;
        for (int i = 0; i < 8; ++i)
            sequence.push_back(lrand48());
        srand48(5);
        board->processMovement(ray);
        // The next number shows how many draws were used: after three blockers with two draws each
        // it has to be entry 6 of the recorded sequence. Extra or missing draws would shift later
        // random choices in the same game.
        EXPECT_EQ(lrand48(), sequence[static_cast<size_t>(c.draws)]) << c.name;
        EXPECT_FLOAT_EQ(board->getScore(), c.score) << c.name;
        EXPECT_EQ(ray->gridPos, c.from + c.impulse) << c.name;
        for (const Vec2& cell : c.resting)
            EXPECT_EQ(board->getItemForGridPos(cell), nullptr) << c.name;
    }
}

TEST_F(MovementTest, TrailsOfOrbitAndFlightDifferInOpacityAndDepth) {
    GameItem* item = addOrbiting(board, 3, ItemType::Planet, 2);
    const struct {
        int state;
        int z, baseOpacity;
    } cases[] = {{GameState::Orbit, 1, 120}, {GameState::Flight, 0, 50}};
    for (const auto& c : cases) {
        if (c.state == GameState::Flight) {
            item->state = ItemState::Flying;
            item->impulse = Vec2(0, -1);
        }
        board->gameState = c.state;
        for (int seed : {1, 2, 3}) {
            srand48(seed);
            // The opacity comes from the first draw after seeding, so the same seed predicts it:
            // 120 to 139 in orbit and 50 to 69 in flight. The seed is set again below because this
            // line uses that draw.
            const long expected = c.baseOpacity + lrand48() % 20;
            srand48(seed);
            const int before = trails(c.z);
            const Vec2 cell = item->gridPos;
            board->stepTimer = board->stepDuration;
            step(1);
            ASSERT_EQ(trails(c.z), before + 1) << c.state;
            eng::Node* trail = nullptr;
            // The loop has no break and ends on the last match, which is meant to be the newest
            // trail. The position check below would fail for an older one, since those mark cells
            // left earlier.
            for (eng::Node* child : board->contentNode->getChildren())
                if (child->getTag() != GameField::kItemTag && child->getLocalZOrder() == c.z &&
                    child != board->linesSprite)
                    trail = child;
            ASSERT_NE(trail, nullptr);
            // The trail marks the cell that the item has just left, so the cell is read before the
            // step is made.
            EXPECT_EQ(trail->getPosition(), board->getPointForGridPosCentered(cell)) << c.state;
            EXPECT_NEAR(trail->getOpacity(), expected, 3) << c.state << " seed " << seed;
            EXPECT_EQ(trail->getColor(), GameItem::getColorForID(2));
        }
    }
}

// Moving items draw over everything else of their row, among themselves in list order, whatever
// arrives on the board between two frames or between two steps.
TEST_F(MovementTest, MovingItemsDrawLastInTheirRowWhateverArrivesBetweenFrames) {
    GameItem* left = addOrbiting(board, outlineIndexOf(board, Vec2(0, 5)));
    // Two items along the top row, which stay in one row for a few steps.
    addOrbiting(board, outlineIndexOf(board, Vec2(3, 12)));
    addOrbiting(board, outlineIndexOf(board, Vec2(5, 12)));
    GameItem* resting = board->addStaticGameItem(ItemType::Planet, 1, Vec2(6, 8), false);
    board->gameState = GameState::Orbit;
    const auto expectMovingLastInRows = [&](int frame) {
        board->contentNode->sortAllChildren(); // as the next draw does
        std::map<int, std::vector<const eng::Node*>> rows, moving;
        for (const eng::Node* child : board->contentNode->getChildren())
            rows[child->getLocalZOrder()].push_back(child);
        for (const GameItem* item : board->flyingItems)
            if (item->impulse != Vec2::ZERO) moving[item->getLocalZOrder()].push_back(item);
        ASSERT_EQ(moving.size(), 2u) << "frame " << frame;
        for (const auto& [z, items] : moving) {
            const std::vector<const eng::Node*>& row = rows[z];
            ASSERT_GE(row.size(), items.size()) << "frame " << frame;
            EXPECT_TRUE(std::equal(items.begin(), items.end(), row.end() - (std::ptrdiff_t)items.size()))
                << "frame " << frame << ", row z " << z;
        }
    };
    // The first step gives the items their way round the rim; the next comes 15 frames later.
    board->stepTimer = board->stepDuration;
    step();
    for (int frame = 0; frame < 20; ++frame) {
        const int row = static_cast<int>(left->gridPos.y);
        switch (frame) {
        case 3: // a planet comes to rest in the left item's row
            board->addStaticGameItem(ItemType::Planet, 2, Vec2(3, (float)row), false);
            break;
        case 6: // the two items of the top row swap places in the list
            std::swap(board->flyingItems[1], board->flyingItems[2]);
            break;
        case 9: // a resting item is reordered into the left item's row
            resting->setLocalZOrder(100 - row);
            break;
        default:
            break;
        }
        step();
        expectMovingLastInRows(frame);
    }
    EXPECT_NE(left->gridPos, board->outline[static_cast<size_t>(outlineIndexOf(board, Vec2(0, 5)) + 1)])
        << "a second step came within the frames";
}
