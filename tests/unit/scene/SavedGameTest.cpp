// The unfinished round through the real scene: what save writes, what the next start restores,
// and that a damaged file gives a fresh round.
#include "tests/unit/scene/RoundTestSupport.h"

#include "Classes/Game/GameItem.h"
#include "Classes/Game/Phases.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

#include <filesystem>

namespace {

using namespace round_test;

// The tests here work on the live scene, so startRound() has to succeed before setUpBoard() or
// addOrbiting() is called: both write straight through the board and the scene's fields.
class SavedGameTest : public RoundTest {
protected:
    // A board of known content: lives 3, 2 gravity waves, next hand at 400.
    void setUpBoard(float score) {
        board->clear();
        // These assignments fix the seven values that open the saved text, in the order revival
        // used, lives, score, bonus points, phase, gravity waves, next hand. A score of 120 gives
        // 0,3,120,0,0,2,400. A test that wants other values has to set them after this call, which
        // resets them all.
        fieldsOf(scene)._revivalUsed = false;
        board->setLives(3);
        board->setScore(score, true);
        fieldsOf(scene)._bonusPoints = 0;
        board->currentPhase = 0;
        board->setNumberOfGravityWaves(2);
        fieldsOf(scene)._nextHandScore = 400;
    }
    // Places an item on the orbit without a launch. The cell is taken from outline at the same
    // index that goes into orbitIndex, and the two must agree, because a restored item is checked
    // for exactly that. The index is not checked here, so it must lie inside the outline.
    GameItem* addOrbiting(int type, int colour, int index) {
        GameItem* item = board->addGameItem(board->outline[static_cast<size_t>(index)], false);
        item->orbitIndex = index;
        item->setState(ItemState::Orbiting);
        item->setType(type);
        item->setColorID(colour);
        board->flyingItems.push_back(item);
        return item;
    }
    // The board as the saved text would describe it, to compare two boards.
    std::string describe() {
        // Describing the board has side effects: it overwrites the saved file and can raise the
        // unfinished flag. A call made just before relaunch() therefore also prepares what that
        // launch restores.
        scene->save();
        return savedGame();
    }
};

TEST_F(SavedGameTest, ExampleRoundIsWrittenByteForByteAndFlagged) {
    ASSERT_NE(startRound(), nullptr);
    setUpBoard(120);
    addOrbiting(ItemType::Planet, 2, 5);
    board->addStaticGameItem(ItemType::Asteroid, 0, eng::Vec2(6, 6), false);
    // The flag has to be down beforehand, or the check after save() would prove nothing.
    ASSERT_FALSE(settings()->getBoolForKey("has_unfinished_game"));
    scene->save();
    // After the seven opening values comes the orbiting planet as type 0, colour 2, orbit index 5,
    // then -1 to end that list. The resting asteroid follows as type 1, colour 0, x 6, y 6, and a
    // second -1 ends the text. Each number, the last included, is followed by a comma.
    EXPECT_EQ(savedGame(), "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1,");
    eng::UserDefault::destroyInstance(); // what is on disk
    EXPECT_TRUE(settings()->getBoolForKey("has_unfinished_game"));
}

// One board and the whole text expected for it; orbiting and resting switch on fixed items, so an
// empty list can be tested on either side of its marker.
struct BoardCase {
    const char* name;
    float score;
    bool orbiting;
    bool resting;
    const char* text;
};

class SavedBoardTest : public SavedGameTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(SavedBoardTest, WrittenAs) {
    const BoardCase& c = GetParam();
    ASSERT_NE(startRound(), nullptr);
    setUpBoard(c.score);
    // Set after setUpBoard(), which puts both back to their unused values; the expected texts
    // therefore open with 1 and carry 35 in fourth place.
    fieldsOf(scene)._revivalUsed = true;
    fieldsOf(scene)._bonusPoints = 35;
    if (c.orbiting) addOrbiting(ItemType::Supernova, 3, 95);
    if (c.resting) {
        // The planet at (7, 2) is added first, yet the expected text lists the one at (2, 9)
        // before it, so the written order is not the order of adding.
        board->addStaticGameItem(ItemType::Planet, 1, eng::Vec2(7, 2), false);
        board->addStaticGameItem(ItemType::Planet, 3, eng::Vec2(2, 9), false);
    }
    scene->save();
    EXPECT_EQ(savedGame(), c.text);
}

// With no items the two end markers stand side by side as -1,-1. The score is cut, not rounded:
// 99.9 is written as 99. Orbit index 95 is the last one the format accepts for an outline of 96
// cells.
INSTANTIATE_TEST_SUITE_P(
    Boards, SavedBoardTest,
    ::testing::Values(BoardCase{"NoFlyingItems", 50, false, true, "1,3,50,35,0,2,400,-1,0,3,2,9,0,1,7,2,-1,"},
                      BoardCase{"EmptyBoard", 50, false, false, "1,3,50,35,0,2,400,-1,-1,"},
                      BoardCase{"FractionalScoreTruncated", 99.9f, true, false,
                                "1,3,99,35,0,2,400,2,3,95,-1,-1,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, NextStartRestoresTheSameRoundPaused) {
    ASSERT_NE(startRound(), nullptr);
    // A round played for a while: launches, flights and turn ends.
    for (int turn = 0; turn < 6; ++turn) {
        // Each turn is driven by writing the requested state and letting the scene run. The two
        // conditions only push a turn that is still in flight, or still waiting to halt, so a turn
        // that ended by itself is left alone.
        board->gameState = GameState::LaunchRequested;
        stepSeconds(1.5f);
        if (board->gameState == GameState::Flight) board->gameState = GameState::HaltRequested;
        stepSeconds(0.2f);
        if (board->gameState == GameState::HaltRequested) board->gameState = GameState::TurnEndRequested;
        stepSeconds(1.f);
    }
    // The half point cannot survive the save, which keeps whole points. A score of 30.5, for
    // example, is stored as 30, and with 12 bonus points the restored label must read 42.
    board->setScore(board->getScore() + 0.5f, true);
    fieldsOf(scene)._bonusPoints = 12;
    fieldsOf(scene)._revivalUsed = true;
    const std::string before = describe();
    // Guards against comparing two nearly empty boards. An empty board has 9 commas, seven for the
    // opening values and two for the markers; an orbiting item adds 3 and a resting one 4. More
    // than 12 therefore needs at least one resting item or two orbiting ones.
    ASSERT_GT(std::count(before.begin(), before.end(), ','), 12) << before;

    ASSERT_NE(relaunch(), nullptr);
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(scene->isPaused());
    // If this were true, startGame would begin a fresh round instead of showing the restored one,
    // as the damaged files below do.
    EXPECT_FALSE(fieldsOf(scene)._restartOnStart);
    EXPECT_EQ(board->gameState, GameState::Orbit);
    EXPECT_TRUE(fieldsOf(scene)._revivalUsed);
    EXPECT_EQ(fieldsOf(scene)._bonusPoints, 12);
    EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(),
              std::to_string(static_cast<int>(board->getScore()) + 12));
    for (GameItem* item : board->flyingItems) {
        EXPECT_EQ(item->getState(), ItemState::Orbiting);
        // The text holds only the orbit index of a flying item, so its cell has to be worked out
        // again from the outline on loading.
        EXPECT_EQ(item->gridPos, board->outline[static_cast<size_t>(item->orbitIndex)]);
    }

    // Entering the game shows it as it was, still paused.
    send("startGame");
    stepSeconds(0.5f);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_EQ(describe(), before);
}

TEST_F(SavedGameTest, ARoundPausedWithLivesBelowZeroIsRestoredAndEndsAtItsTurnEnd) {
    ASSERT_NE(startRound(), nullptr);
    setUpBoard(70);
    // The last life went and a second planet of the same flight was lost too.
    board->setLives(-1);
    scene->save();
    ASSERT_NE(relaunch(), nullptr);
    // A count of -1 is valid here and is not mistaken for an end marker, since the opening values
    // are read by position. The loss is then settled by the roundEnd event sent below.
    EXPECT_FALSE(fieldsOf(scene)._restartOnStart);
    EXPECT_EQ(board->getLifes(), -1);
    EXPECT_EQ(board->getScore(), 70.f);
    send("roundEnd");
    EXPECT_TRUE(scene->isGameOver());
}

TEST_F(SavedGameTest, ANonPlanetsColourIsIgnoredOnLoad) {
    // Two orbiting items follow the opening values: type 1 with colour 3 at index 7, and type 0, a
    // planet, with colour 3 at index 8. Only the planet may take over its 3. The resting asteroid
    // at (6, 6) carries colour 2.
    writeSavedGame("0,3,10,0,0,2,400,1,3,7,0,3,8,-1,1,2,6,6,-1,");
    settings()->setBoolForKey("has_unfinished_game", true);
    ASSERT_NE(startRound(), nullptr);
    ASSERT_EQ(board->flyingItems.size(), 2u);
    EXPECT_EQ(board->flyingItems[0]->getType(), ItemType::Asteroid);
    EXPECT_NE(board->flyingItems[0]->getColorID(), 3);
    EXPECT_EQ(board->flyingItems[1]->getColorID(), 3);
    // A resting item keeps the number it was written with.
    ASSERT_NE(board->getItemForGridPos(eng::Vec2(6, 6)), nullptr);
    EXPECT_EQ(board->getItemForGridPos(eng::Vec2(6, 6))->getColorID(), 2);
}

// The HUD of a restored round shows the round's own lives, gravity waves, score and phase from
// the first frame the scene draws, and still after the player enters it: the round is restored
// while the scene is built, when the board's change events reach no listener.
TEST_F(SavedGameTest, ARestoredRoundsHudShowsItsOwnLivesWavesScoreAndPhase) {
    // A picture may come from a sheet or from a file of its own, so the frame is looked up by file
    // name first, life_2.png for example. Both comparisons are by pointer, and the second relies
    // on addImage() returning the texture already loaded for that path.
    const auto showsPicture = [](const eng::Sprite* sprite, const std::string& path) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            return sprite->getSpriteFrame() == frame;
        return sprite->getTexture() == eng::TextureCache::getInstance()->addImage(path);
    };
    // Returns the texts of all banners on the layer rather than the first, so a second banner left
    // behind fails the comparison too.
    const auto phaseBanners = [this] {
        std::vector<std::string> texts;
        for (eng::Node* child : scene->getGameLayer()->getChildren())
            if (child->getTag() == GameScene::kPhaseBannerTag)
                if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->getString());
        return texts;
    };
    settings()->setIntegerForKey("tutorial_step", 6);
    settings()->flush();
    ASSERT_NE(launch(), nullptr);
    ASSERT_GT(Phases::getInstance()->getPhases().size(), 3u);
    for (int lives = 1; lives <= 4; ++lives) {
        for (int waves = 0; waves <= 5; ++waves) {
            // Spreads the phases over the combinations: 2 lives and 3 waves give (2 + 3) % 4 = 1,
            // whose banner reads "Phase 2".
            const int phase = (lives + waves) % 4;
            // The index below reaches 3, and relaunch() has run since the last check, so the
            // table's size is checked again for each combination.
            ASSERT_GT(Phases::getInstance()->getPhases().size(), 3u);
            const int score = Phases::getInstance()->getPhases()[static_cast<size_t>(phase)].minScore + 5;
            SCOPED_TRACE("lives " + std::to_string(lives) + ", waves " + std::to_string(waves) + ", phase " +
                         std::to_string(phase));
            writeSavedGame("0," + std::to_string(lives) + "," + std::to_string(score) + ",7," +
                           std::to_string(phase) + "," + std::to_string(waves) + ",400,-1,-1,");
            settings()->setBoolForKey("has_unfinished_game", true);
            settings()->flush();
            ASSERT_NE(relaunch(), nullptr);
            ASSERT_FALSE(fieldsOf(scene)._restartOnStart);
            ASSERT_EQ(board->getLifes(), lives);
            ASSERT_EQ(board->getNumberGravityWaves(), waves);
            // The first pass looks at the HUD before startGame is sent, the second after it and
            // one step. The event is sent at the end of the first pass, so both passes see the
            // same restored round.
            for (int entered = 0; entered < 2; ++entered) {
                SCOPED_TRACE(entered ? "entered" : "behind the title menu");
                EXPECT_TRUE(showsPicture(fieldsOf(scene)._livesSprite,
                                         "assets/sprites/life_" + std::to_string(lives) + ".png"));
                EXPECT_EQ(fieldsOf(scene)._shownLives, lives);
                ASSERT_EQ(fieldsOf(scene)._gravityWaveIcons.size(), 5u);
                for (int i = 0; i < 5; ++i) {
                    eng::Sprite* icon = fieldsOf(scene)._gravityWaveIcons[static_cast<size_t>(i)];
                    // Icons light up from the left index on: with 3 waves, icons 0 to 2 are opaque
                    // and white, and icons 3 and 4 are dimmed and grey.
                    EXPECT_EQ(icon->getOpacity(), i < waves ? 255 : 50) << "icon " << i;
                    EXPECT_EQ(icon->getColor(),
                              i < waves ? eng::Color3B(255, 255, 255) : eng::Color3B(140, 140, 140))
                        << "icon " << i;
                }
                EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), std::to_string(score + 7));
                if (!entered) {
                    EXPECT_EQ(phaseBanners(), std::vector<std::string>{"Phase " + std::to_string(phase + 1)});
                    send("startGame");
                }
                step();
            }
        }
    }
}

TEST_F(SavedGameTest, ARestoredPhasePlaysAtItsOwnPace) {
    const auto& phases = Phases::getInstance();
    writeSavedGame("0,3,2500,0,3,2,400,-1,-1,");
    settings()->setBoolForKey("has_unfinished_game", true);
    ASSERT_NE(startRound(), nullptr);
    ASSERT_GT(phases->getPhases().size(), 3u);
    // If phases 0 and 3 had the same turn time, the last check would also pass for a round left at
    // the first phase's pace.
    ASSERT_NE(phases->getPhases()[3].turnTime, phases->getPhases()[0].turnTime);
    EXPECT_EQ(board->getCurrentPhase(), 3);
    EXPECT_FLOAT_EQ(board->baseStepDuration, phases->getPhases()[3].turnTime);
}

// The round as plain values, read from the scene and handed back to another round: the same board,
// counters and scene values, paused as a restored round waits, at the phase's own pace.
TEST_F(SavedGameTest, ARoundStateReadFromTheSceneRestoresTheSameRound) {
    ASSERT_NE(startRound(), nullptr);
    setUpBoard(2512);
    fieldsOf(scene)._revivalUsed = true;
    fieldsOf(scene)._bonusPoints = 40;
    board->currentPhase = 3;
    board->setLives(2);
    board->setNumberOfGravityWaves(3);
    addOrbiting(ItemType::Planet, 2, 5);
    addOrbiting(ItemType::BlackHole, 0, 9);
    board->addStaticGameItem(ItemType::Asteroid, 0, eng::Vec2(6, 6), false);
    board->addStaticGameItem(ItemType::Planet, 1, eng::Vec2(7, 6), false);
    // Kept by value, so the restart below cannot change it. The displayed score is the sum of both
    // counters, 2512 + 40 = 2552.
    const RoundState before = scene->getRoundState();
    EXPECT_FLOAT_EQ(before.getDisplayedScore(), 2552);
    ASSERT_EQ(before.orbiting.size(), 2u);
    ASSERT_EQ(before.resting.size(), 2u);
    const std::string text = describe();

    scene->restart(true);
    // Shows that the restart really replaced the round; otherwise the comparison after
    // restoreRound() could pass without anything being restored.
    ASSERT_NE(scene->getRoundState().nextHandScore, 400);
    scene->restoreRound(before);
    const RoundState after = scene->getRoundState();
    EXPECT_EQ(describe(), text);
    EXPECT_FLOAT_EQ(after.score, 2512);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FLOAT_EQ(after.stepDuration, Phases::getInstance()->getPhases()[3].turnTime);
    EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), "2552");
}

TEST_F(SavedGameTest, TheFlagIsRaisedOnlyForACompleteFile) {
    ASSERT_NE(startRound(), nullptr);
    // A folder in the file's place: the write cannot complete.
    std::filesystem::create_directory(dir + "/ssai.ai");
    // The failure must reach the flag: raising it anyway would send the next start to a file that
    // is not there. One warning is expected for the failed write.
    scene->save();
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game"));
    EXPECT_EQ(warnings.size(), 1u);
}

struct DamagedCase {
    const char* name;
    const char* text; // nullptr: no file
};

class DamagedSaveTest : public SavedGameTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSaveTest, StartsAFreshRoundWithOneLogLine) {
    if (GetParam().text) writeSavedGame(GetParam().text);
    // The flag is raised even when there is no file, because it is what makes the launch try to
    // load. It is flushed with the lesson number so that both are in the stored settings before
    // the launch.
    settings()->setBoolForKey("has_unfinished_game", true);
    settings()->setIntegerForKey("tutorial_step", 6);
    settings()->flush();
    ASSERT_NE(launch(), nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(fieldsOf(scene)._restartOnStart);
    send("startGame");
    stepSeconds(0.5f);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(board->getScore(), 0.f);
    EXPECT_EQ(board->getLifes(), board->getMaxLifes());
    EXPECT_EQ(board->occupancy.size(), 8u); // the opening planets, nothing from the file
}

// Some cases break off inside the text; others are complete but hold a value out of range. Orbit
// index 96 is one past the last, 95, row 13 is one past 12, and 4000000000 does not fit a 32-bit
// int, whose largest value is 2147483647.
INSTANTIATE_TEST_SUITE_P(Files, DamagedSaveTest,
                         ::testing::Values(DamagedCase{"Missing", nullptr}, DamagedCase{"Empty", ""},
                                           DamagedCase{"EndsEarly", "0,3,500,0,"},
                                           DamagedCase{"EndsInARecord", "0,3,500,0,0,2,400,0,2,5,-1,1,0,6,"},
                                           DamagedCase{"OrbitIndexOutside",
                                                       "0,3,500,0,0,2,400,0,2,96,-1,-1,"},
                                           DamagedCase{"CellOutside", "0,3,500,0,0,2,400,-1,1,0,6,13,-1,"},
                                           DamagedCase{"UnknownType", "0,3,500,0,0,2,400,-1,9,0,6,6,-1,"},
                                           DamagedCase{"NumberTooLarge", "0,3,500,0,0,2,4000000000,-1,-1,"},
                                           DamagedCase{"Garbage", "{\"lives\": 3}"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
