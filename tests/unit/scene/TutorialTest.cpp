// The lessons of the first rounds: what each needs to finish, what it writes, and how it gives
// way to the next.
#include "tests/unit/scene/RoundTestSupport.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {

using namespace round_test;

// Sprites under `parent` showing a picture whose path ends in `name`.
int picturesNamed(eng::Node* parent, const std::string& name) {
    int n = 0;
    for (eng::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (!sprite || !sprite->getTexture()) continue;
        const std::string& path = sprite->getTexture()->getPath();
        // A picture on a sheet is known by its frame's name.
        eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        n +=
            (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) ||
            (frame && sprite->getSpriteFrame() == frame);
    }
    return n;
}

class TutorialTest : public RoundTest {
protected:
    void stops(int n) {
        for (int i = 0; i < n; ++i)
            send("stoppedPlanets");
    }
    int doneFlashes() { return picturesNamed(scene->getGameLayer(), "done.png"); }
    bool holdsCornerBlocks() {
        const int corners[4][2] = {{3, 3}, {3, 8}, {8, 3}, {8, 8}};
        for (int colour = 0; colour < 4; ++colour)
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 2; ++dy) {
                    GameItem* item =
                        board->getItemForGridPos(eng::Vec2(static_cast<float>(corners[colour][0] + dx),
                                                           static_cast<float>(corners[colour][1] + dy)));
                    if (!item || item->getType() != ItemType::Planet || item->getColorID() != colour)
                        return false;
                }
        return board->occupancy.size() == 16;
    }
};

TEST_F(TutorialTest, LessonZeroNeedsExactlyThreeStopsThenLessonOneAtTheTurnEnd) {
    ASSERT_NE(startRound(0), nullptr);
    EXPECT_EQ(scene->getTutorialStep(), 0);
    EXPECT_EQ(board->getLifes(), 4);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_0.png"), 1);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "swipeAtlas.png"), 1);
    EXPECT_EQ(board->flyingItems.size(), 2u);
    EXPECT_TRUE(board->occupancy.empty());

    stops(2);
    EXPECT_EQ(doneFlashes(), 0);
    EXPECT_FALSE(fieldsOf(scene)._tutorialAdvance);
    stops(1);
    EXPECT_EQ(doneFlashes(), 1);
    EXPECT_TRUE(fieldsOf(scene)._tutorialAdvance);
    stops(3); // no longer counted
    EXPECT_EQ(doneFlashes(), 1);

    board->setScore(6, true);
    send("roundEnd");
    EXPECT_EQ(scene->getTutorialStep(), 1);
    EXPECT_FALSE(fieldsOf(scene)._tutorialAdvance);
    EXPECT_TRUE(holdsCornerBlocks());
    // The lesson's fresh board starts from 0, and so does the score shown.
    EXPECT_EQ(board->getScore(), 0.f);
    EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), "0");
    // The lesson's pictures fade out and leave.
    stepSeconds(1.2f);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_0.png"), 0);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_1.png"), 1);
    EXPECT_EQ(doneFlashes(), 0);
    // The gone lesson's picture leaves the texture cache; the one shown stays.
    auto* cache = eng::TextureCache::getInstance();
    EXPECT_EQ(cache->getTextureForKey("assets/menuUI/tut_0.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("assets/menuUI/tut_1.png"), nullptr);
}

TEST_F(TutorialTest, LessonOneStartsOverAfterFiveStopsWithoutTwoCombinations) {
    ASSERT_NE(startRound(0), nullptr);
    scene->showTutorialStep(1);
    send("planetCombination");
    stops(4);
    EXPECT_EQ(picturesNamed(board, "gravityWaveFail.png"), 0);
    board->destroyItem(eng::Vec2(3, 3), 0); // the player changed the board
    stops(1);
    EXPECT_EQ(scene->getTutorialStep(), 1);
    EXPECT_EQ(picturesNamed(board, "gravityWaveFail.png"), 1);
    EXPECT_TRUE(holdsCornerBlocks());
    EXPECT_EQ(fieldsOf(scene)._tutorialCounter, 2);
    EXPECT_EQ(fieldsOf(scene)._tutorialStopCounter, 5);

    // Started over: one combination is not enough, two finish it.
    send("planetCombination");
    EXPECT_EQ(doneFlashes(), 0);
    send("planetCombination");
    EXPECT_EQ(doneFlashes(), 1);
    EXPECT_TRUE(fieldsOf(scene)._tutorialAdvance);
    stops(5);
    EXPECT_EQ(picturesNamed(board, "gravityWaveFail.png"), 1);
}

// A lesson started over shows its picture again at once: the picture stays in the texture cache
// when the first sprite has gone, and leaves it when the lesson is done and its sprite has gone.
TEST_F(TutorialTest, ALessonsPictureLeavesTheTextureCacheOnlyWithItsLastSprite) {
    ASSERT_NE(startRound(0), nullptr);
    auto* cache = eng::TextureCache::getInstance();
    const std::string tut1 = "assets/menuUI/tut_1.png";
    scene->showTutorialStep(1);
    scene->showTutorialStep(1);
    stepSeconds(1.2f);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_1.png"), 1);
    EXPECT_NE(cache->getTextureForKey(tut1), nullptr);

    send("planetCombination");
    send("planetCombination");
    ASSERT_TRUE(fieldsOf(scene)._tutorialAdvance);
    stepSeconds(1.2f);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_1.png"), 0);
    EXPECT_EQ(cache->getTextureForKey(tut1), nullptr);
}

TEST_F(TutorialTest, LessonTwoCountsAStopThatEndsATurnTwice) {
    ASSERT_NE(startRound(0), nullptr);
    scene->showTutorialStep(2);
    const std::vector<eng::Vec2> ring = board->getInnerOutline();
    ASSERT_EQ(board->occupancy.size(), ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ(board->getItemForGridPos(ring[i])->getColorID(), static_cast<int>(i % 3));

    stops(1);
    send("roundEnd");
    EXPECT_EQ(doneFlashes(), 1);
    EXPECT_EQ(scene->getTutorialStep(), 3);
    EXPECT_EQ(board->getLifes(), 1);
    EXPECT_FALSE(fieldsOf(scene)._tutorialKeepsLives);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._forwardButton, "tut_3.png"), 1);
}

TEST_F(TutorialTest, LessonThreeWritesFourAndShowsNoFurtherLesson) {
    ASSERT_NE(startRound(0), nullptr);
    scene->showTutorialStep(3);
    stops(2);
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 0);
    stops(1);
    eng::UserDefault::destroyInstance(); // what is on disk
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 4);
    EXPECT_TRUE(fieldsOf(scene)._tutorialNodes.empty());
    send("roundEnd");
    send("roundEnd");
    EXPECT_EQ(scene->getTutorialStep(), 3);
    EXPECT_TRUE(fieldsOf(scene)._tutorialNodes.empty());
    EXPECT_EQ(doneFlashes(), 0);
}

TEST_F(TutorialTest, LessonThreeCanBeLost) {
    ASSERT_NE(startRound(0), nullptr);
    scene->showTutorialStep(3);
    board->setLives(0);
    send("roundEnd");
    EXPECT_TRUE(scene->isGameOver());
}

struct GravityLessonCase {
    const char* name;
    int highScore;
    bool lesson;
};

class GravityLessonTest : public TutorialTest, public ::testing::WithParamInterface<GravityLessonCase> {};

TEST_P(GravityLessonTest, ShownFrom150AndFinishedAtATurnEnd) {
    settings()->setIntegerForKey("high_score", GetParam().highScore);
    ASSERT_NE(startRound(4), nullptr);
    EXPECT_EQ(scene->areGravityWavesDisabled(), !GetParam().lesson);
    EXPECT_EQ(picturesNamed(fieldsOf(scene)._trackpad, "tut_4.png"), GetParam().lesson ? 1 : 0);
    // Stops count down, but the lesson only finishes at a turn end.
    stops(3);
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 4);
    send("roundEnd");
    eng::UserDefault::destroyInstance();
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), GetParam().lesson ? 6 : 4);
}

// Turn ends count down as well: after two the step is still 4, and the third both reaches the end
// of the count and finishes the lesson.
TEST_F(TutorialTest, GravityLessonAlsoFinishesAfterThreeTurnEndsWithoutStops) {
    settings()->setIntegerForKey("high_score", 150);
    ASSERT_NE(startRound(4), nullptr);
    send("roundEnd");
    send("roundEnd");
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 4);
    send("roundEnd");
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 6);
}

// A finished lesson must not store its result again at later turn ends, or the 6 would overwrite
// the player's reset to 0.
TEST_F(TutorialTest, AResetOfTheLessonsAfterTheGravityLessonStaysForTheNextRound) {
    settings()->setIntegerForKey("high_score", 150);
    ASSERT_NE(startRound(4), nullptr);
    for (int i = 0; i < 3; ++i)
        send("roundEnd");
    ASSERT_EQ(settings()->getIntegerForKey("tutorial_step"), 6);
    // The player restarts the lessons from the settings and comes back to the same round.
    settings()->setIntegerForKey("tutorial_step", 0);
    settings()->flush();
    send("roundEnd");
    EXPECT_EQ(settings()->getIntegerForKey("tutorial_step"), 0);
}

INSTANTIATE_TEST_SUITE_P(HighScores, GravityLessonTest,
                         ::testing::Values(GravityLessonCase{"Below150", 149, false},
                                           GravityLessonCase{"From150", 150, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One stop before the restart and two after it must not finish the lesson, so the old count is
// dropped. The same check would catch a listener registered twice, as two stops would then count
// as four.
TEST_F(TutorialTest, ARoundRestartedInTheMiddleOfALessonCountsEachStopOnce) {
    ASSERT_NE(startRound(0), nullptr);
    stops(1);
    scene->restart(true);
    stops(2);
    EXPECT_EQ(doneFlashes(), 0);
    stops(1);
    EXPECT_EQ(doneFlashes(), 1);
}

// Other parts of the game listen to the same events as the lessons (the automatic player counts
// the groups); a lesson change, finished or failed, takes off only the lessons' own listeners.
TEST_F(TutorialTest, AForeignListenerOfTheLessonsEventsSurvivesEveryLessonChange) {
    ASSERT_NE(startRound(0), nullptr);
    int* foreignStops = count("stoppedPlanets");
    int* foreignGroups = count("planetCombination");
    stops(3);         // lesson 0 done
    send("roundEnd"); // lesson 1 shown
    ASSERT_EQ(scene->getTutorialStep(), 1);
    stops(5); // lesson 1 failed and started over
    send("planetCombination");
    send("planetCombination"); // lesson 1 done
    send("roundEnd");          // lesson 2 shown
    ASSERT_EQ(scene->getTutorialStep(), 2);
    stops(1);
    send("roundEnd"); // lesson 2 done, lesson 3 shown
    ASSERT_EQ(scene->getTutorialStep(), 3);
    stops(3);             // lesson 3 done
    scene->restart(true); // a fresh round, past the first lessons
    stops(1);
    send("planetCombination");
    EXPECT_EQ(*foreignStops, 13);
    EXPECT_EQ(*foreignGroups, 3);
}

} // namespace
