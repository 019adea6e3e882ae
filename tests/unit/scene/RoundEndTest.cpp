// The end of a turn and of a round: revival, the tutorial's refill, hands, and the game-over
// screen with its records, unlock notices and game-service posts.
#include "tests/unit/scene/RoundTestSupport.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Unlockables.h"
#include "vnd/Share.h"

#include <climits>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

using namespace round_test;

// Ends turns by sending "roundEnd", the message a finished turn sends. What follows depends on the
// lives, score and scene fields set just before it: revival, refill, a hand, or game over.
class RoundEndTest : public RoundTest {
protected:
    // The turn ends with no life left and the given board score.
    void loseWithScore(float score) {
        // Score, bonus and lives have to be in place before the message, since the turn end works
        // from them. The bonus is zeroed because it is added to the board's score, so the round
        // ends with `score` itself.
        board->setScore(score, true);
        fieldsOf(scene)._bonusPoints = 0;
        board->setLives(0);
        send("roundEnd");
    }
};

TEST_F(RoundEndTest, OneRevivalOfEvent11ThenGameOver) {
    settings()->setStringForKey("event_active_events", "11,3,");
    ASSERT_NE(startRound(), nullptr);
    ASSERT_TRUE(EventCollector::getInstance()->isEventActive(11));
    board->setLives(0);
    send("roundEnd");
    // The first turn end without lives spends the revival: two lives are handed out and the round
    // goes on. The second finds it already used, so the lives stay at 0 and the round is over.
    EXPECT_EQ(board->getLifes(), 2);
    EXPECT_TRUE(fieldsOf(scene)._revivalUsed);
    EXPECT_FALSE(scene->isGameOver());

    board->setLives(0);
    send("roundEnd");
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(board->getLifes(), 0);
}

TEST_F(RoundEndTest, WithoutAnEventTheLastLifeEndsTheRound) {
    ASSERT_NE(startRound(), nullptr);
    // Raised beforehand so that the false read after the turn end is the game over's doing and not
    // just an unset key.
    settings()->setBoolForKey("has_unfinished_game", true);
    board->setLives(0);
    send("roundEnd");
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game"));
    EXPECT_FALSE(board->isUserInteractionEnabled());
    EXPECT_TRUE(fieldsOf(scene)._gameOverPanel->isVisible());
    EXPECT_TRUE(fieldsOf(scene)._replayButton->isVisible());
    EXPECT_FALSE(fieldsOf(scene)._trackpad->isVisible());
    // A later turn end of the finished round does not end it again.
    service.clear();
    // A game over posts its score even while logged out, so ending the round a second time would
    // show up here as a postScore call.
    send("roundEnd");
    EXPECT_TRUE(service.empty());
}

TEST_F(RoundEndTest, TheReplayButtonIsShownWholeAfterAPauseEarlierInTheRound) {
    ASSERT_NE(startRound(), nullptr);
    scene->setPause(true);
    stepSeconds(0.6f);
    scene->setPause(false);
    // No step runs between resuming and losing, so an animation the resume has started on the
    // button is still under way when the game over shows it. The opacity is read at once and again
    // 0.6 s later, when such an animation would have had time to dim it.
    loseWithScore(20);
    EXPECT_TRUE(fieldsOf(scene)._replayButton->isVisible());
    EXPECT_EQ(fieldsOf(scene)._replayButton->getOpacity(), 255);
    stepSeconds(0.6f);
    EXPECT_EQ(fieldsOf(scene)._replayButton->getOpacity(), 255);
}

TEST_F(RoundEndTest, TheTutorialRefillsTheLives) {
    // Started at lesson 0, where the scene keeps the player alive: running out of lives brings
    // them back to 4 instead of ending the round.
    startRound(0);
    ASSERT_TRUE(fieldsOf(scene)._tutorialKeepsLives);
    board->setLives(0);
    send("roundEnd");
    EXPECT_EQ(board->getLifes(), 4);
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(RoundEndTest, ScoreOnThePanelWithBonusAndRank) {
    startRound();
    // The fraction is dropped, not rounded: 1234.9 with a bonus of 100 gives 1334, not 1335. The
    // label, the previous score, the rank and the stored record must all work from that same whole
    // number.
    board->setScore(1234.9f, true);
    fieldsOf(scene)._bonusPoints = 100;
    board->setLives(0);
    send("roundEnd");
    EXPECT_EQ(fieldsOf(scene)._scoreLabel->getString(), "1334");
    EXPECT_EQ(Unlockables::getInstance()->getPreviousScore(), 1334);
    const int p = Ranks::getInstance()->getPercentageForScore(1334);
    EXPECT_EQ(fieldsOf(scene)._percentageLabel->getString(), "Top " + std::to_string(p) + " %");
    EXPECT_EQ(settings()->getIntegerForKey("high_score"), 1334);
    EXPECT_EQ(fieldsOf(scene)._gameOverLabel->getString(), "NEW RECORD!");
}

// One finished round against a stored record: the record before it, the score it ends with, the
// header then shown, and the record the store holds afterwards.
struct RecordCase {
    const char* name;
    int highScore;
    int score;
    const char* header;
    int storedAfter;
};

class RecordTest : public RoundEndTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, HeaderAndStoredRecord) {
    const RecordCase& c = GetParam();
    settings()->setIntegerForKey("high_score", c.highScore);
    startRound();
    loseWithScore(static_cast<float>(c.score));
    EXPECT_EQ(fieldsOf(scene)._gameOverLabel->getString(), c.header);
    eng::UserDefault::destroyInstance(); // what is on disk
    EXPECT_EQ(settings()->getIntegerForKey("high_score"), c.storedAfter);
}

// The three scores surround the record of 500, which must be beaten and not just matched: 499 and
// 500 leave it alone, 501 replaces it. The lambda turns `name` into the test's name, so names must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Scores, RecordTest,
                         ::testing::Values(RecordCase{"Below", 500, 499, "GAME OVER", 500},
                                           RecordCase{"EqualIsNoRecord", 500, 500, "GAME OVER", 500},
                                           RecordCase{"Above", 500, 501, "NEW RECORD!", 501}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundEndTest, HighestPhaseIsKept) {
    settings()->setIntegerForKey("high_phase", 2);
    startRound();
    // The stored phase only rises: ending in phase 3 lifts the 2 to 3, and the next round, ending
    // in phase 1, leaves the 3 in place.
    board->currentPhase = 3;
    loseWithScore(10);
    EXPECT_EQ(settings()->getIntegerForKey("high_phase"), 3);
    scene->restart(true);
    board->currentPhase = 1;
    loseWithScore(10);
    EXPECT_EQ(settings()->getIntegerForKey("high_phase"), 3);
}

// A lesson reached and a final score, with whether the gravity-wave notice is due for that pair.
struct GravityNoticeCase {
    const char* name;
    int tutorialStep;
    int score;
    bool shown;
};

class GravityNoticeTest : public RoundEndTest, public ::testing::WithParamInterface<GravityNoticeCase> {};

TEST_P(GravityNoticeTest, ShownFrom150AfterTheFirstLessons) {
    const GravityNoticeCase& c = GetParam();
    startRound(c.tutorialStep);
    // Nothing else to unlock, so the banner list is the gravity-wave notice alone.
    for (int i = 0; i < Unlockables::kItemCount; ++i)
        Unlockables::getInstance()->setUnlocked(i, true);
    loseWithScore(static_cast<float>(c.score));
    // The whole list is compared, so an unexpected extra banner fails the case as much as a
    // missing one.
    const std::vector<std::string> expected =
        c.shown ? std::vector<std::string>{"GRAVITY WAVES UNLOCKED!"} : std::vector<std::string>{};
    EXPECT_EQ(bannerTexts(), expected);
}

// Both conditions are tried at their edges: at lesson 4 a score of 150 brings the notice and 149
// does not, while with step 6 even 5000 brings none.
INSTANTIATE_TEST_SUITE_P(Scores, GravityNoticeTest,
                         ::testing::Values(GravityNoticeCase{"Exactly150", 4, 150, true},
                                           GravityNoticeCase{"Only149", 4, 149, false},
                                           GravityNoticeCase{"AllLessonsDone", 6, 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundEndTest, UnlockValueEqualToTheScoreDoesNotUnlock) {
    startRound();
    // Points at a running count of the message, so it is read through the pointer after each
    // round. It isn't reset in between: 0 after the first loss, 1 after the second.
    int* changes = count("unlockablesChanges");
    auto* unlockables = Unlockables::getInstance();
    const int value = unlockables->getUnlockValueForItem(0);
    loseWithScore(static_cast<float>(value));
    EXPECT_FALSE(unlockables->isItemUnlocked(0));
    EXPECT_EQ(*changes, 0);

    scene->restart(true);
    // One point above the value is enough, as an unlock needs a score strictly greater than it.
    loseWithScore(static_cast<float>(value + 1));
    EXPECT_TRUE(unlockables->isItemUnlocked(0));
    EXPECT_EQ(*changes, 1);
    EXPECT_EQ(bannerTexts(), std::vector<std::string>{unlockables->getNameForItem(0) + " UNLOCKED!"});
}

TEST_F(RoundEndTest, ThreeUnlocksAreAnnouncedFourSecondsApart) {
    startRound();
    int* changes = count("unlockablesChanges");
    auto* unlockables = Unlockables::getInstance();
    // Above items 0, 1 and 2, below 3 and 5; 4 is never unlocked here.
    loseWithScore(static_cast<float>(unlockables->getUnlockValueForItem(2) + 1));
    // One message is sent for each item unlocked, even though all three unlock at the same turn
    // end.
    EXPECT_EQ(*changes, 3);
    EXPECT_FALSE(unlockables->isItemUnlocked(3));
    EXPECT_FALSE(unlockables->isItemUnlocked(4));
    EXPECT_EQ(bannerTexts(), (std::vector<std::string>{unlockables->getNameForItem(0) + " UNLOCKED!",
                                                       unlockables->getNameForItem(1) + " UNLOCKED!",
                                                       unlockables->getNameForItem(2) + " UNLOCKED!"}));
    // When each banner starts to slide in, to the frame.
    std::vector<eng::RefPtr<eng::Node>> spawned;
    // The references keep the banners alive for the loop below, which goes on reading their
    // position and visibility even if the scene has removed them by then.
    for (eng::Node* b : banners())
        spawned.emplace_back(b);
    // -1 stands for "not seen yet", so each banner's first matching frame is kept and later ones
    // don't overwrite it.
    std::vector<int> startFrame(spawned.size(), -1), shownFrame(spawned.size(), -1);
    for (int frame = 1; frame <= 9 * 60; ++frame) {
        step();
        for (size_t i = 0; i < spawned.size(); ++i) {
            // 1.95 × 960 = 1872 is taken as the height a banner waits at. It counts as sliding
            // once it is more than 1 below that, so a rounding error isn't mistaken for movement.
            if (startFrame[i] < 0 && spawned[i]->getPositionY() < 1.95f * 960 - 1) startFrame[i] = frame;
            if (shownFrame[i] < 0 && spawned[i]->isVisible()) shownFrame[i] = frame;
        }
    }
    // Four seconds are 240 frames, so the slides begin in frames 1, 241 and 481, all within the
    // 540 frames watched.
    EXPECT_EQ(startFrame, (std::vector<int>{1, 4 * 60 + 1, 8 * 60 + 1}));
    // A banner waiting above the screen is not drawn: it shows in the step its wait ends, the one
    // before it moves.
    EXPECT_EQ(shownFrame, (std::vector<int>{1, 4 * 60, 8 * 60}));
}

// A score at the turn end, and the threshold that must be waiting for the next hand afterwards.
struct HandCase {
    const char* name;
    float score;
    int next;
};

class HandSpawnTest : public RoundEndTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(HandSpawnTest, NextThreshold) {
    startRound();
    // Without this the later check for a hand would prove nothing, as it could have been there
    // from the start.
    ASSERT_EQ(board->hand, nullptr);
    fieldsOf(scene)._nextHandScore = 80;
    board->setScore(GetParam().score, true);
    send("roundEnd");
    EXPECT_NE(board->hand, nullptr);
    EXPECT_EQ(fieldsOf(scene)._nextHandScore, GetParam().next);
}

// One turn end skips every threshold the score has already reached instead of moving on by one:
// starting from 80, a score of 25000 leads straight to 1000000. Once 2000000 is reached the next
// is INT_MAX, which in practice means no further hand.
INSTANTIATE_TEST_SUITE_P(Scores, HandSpawnTest,
                         ::testing::Values(HandCase{"From85To400", 85, 400},
                                           HandCase{"From1450To2000", 1450, 2000},
                                           HandCase{"From25000To1000000", 25000, 1000000},
                                           HandCase{"PastTheListTo2000000", 1500000, 2000000},
                                           // A threshold reached exactly is passed: the next is above.
                                           HandCase{"From400To800", 400, 800},
                                           HandCase{"From1000000To2000000", 1000000, 2000000},
                                           HandCase{"PastTheLastNoMore", 2000000, INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundEndTest, AScoreThatStaysOnAThresholdBringsOneHand) {
    startRound();
    fieldsOf(scene)._nextHandScore = 400;
    board->setScore(400, true);
    send("roundEnd");
    ASSERT_NE(board->hand, nullptr);
    // The hand is collected; the score has not moved by the next turn ends.
    board->hand->removeFromParent();
    // The board's pointer is cleared as well as the node removed, because the check below reads
    // the pointer and a stale one would pass for a new hand.
    board->hand = nullptr;
    for (int i = 0; i < 3; ++i)
        send("roundEnd");
    EXPECT_EQ(board->hand, nullptr);
    // Reaching 400 moved the threshold on to 800, which a score still at 400 doesn't reach, so the
    // three later turn ends bring nothing.
    EXPECT_EQ(fieldsOf(scene)._nextHandScore, 800);
}

TEST_F(RoundEndTest, BelowTheNextHandScoreNoHand) {
    startRound();
    fieldsOf(scene)._nextHandScore = 80;
    board->setScore(79, true);
    send("roundEnd");
    EXPECT_EQ(board->hand, nullptr);
    EXPECT_EQ(fieldsOf(scene)._nextHandScore, 80);
}

TEST_F(RoundEndTest, AHandFadesOutAtTheNinthTurnEndOnceAHandWasEverCollected) {
    startRound();
    // A threshold of 0 is met by the score of a round just started, so the first turn end brings a
    // hand.
    fieldsOf(scene)._nextHandScore = 0;
    send("roundEnd");
    ASSERT_NE(board->hand, nullptr);
    // Held here because the board lets go of the hand and the scene later removes it, while its
    // opacity and parent are still to be read.
    eng::RefPtr<eng::Sprite> hand = board->hand;
    // Out of reach, so none of the turn ends below puts another hand in this one's place.
    fieldsOf(scene)._nextHandScore = 1000000;

    // Not before a hand was ever collected.
    for (int i = 0; i < 12; ++i)
        send("roundEnd");
    EXPECT_EQ(board->hand, hand);
    EXPECT_EQ(hand->getOpacity(), 255);

    settings()->setBoolForKey("first_hand_collected", true);
    // Counting starts with the flag: the twelve turn ends before it took nothing off. These eight
    // bring the opacity from 255 to 55, an average of 25 each.
    for (int i = 0; i < 8; ++i)
        send("roundEnd");
    EXPECT_EQ(board->hand, hand);
    EXPECT_EQ(hand->getOpacity(), 55);
    send("roundEnd");
    EXPECT_EQ(board->hand, nullptr);
    // At the ninth turn end the board drops its pointer at once, but the sprite stays in the tree
    // at full opacity for its fade and is gone within a second.
    EXPECT_EQ(hand->getOpacity(), 255);
    ASSERT_NE(hand->getParent(), nullptr);
    stepSeconds(1.f);
    EXPECT_EQ(hand->getParent(), nullptr);
}

// The game over keeps its records in one commit before the game service is told of the score (a
// write of its own to disk, slow enough to be killed in). A process killed anywhere after it finds
// every record of the round and the round no longer flagged as saved; the next start must not
// bring the lost round back to be played on.
TEST_F(RoundEndTest, EveryRecordOfTheLostRoundIsCommittedBeforeTheServiceHearsOfIt) {
    ASSERT_NE(startRound(), nullptr);
    scene->save(); // as going to the background does
    // Logged in, so that achievements are posted too and not the score alone.
    loggedIn = true;
    // What a process killed now leaves: the committed values, read through a connection of its own.
    auto committed = [this](const char* key) {
        sqlite3* db = nullptr;
        int value = -1;
        sqlite3_stmt* st = nullptr;
        // A second connection sees committed data and nothing of a transaction still open in the
        // game's own. The -1 stays if the file can't be opened or the key has no row, which sets
        // both apart from a stored 0.
        if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key=?1", -1, &st, nullptr) ==
                SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        // The statement has to be finalized before the close, or SQLite refuses to close the
        // connection. Both calls accept null, so a failed open or prepare needs no branch of its
        // own.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    };
    // Shows that the save reached the disk, so a 0 found later was committed by the game over.
    ASSERT_EQ(committed("has_unfinished_game"), 1);
    // The expected values further down follow this order.
    const char* const records[] = {"high_score",      "has_unfinished_game",  "prev_score",
                                   "unlocked_item_1", "d_a_lumora_score_600", "high_phase"};
    std::vector<std::vector<int>> atPost; // the records as committed when the service is called
    // Runs inside the service call, so it catches the store as it is at that moment. It refers to
    // locals of this test and must not be called once the test has returned.
    auto snapshot = [&](const std::vector<eng::NativeValue>&) {
        std::vector<int> values;
        for (const char* key : records)
            values.push_back(committed(key));
        atPost.push_back(values);
        return eng::NativeValue{};
    };
    auto* registry = eng::NativeCallRegistry::getInstance();
    registry->registerStaticMethod(vnd::GameCenter::kClassName, "postScore",
                                   vnd::GameCenter::kStringIntSignature, snapshot);
    registry->registerStaticMethod(vnd::GameCenter::kClassName, "postAchievement",
                                   vnd::GameCenter::kStringIntSignature, snapshot);
    board->currentPhase = 2;
    loseWithScore(1000);
    ASSERT_TRUE(scene->isGameOver());
    ASSERT_EQ(atPost.size(), 4u); // the score, then three achievements
    // The first snapshot has to match as well, so the flag of the 600 achievement is on disk
    // before that achievement is posted.
    for (const std::vector<int>& values : atPost)
        EXPECT_EQ(values, (std::vector<int>{1000, 0, 1000, 1, 1, 2}))
            << "best score, flag, previous score, unlock, achievement, phase";
}

TEST_F(RoundEndTest, ScoreAlwaysPostedAchievementsOnceInOrderWhileLoggedIn) {
    startRound();
    loseWithScore(1000);
    EXPECT_EQ(service, (std::vector<ServiceCall>{{"postScore", "lumora_best_scores", 1000}}));
    // Logged out, the achievement isn't marked as done, which leaves it to be posted by a later
    // round.
    EXPECT_FALSE(settings()->getBoolForKey("d_a_lumora_score_300"));

    loggedIn = true;
    service.clear();
    scene->restart(true);
    // The same score now earns 300, 600 and 1000. Reaching an achievement's score exactly is
    // enough, unlike an item's unlock value.
    loseWithScore(1000);
    EXPECT_EQ(service, (std::vector<ServiceCall>{{"postScore", "lumora_best_scores", 1000},
                                                 {"postAchievement", "lumora_score_300", 100},
                                                 {"postAchievement", "lumora_score_600", 100},
                                                 {"postAchievement", "lumora_score_1000", 100}}));

    service.clear();
    scene->restart(true);
    // The three already marked are not posted again, so 4000 adds just the 2000 and 4000 ones.
    loseWithScore(4000);
    EXPECT_EQ(service, (std::vector<ServiceCall>{{"postScore", "lumora_best_scores", 4000},
                                                 {"postAchievement", "lumora_score_2000", 100},
                                                 {"postAchievement", "lumora_score_4000", 100}}));
    // Drops the store held in memory, so the flags are read from a newly opened one.
    eng::UserDefault::destroyInstance();
    for (const char* key : {"d_a_lumora_score_300", "d_a_lumora_score_600", "d_a_lumora_score_1000",
                            "d_a_lumora_score_2000", "d_a_lumora_score_4000"})
        EXPECT_TRUE(settings()->getBoolForKey(key)) << key;
}

} // namespace

namespace {

using namespace round_test;

// Covers both ends of sharing: what the platform's share call receives once the picture is ready,
// and what happens when no picture can be made.
class ShareHandOverTest : public RoundTest {};

TEST_F(ShareHandOverTest, TheShareGetsTheExactTextLinkAndPicture) {
    std::vector<std::vector<eng::NativeValue>> shares;
    eng::NativeCallRegistry::getInstance()->registerStaticMethod(
        vnd::Share::kClassName, "shareDefault", vnd::Share::kShareSignature,
        [&](const std::vector<eng::NativeValue>& args) {
            shares.push_back(args);
            return eng::NativeValue{};
        });
    ASSERT_NE(startRound(), nullptr);
    // The text uses the whole part of score and bonus together: 1233.6 + 10 = 1243.6 is shared as
    // 1243.
    board->setScore(1233.6f, true);
    fieldsOf(scene)._bonusPoints = 10;
    // Sent directly, so the share is tried without a picture having been rendered.
    send("shareImageReady");
    board->setScore(0, true);
    fieldsOf(scene)._bonusPoints = 0;
    send("shareImageReady");
    ASSERT_EQ(shares.size(), 2u);
    const std::string link = vnd::Config::getInstance()->getValueForKey("webUrl");
    // If the key had no value, the comparison below could still hold with an empty link on both
    // sides.
    EXPECT_FALSE(link.empty());
    const std::string picture = dir + "/shareImage.png";
    EXPECT_EQ(shares[0], (std::vector<eng::NativeValue>{
                             "I scored 1243 Points in Lumora. No one can beat me! ", link, picture}));
    EXPECT_EQ(std::get<std::string>(shares[1].at(0)), "I scored 0 Points in Lumora. No one can beat me! ");
}

TEST_F(ShareHandOverTest, WithoutAGraphicsContextTheRequestIsRefusedAndLogged) {
    ASSERT_NE(startRound(), nullptr);
    int* ready = count("shareImageReady");
    ShareImage::getInstance()->renderWithScoreAndGameField(5, board);
    // The steps leave time for a message sent a few frames late. None may come, because
    // "shareImageReady" is what starts the share.
    step(3);
    EXPECT_EQ(*ready, 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"ERROR SAVING DATA"});
}

} // namespace
