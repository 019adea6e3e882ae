// The round's ends through the real executable, headless and scripted: the first round's lessons,
// a lost round with its game-over screen and shared picture, and a round that survives the
// application going away.
#include "engine/store/UserDefault.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::loadPicture;
using e2e::Picture;
using e2e::readText;

// Sets (or, given "", unsets) environment variables for its lifetime; the runs inherit them.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* was = std::getenv(name.c_str());
            _saved.push_back({name, was != nullptr, was ? was : ""});
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& s : _saved) {
            if (s.set)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> _saved;
};

class RoundRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / (std::string("round-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(data());
    }
    fs::path data() const { return dir / "data"; }
    std::string script(const std::string& name) const { return (fs::path(LUMORA_E2E_DIR) / name).string(); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Runs the game on the test's data folder; the share's pictures go to the test folder too.
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--headless", "--data-dir", data().string()};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir / "stdout.txt", dir / "stderr.txt");
    }
    std::string errors() const { return readText(dir / "stderr.txt"); }

    // Settings as the game left them (or sets some before a run).
    eng::UserDefault* store() {
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((data() / "settings.sqlite").string());
        return eng::UserDefault::getInstance();
    }
    void TearDown() override {
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
    }
    void lessonsDone() {
        eng::UserDefault* settings = store();
        settings->setIntegerForKey("tutorial_step", 6);
        settings->flush();
        eng::UserDefault::destroyInstance();
    }

    fs::path dir;
};

TEST_F(RoundRunTest, FirstRoundPlaysLessonsZeroToThreeThroughRealTouches) {
    ASSERT_EQ(run({"--frames", "2100", "--seed", "5", "--script", script("lessons.txt"), "--screenshot-at",
                   "470:" + file("lesson1.png")}),
              0)
        << errors();
    // Lesson 3 is only reached through lessons 0, 1 and 2, and only its end stores 4.
    EXPECT_EQ(store()->getIntegerForKey("tutorial_step"), 4);
    Picture lesson;
    ASSERT_TRUE(loadPicture(dir / "lesson1.png", lesson));
    EXPECT_EQ(lesson.width, 540);
}

// The screenshot `name` of this test, also kept in docs/lessons/ when LUMORA_UPDATE_DOCS is set.
void keepForDocs(const fs::path& shot, const std::string& name) {
    if (!std::getenv("LUMORA_UPDATE_DOCS")) return;
    const fs::path docs = fs::path(LUMORA_TEST_ASSETS_ROOT) / "docs" / "lessons";
    fs::create_directories(docs);
    fs::copy_file(shot, docs / name, fs::copy_options::overwrite_existing);
}

// A newcomer who does what the lesson pictures say passes every lesson at the first try: the
// three stops of lesson 0, two combinations in lesson 1 within its five stops, the ring's two
// turns, and lesson 3's one life kept through three sped-up flights (no game over, so no record).
TEST_F(RoundRunTest, ANewcomerFollowingTheLessonPicturesPassesEachAtTheFirstTry) {
    const std::vector<std::pair<int, std::string>> shots = {
        {75, "lesson-0.png"}, {470, "lesson-1.png"}, {1090, "lesson-2.png"}, {1596, "lesson-3.png"}};
    std::vector<std::string> args = {"--frames", "2150",     "--seed",
                                     "5",        "--script", script("newcomer_lessons.txt")};
    for (const auto& [frame, name] : shots) {
        args.push_back("--screenshot-at");
        args.push_back(std::to_string(frame) + ":" + file(name));
    }
    ASSERT_EQ(run(args), 0) << errors();
    EXPECT_EQ(errors().find("ignored"), std::string::npos) << errors();
    auto* settings = store();
    EXPECT_EQ(settings->getIntegerForKey("tutorial_step"), 4);
    EXPECT_EQ(settings->getIntegerForKey("high_score"), 0) << "the round was lost";
    for (const auto& [frame, name] : shots) {
        Picture shot;
        ASSERT_TRUE(loadPicture(dir / name, shot)) << name;
        keepForDocs(dir / name, name);
    }
}

// The gravity-wave lesson the same way: halted where a swipe sends the planets towards others,
// and swiped; it ends after three turns without a lost round.
TEST_F(RoundRunTest, ANewcomerFollowingTheGravityWavePicturePassesIt) {
    eng::UserDefault* settings = store();
    settings->setIntegerForKey("tutorial_step", 4);
    settings->setIntegerForKey("high_score", 150);
    settings->flush();
    eng::UserDefault::destroyInstance();
    ASSERT_EQ(run({"--frames", "700", "--seed", "5", "--script", script("newcomer_waves.txt"),
                   "--screenshot-at", "212:" + file("lesson-5.png")}),
              0)
        << errors();
    EXPECT_EQ(errors().find("ignored"), std::string::npos) << errors();
    settings = store();
    EXPECT_EQ(settings->getIntegerForKey("tutorial_step"), 6);
    EXPECT_EQ(settings->getIntegerForKey("high_score"), 150) << "no round was lost";
    Picture shot;
    ASSERT_TRUE(loadPicture(dir / "lesson-5.png", shot));
    keepForDocs(dir / "lesson-5.png", "lesson-5.png");
}

TEST_F(RoundRunTest, LostRoundShowsGameOverAndTheShareLeavesThePicture) {
    lessonsDone();
    // A home of the test's own with no pictures folder configured: the share must not reach it.
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const ScopedEnvironment environment(
        {{"HOME", home.string()}, {"XDG_PICTURES_DIR", ""}, {"XDG_CONFIG_HOME", ""}});
    ASSERT_EQ(run({"--frames", "1300", "--seed", "5", "--script", script("lost_round.txt"), "--screenshot-at",
                   "1190:" + file("gameover.png")}),
              0)
        << errors();
    EXPECT_TRUE(fs::is_empty(home)) << "the share wrote into the home folder";
    auto* settings = store();
    const int score = settings->getIntegerForKey("high_score");
    EXPECT_GT(score, 0);
    EXPECT_EQ(settings->getIntegerForKey("prev_score"), score);
    EXPECT_FALSE(settings->getBoolForKey("has_unfinished_game"));

    // The panel's share button, a red bar across the panel's lower part.
    Picture over;
    ASSERT_TRUE(loadPicture(dir / "gameover.png", over));
    EXPECT_GT(over.mean(0, 220, 480, 100, 20) - over.mean(1, 220, 480, 100, 20), 60);

    Picture shared;
    ASSERT_TRUE(loadPicture(data() / "shareImage.png", shared));
    EXPECT_EQ(shared.width, 700);
    EXPECT_EQ(shared.height, 400);
    EXPECT_NE(readText(dir / "stdout.txt").find("SAVED IMAGE\n"), std::string::npos);

    // The desktop's share keeps a copy of the picture with the text beside it, and the round's
    // replay under the round's name.
    std::vector<fs::path> pictures, texts, replays;
    ASSERT_TRUE(fs::is_directory(dir / "pictures"));
    for (const auto& entry : fs::directory_iterator(dir / "pictures")) {
        const fs::path ext = entry.path().extension();
        (ext == ".png" ? pictures : ext == ".lmr" ? replays : texts).push_back(entry.path());
    }
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0].filename(), "lumora-round-" + std::to_string(score) + ".lmr");
    EXPECT_EQ(readText(replays[0]), readText(data() / "replay_last.lmr"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(readText(pictures[0]), readText(data() / "shareImage.png"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(readText(texts[0]).find("I scored " + std::to_string(score) +
                                      " Points in Lumora. No one can beat me! "),
              std::string::npos)
        << readText(texts[0]);
}

// A round played by the keyboard alone is the round its touches play: the same seed and the same
// moves at the same frames, once by touches and once by keys (Space and Enter for the play icon
// and the trackpad, an arrow for the swipe, P for the pause button, Escape for the back button),
// leave the same saved round, the same settings and the same last picture; the lost one reaches
// the game-over screen with the same score.
TEST_F(RoundRunTest, KeyboardAlonePlaysTheSameRoundsAsTouches) {
    const struct {
        const char *touches, *keys, *seed;
        int frames;
    } rounds[] = {
        {"play.txt", "keys_play.txt", "4", 560},
        {"lost_round.txt", "keys_lost_round.txt", "5", 1190},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.keys);
        struct Result {
            std::string saved, picture;
            int highScore = -1, prevScore = -1, points = -1;
            bool unfinished = false;
        } result[2];
        const char* scripts[] = {round.touches, round.keys};
        for (int i = 0; i < 2; ++i) {
            fs::remove_all(data());
            fs::create_directories(data());
            lessonsDone();
            ASSERT_EQ(run({"--frames", std::to_string(round.frames), "--seed", round.seed, "--script",
                           script(scripts[i]), "--screenshot", file("last.png")}),
                      0)
                << errors();
            result[i].saved = readText(data() / "ssai.ai");
            result[i].picture = readText(file("last.png"));
            eng::UserDefault* settings = store();
            result[i].highScore = settings->getIntegerForKey("high_score");
            result[i].prevScore = settings->getIntegerForKey("prev_score");
            result[i].points = settings->getIntegerForKey("event_point_blance");
            result[i].unfinished = settings->getBoolForKey("has_unfinished_game");
            eng::UserDefault::destroyInstance();
        }
        EXPECT_FALSE(result[1].picture.empty());
        EXPECT_EQ(result[1].saved, result[0].saved);
        EXPECT_TRUE(result[1].picture == result[0].picture) << "the last pictures differ";
        EXPECT_EQ(result[1].highScore, result[0].highScore);
        EXPECT_EQ(result[1].prevScore, result[0].prevScore);
        EXPECT_EQ(result[1].points, result[0].points);
        EXPECT_EQ(result[1].unfinished, result[0].unfinished);
    }
    // The paused round was saved; the lost one ended with a score.
    EXPECT_GT(store()->getIntegerForKey("high_score"), 0);
}

// Reduced motion changes only what is drawn: the same seed and script with --reduce-motion leave
// the same saved round, score and settings as without it, while the swipe's wave shows as a softer
// glow at its brightest moment.
TEST_F(RoundRunTest, ReducedMotionPlaysTheSameRounds) {
    const struct {
        const char *script, *seed;
        int frames, flashFrame; // a frame while a flash is at its brightest, or 0
    } rounds[] = {
        {"play.txt", "4", 560, 110},
        {"lost_round.txt", "5", 1190, 0},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.script);
        struct Result {
            std::string saved;
            int highScore = -1, prevScore = -1, points = -1;
            bool unfinished = false;
        } result[2];
        for (int i = 0; i < 2; ++i) {
            fs::remove_all(data());
            fs::create_directories(data());
            lessonsDone();
            std::vector<std::string> args = {"--frames", std::to_string(round.frames), "--seed", round.seed,
                                             "--script", script(round.script)};
            if (round.flashFrame > 0)
                args.insert(args.end(), {"--screenshot-at", std::to_string(round.flashFrame) + ":" +
                                                                file("flash" + std::to_string(i) + ".png")});
            if (i == 1) args.push_back("--reduce-motion");
            ASSERT_EQ(run(args), 0) << errors();
            result[i].saved = readText(data() / "ssai.ai");
            eng::UserDefault* settings = store();
            result[i].highScore = settings->getIntegerForKey("high_score");
            result[i].prevScore = settings->getIntegerForKey("prev_score");
            result[i].points = settings->getIntegerForKey("event_point_blance");
            result[i].unfinished = settings->getBoolForKey("has_unfinished_game");
            eng::UserDefault::destroyInstance();
        }
        EXPECT_EQ(result[1].saved, result[0].saved);
        EXPECT_EQ(result[1].highScore, result[0].highScore);
        EXPECT_EQ(result[1].prevScore, result[0].prevScore);
        EXPECT_EQ(result[1].points, result[0].points);
        EXPECT_EQ(result[1].unfinished, result[0].unfinished);
        if (round.flashFrame > 0) {
            Picture normal, calm;
            ASSERT_TRUE(loadPicture(dir / "flash0.png", normal));
            ASSERT_TRUE(loadPicture(dir / "flash1.png", calm));
            // The board, where the wave glows.
            EXPECT_LT(calm.mean(1, 110, 230, 320, 320), normal.mean(1, 110, 230, 320, 320) - 3);
        }
    }
}

TEST_F(RoundRunTest, RoundLeftInTheBackgroundIsRestoredPausedByTheNextRun) {
    lessonsDone();
    ASSERT_EQ(run({"--frames", "420", "--seed", "5", "--script", script("background.txt")}), 0) << errors();
    const std::string saved = readText(data() / "ssai.ai");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(store()->getBoolForKey("has_unfinished_game"));
    eng::UserDefault::destroyInstance();

    // Another seed: nothing of the restored round may come from the random sequence.
    ASSERT_EQ(run({"--frames", "110", "--seed", "9", "--script", script("resume.txt"), "--screenshot-at",
                   "90:" + file("restored.png")}),
              0)
        << errors();
    // Going away again saves the restored round as it was read.
    EXPECT_EQ(readText(data() / "ssai.ai"), saved);
    // Shown paused: the play button (a light ring) sits where the trackpad (dark) is in play.
    Picture restored;
    ASSERT_TRUE(loadPicture(dir / "restored.png", restored));
    EXPECT_GT(restored.mean(1, 240, 690, 8, 8), 180);
}

// The day's round from the command line, as a tap on its entry would start it: two runs of the
// same day with other seeds and touches a frame apart play the same turns and leave the same saved
// round (with its day); another day leaves another. A bad date is refused like any bad option.
TEST_F(RoundRunTest, TheDailyRoundDependsOnTheDayNotOnTheSeedOrTheTouchesMoment) {
    // Launch, halt, tap, three times, then the application goes to the background.
    auto writeScript = [this](const std::string& name, int offset) {
        std::ofstream out(file(name));
        for (int turn = 0; turn < 3; ++turn) {
            const int at = 70 + 140 * turn + offset;
            out << at << " down 330 262\n" << at + 1 << " up 330 262\n";
            out << at + 40 << " down 330 262\n" << at + 42 << " up 330 262\n";
        }
        out << 560 << " background\n";
        return file(name);
    };
    const std::string early = writeScript("early.txt", 0), late = writeScript("late.txt", 1);
    auto playDay = [&](const std::string& day, const std::string& seed, const std::string& script) {
        fs::remove_all(data());
        fs::create_directories(data());
        lessonsDone();
        EXPECT_EQ(run({"--daily", "--date", day, "--seed", seed, "--script", script, "--frames", "600"}), 0)
            << errors();
        return readText(data() / "ssai.ai");
    };
    const std::string first = playDay("2027-01-01", "1", early);
    EXPECT_NE(first.find(",-2,1,1,20270101,3,"), std::string::npos) << first;
    EXPECT_EQ(playDay("2027-01-01", "987654", late), first);
    const std::string other = playDay("2027-01-02", "1", early);
    EXPECT_NE(other.find(",-2,1,1,20270102,3,"), std::string::npos) << other;
    EXPECT_NE(other.substr(0, other.find(",-2,")), first.substr(0, first.find(",-2,")));

    for (const char* bad : {"2027-02-29", "2027-1-01", "tomorrow", ""})
        EXPECT_EQ(run({"--daily", "--date", bad, "--frames", "1"}), 2) << bad;
    EXPECT_NE(errors().find("--date needs a day written YYYY-MM-DD"), std::string::npos) << errors();
}

} // namespace
