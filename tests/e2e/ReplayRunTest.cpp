// Replays through the real executable on the null back end: the automatic player's rounds are
// recorded in a data folder and each is played again with --replay: the same final score and every
// turn's board as recorded, lessons too, and the data folder the rounds were played in untouched
// by watching. A damaged, foreign or newer file is refused with exit 2 and one line of reason; a
// replay whose turns or frame times no longer fit the game stops with exit 3 and says at which turn.
#include "Classes/Data/ReplayFile.h"
#include "Classes/Data/RoundHistory.h"
#include "engine/store/UserDefault.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::readText;

class ReplayRunTest : public ::testing::Test {
protected:
    // Three rounds of the player from a fresh folder, every round's replay kept: recorded once for
    // all the tests (the lessons first, then normal rounds).
    static void SetUpTestSuite() {
        dir() = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / "replay";
        fs::remove_all(dir());
        fs::create_directories(dir() / "data");
        fs::create_directories(dir() / "rounds");
        recordStatus() = run({"--bot", "3", "--seed", "11", "--data-dir", (dir() / "data").string(),
                              "--keep-replays", (dir() / "rounds").string()},
                             "record");
    }
    static fs::path& dir() {
        static fs::path d;
        return d;
    }
    static int& recordStatus() {
        static int s = -1;
        return s;
    }

    static int run(const std::vector<std::string>& args, const std::string& name) {
        std::vector<std::string> all = {"--backend", "null"};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir() / (name + ".out"), dir() / (name + ".err"));
    }
    static std::string out(const std::string& name) { return readText(dir() / (name + ".out")); }
    static std::string err(const std::string& name) { return readText(dir() / (name + ".err")); }

    static replay::Replay load(const fs::path& path) {
        const std::string bytes = readText(path);
        std::string error;
        auto r = replay::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        EXPECT_TRUE(r) << path << ": " << error;
        return r ? *r : replay::Replay{};
    }
    static fs::path save(const replay::Replay& r, const std::string& name) {
        const std::vector<uint8_t> bytes = replay::encode(r);
        const fs::path path = dir() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (long)bytes.size());
        return path;
    }
    static std::map<std::string, std::string> folder(const fs::path& path) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(path))
            files[entry.path().filename()] = readText(entry.path());
        return files;
    }

    // A fresh data folder whose lessons are done, as the scripts are timed.
    static void lessonsDone(const fs::path& data) {
        fs::remove_all(data);
        fs::create_directories(data);
        eng::UserDefault::setStorePath((data / "settings.sqlite").string());
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
        eng::UserDefault::getInstance()->flush();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
    }

    // A fresh data folder (lessons done) in which the scripted round was played part way and saved.
    static void saveARound(const fs::path& data, const std::string& name) {
        lessonsDone(data);
        ASSERT_EQ(run({"--script", std::string(LUMORA_E2E_DIR) + "/saved_round.txt", "--seed", "5",
                       "--frames", "1200", "--data-dir", data.string()},
                      name),
                  0)
            << err(name);
    }

    void SetUp() override { ASSERT_EQ(recordStatus(), 0) << err("record"); }
};

TEST_F(ReplayRunTest, EveryRecordedRoundPlaysAgainToItsScoreAndTheRecordsStayAsTheyWere) {
    const fs::path data = dir() / "data";
    ASSERT_TRUE(fs::exists(data / "replay_last.lmr"));
    const auto before = folder(data);
    std::vector<replay::RoundKind> kinds;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        char name[32];
        std::snprintf(name, sizeof name, "round-%04d.lmr", i);
        const replay::Replay recorded = load(dir() / "rounds" / name);
        kinds.push_back(recorded.kind);
        ASSERT_FALSE(recorded.turns.empty());
        // Watching with the player's own folder named: the replay plays in a scratch one.
        const std::string run_ = "watch" + std::to_string(i);
        EXPECT_EQ(run({"--replay", (dir() / "rounds" / name).string(), "--data-dir", data.string()}, run_), 0)
            << out(run_) << err(run_);
        const std::string s = std::to_string(recorded.finalScore), n = std::to_string(recorded.turns.size());
        EXPECT_NE(out(run_).find("recorded score " + s + ", replayed score " + s + " (" + n + " of " + n +
                                 " turns checked)"),
                  std::string::npos)
            << out(run_);
    }
    EXPECT_EQ(folder(data), before);
    // The last round's replay in the data folder is the third round's.
    EXPECT_EQ(readText(data / "replay_last.lmr"), readText(dir() / "rounds" / "round-0003.lmr"));
    // The first rounds are lessons; the player gets through them within three rounds.
    EXPECT_EQ(kinds.front(), replay::RoundKind::Lesson);
    EXPECT_EQ(kinds.back(), replay::RoundKind::Normal);
    if (fs::exists(data / "replay_best.lmr")) {
        EXPECT_EQ(load(data / "replay_best.lmr").kind, replay::RoundKind::Normal);
    }
}

// A scripted round, by touches, by keys alone, and with touches the platform took over (cancelled
// apart from going to the background): the script's events are recorded as the game heard them and
// play again to the same score.
TEST_F(ReplayRunTest, ScriptedRoundsByTouchesByKeysAndWithCancelledTouchesPlayAgain) {
    for (const char* script : {"lost_round.txt", "keys_lost_round.txt", "cancelled_round.txt"}) {
        SCOPED_TRACE(script);
        const fs::path data = dir() / (std::string("data-") + script);
        lessonsDone(data);
        const std::string name = std::string("script-") + script;
        ASSERT_EQ(run({"--script", std::string(LUMORA_E2E_DIR) + "/" + script, "--seed", "5", "--frames",
                       "1190", "--data-dir", data.string()},
                      name),
                  0)
            << err(name);
        const replay::Replay recorded = load(data / "replay_last.lmr");
        EXPECT_GT(recorded.finalScore, 0);
        EXPECT_EQ(run({"--replay", (data / "replay_last.lmr").string()}, name + "-watch"), 0)
            << out(name + "-watch");
    }
}

// A round left part way (the back key saves it, a second one on the title menu quits), resumed at
// the next start, sent away and brought back once, and played to its end: the last and the best
// round's replays are the resumed round's, which starts from the saved round and plays again from
// there to the same score with every turn after the resume checked.
TEST_F(ReplayRunTest, ARoundResumedFromTheSavedGameIsKeptAndPlaysAgainFromWhereItResumed) {
    const fs::path data = dir() / "data-resumed";
    saveARound(data, "saved-round");
    if (HasFatalFailure()) return;
    const std::string saved = readText(data / "ssai.ai");
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(fs::exists(data / "replay_last.lmr"));
    ASSERT_EQ(run({"--script", std::string(LUMORA_E2E_DIR) + "/resumed_round.txt", "--seed", "6", "--frames",
                   "2100", "--data-dir", data.string()},
                  "resumed-round"),
              0)
        << err("resumed-round");

    ASSERT_TRUE(fs::exists(data / "replay_last.lmr"));
    const replay::Replay recorded = load(data / "replay_last.lmr");
    EXPECT_EQ(recorded.startValue("round_start"), std::optional<std::string>("saved"));
    // The round as it was restored, in the saved game's own words.
    EXPECT_EQ(recorded.startValue("saved_game"), std::optional<std::string>(saved));
    EXPECT_GT(recorded.finalScore, 0);
    // It holds the turns played after the resume, every one: the round's row in the history counts
    // the five before it too.
    eng::UserDefault::setStorePath((data / "settings.sqlite").string());
    const std::vector<HistoryRound> rows = RoundHistory::rounds();
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath("");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, recorded.finalScore);
    EXPECT_EQ(recorded.turns.size() + 5, static_cast<size_t>(rows[0].turns));
    EXPECT_GT(recorded.turns.size(), 5u);
    // Its score is the folder's first record, so it is the best round's too.
    EXPECT_EQ(readText(data / "replay_best.lmr"), readText(data / "replay_last.lmr"));

    const std::string s = std::to_string(recorded.finalScore), n = std::to_string(recorded.turns.size());
    EXPECT_EQ(run({"--replay", (data / "replay_last.lmr").string()}, "resumed-watch"), 0)
        << out("resumed-watch") << err("resumed-watch");
    // Five turns ended before the round was saved.
    EXPECT_NE(out("resumed-watch").find("resumed from a saved game at turn 6"), std::string::npos)
        << out("resumed-watch");
    EXPECT_NE(out("resumed-watch")
                  .find("recorded score " + s + ", replayed score " + s + " (" + n + " of " + n +
                        " turns checked)"),
              std::string::npos)
        << out("resumed-watch");
}

// A saved round resumed with P while the board is still sliding in from the title menu, and
// touched at once: the touches of the rest of the slide land where the board was then, and the
// replay plays them there too.
TEST_F(ReplayRunTest, ARoundResumedWhileTheBoardSlidesInPlaysAgainFromTheSameMoment) {
    const fs::path data = dir() / "data-resumed-sliding";
    saveARound(data, "saved-round-sliding");
    if (HasFatalFailure()) return;
    ASSERT_EQ(run({"--script", std::string(LUMORA_E2E_DIR) + "/resumed_sliding.txt", "--seed", "6",
                   "--frames", "2100", "--data-dir", data.string()},
                  "resumed-sliding"),
              0)
        << err("resumed-sliding");
    ASSERT_TRUE(fs::exists(data / "replay_last.lmr"));
    const replay::Replay recorded = load(data / "replay_last.lmr");
    ASSERT_EQ(recorded.startValue("round_start"), std::optional<std::string>("saved"));
    ASSERT_FALSE(recorded.turns.empty());

    const std::string s = std::to_string(recorded.finalScore), n = std::to_string(recorded.turns.size());
    EXPECT_EQ(run({"--replay", (data / "replay_last.lmr").string()}, "resumed-sliding-watch"), 0)
        << out("resumed-sliding-watch") << err("resumed-sliding-watch");
    EXPECT_NE(out("resumed-sliding-watch")
                  .find("recorded score " + s + ", replayed score " + s + " (" + n + " of " + n +
                        " turns checked)"),
              std::string::npos)
        << out("resumed-sliding-watch");
}

// A replay kept by the game before it recorded resumed rounds (lost_round.txt, --seed 5, lessons
// done) plays as it always did.
TEST_F(ReplayRunTest, AReplayKeptByAnEarlierGamePlaysAsBefore) {
    const fs::path earlier = fs::path(LUMORA_E2E_DIR) / "lost_round_earlier.lmr";
    const replay::Replay r = load(earlier);
    EXPECT_FALSE(r.startValue("saved_game"));
    EXPECT_EQ(run({"--replay", earlier.string()}, "earlier"), 0) << out("earlier") << err("earlier");
    EXPECT_NE(out("earlier").find("recorded score 5, replayed score 5 (5 of 5 turns checked)"),
              std::string::npos)
        << out("earlier");
}

// A resumed round that goes to the title menu and back several times, and taps the menu's play icon
// while the menu is still sliding in (kept by a desktop run): the windowed and the null back end
// play it alike, to its recorded end. Without GL the menu has no picture to slide in its place, and
// it must stand where the windowed run puts it all the same, or the tap misses the icon.
TEST_F(ReplayRunTest, ARoundThatGoesToTheTitleMenuAndBackPlaysAlikeWithAndWithoutAWindow) {
    const std::string file = std::string(LUMORA_E2E_DIR) + "/resumed_menu_trips.lmr";
    const std::string expected = "recorded score 9, replayed score 9 (5 of 5 turns checked)";
    EXPECT_EQ(run({"--replay", file}, "menu-trips-null"), 0)
        << out("menu-trips-null") << err("menu-trips-null");
    EXPECT_NE(out("menu-trips-null").find(expected), std::string::npos) << out("menu-trips-null");
    EXPECT_EQ(e2e::runGame({"--headless", "--replay", file}, dir() / "menu-trips-sdl.out",
                           dir() / "menu-trips-sdl.err"),
              0)
        << out("menu-trips-sdl") << err("menu-trips-sdl");
    EXPECT_NE(out("menu-trips-sdl").find(expected), std::string::npos) << out("menu-trips-sdl");
}

// The day's round and a practice round of the same day (the game over's replay), from a folder
// whose lessons are done: each plays again as the round of its recorded day, and the day's result
// keeps its replay by its day.
// The board and the controls are laid out for the window's size in points, and the touches are
// kept in points: a round played in a window of another shape plays again in one of its own size,
// and in a window of another size it says so rather than blaming the game's version.
TEST_F(ReplayRunTest, ARoundPlaysAgainInAWindowOfTheSizeItWasPlayedIn) {
    const fs::path data = dir() / "data-wide", rounds = dir() / "rounds-wide";
    fs::remove_all(data);
    fs::remove_all(rounds);
    fs::create_directories(rounds);
    fs::copy(dir() / "data", data);
    ASSERT_EQ(run({"--bot", "1", "--bot-turns", "6", "--seed", "8", "--size", "960x540", "--data-dir",
                   data.string(), "--keep-replays", rounds.string()},
                  "wide"),
              0)
        << err("wide");
    const std::string wide = (rounds / "round-0001.lmr").string();
    const std::string tall = (dir() / "rounds" / "round-0003.lmr").string();
    const struct {
        std::string file;
        std::vector<std::string> size;
        int status;
        const char* says;
    } cases[] = {
        {wide, {}, 0, "replayed score"},
        {wide, {"--size", "960x540"}, 0, "replayed score"},
        {tall, {}, 0, "replayed score"},
        {tall, {"--size", "960x540"}, 3, "played in a 540 x 960 window, not 960 x 540"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (c.size.empty() ? "" : " " + c.size[1]));
        std::vector<std::string> args = {"--replay", c.file};
        args.insert(args.end(), c.size.begin(), c.size.end());
        EXPECT_EQ(run(args, "wide-watch"), c.status) << out("wide-watch");
        EXPECT_NE(out("wide-watch").find(c.says), std::string::npos) << out("wide-watch");
    }
}

TEST_F(ReplayRunTest, DailyAndPracticeRoundsPlayAgainAsTheirDaysRounds) {
    const fs::path data = dir() / "data-daily", rounds = dir() / "rounds-daily";
    fs::remove_all(data);
    fs::remove_all(rounds);
    fs::create_directories(rounds);
    fs::copy(dir() / "data", data);
    ASSERT_EQ(run({"--bot", "2", "--seed", "4", "--daily", "--date", "2026-12-31", "--data-dir",
                   data.string(), "--keep-replays", rounds.string()},
                  "daily"),
              0)
        << err("daily");
    const replay::Replay day = load(rounds / "round-0001.lmr"), practice = load(rounds / "round-0002.lmr");
    EXPECT_EQ(day.kind, replay::RoundKind::Daily);
    EXPECT_EQ(practice.kind, replay::RoundKind::Practice);
    EXPECT_EQ(day.day, "2026-12-31");
    EXPECT_EQ(practice.day, "2026-12-31");
    EXPECT_EQ(readText(data / "replay_daily_2026-12-31.lmr"), readText(rounds / "round-0001.lmr"));
    for (const char* name : {"round-0001.lmr", "round-0002.lmr"}) {
        SCOPED_TRACE(name);
        const std::string watch = std::string("daily-watch-") + name;
        EXPECT_EQ(run({"--replay", (rounds / name).string()}, watch), 0) << out(watch);
    }
}

TEST_F(ReplayRunTest, BadFilesAreRefusedWithOneLineOfReason) {
    const std::string good = readText(dir() / "rounds" / "round-0001.lmr");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string damaged = good, newer = good, cut = good.substr(0, good.size() / 2);
    damaged[good.size() / 2] ^= 0x20;
    newer[4] = 2; // the version, after the magic
    // A whole file (its checksum matches) of a round resumed from a saved game cut short.
    replay::Replay resumed = load(dir() / "rounds" / "round-0001.lmr");
    for (auto& [name, value] : resumed.start)
        if (name == "round_start") value = "saved";
    resumed.start.emplace_back("saved_game", "0,1,9,0,0,3,150,0,1,");
    resumed.start.emplace_back("saved_tally", "5,16.48,0,0");
    resumed.start.emplace_back("scene_clock", "0x1p+4,0x1p+3");
    const std::vector<uint8_t> resumedBytes = replay::encode(resumed);
    const Case cases[] = {
        {"damaged", damaged, "damaged"},
        {"newer", newer, "newer version"},
        {"cut", cut, ""},
        {"foreign", "not a replay at all", "not a replay"},
        {"saved game", std::string(resumedBytes.begin(), resumedBytes.end()), "saved game"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir() / (std::string(c.name) + ".lmr");
        std::ofstream(path, std::ios::binary) << c.bytes;
        const std::string name = std::string("bad-") + c.name;
        EXPECT_EQ(run({"--replay", path.string()}, name), 2);
        const std::string e = err(name);
        EXPECT_NE(e.find("--replay"), std::string::npos) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    EXPECT_EQ(run({"--replay", (dir() / "missing.lmr").string()}, "bad-missing"), 2);
}

// A replay that no longer fits the game: a turn's board changed, or frames that step other times
// than the round was played with (the times are honoured, so the round goes otherwise).
TEST_F(ReplayRunTest, AReplayThatNoLongerMatchesStopsAndSaysAtWhichTurn) {
    replay::Replay r = load(dir() / "rounds" / "round-0002.lmr");
    ASSERT_GE(r.turns.size(), 3u);
    replay::Replay otherBoard = r;
    otherBoard.turns[2].boardHash ^= 1;
    EXPECT_EQ(run({"--replay", save(otherBoard, "other-board.lmr").string()}, "other-board"), 3);
    EXPECT_NE(
        out("other-board").find("differs at the end of turn 3: the replay no longer matches this version"),
        std::string::npos)
        << out("other-board");

    replay::Replay otherTimes = r;
    for (size_t i = 0; i < otherTimes.frameMicros.size(); ++i)
        otherTimes.frameMicros[i] = i % 2 ? 5000 : 40000;
    EXPECT_EQ(run({"--replay", save(otherTimes, "other-times.lmr").string()}, "other-times"), 3);
    EXPECT_NE(out("other-times").find("no longer matches this version"), std::string::npos)
        << out("other-times");

    // A whole saved round that this board cannot take (a phase past its last).
    replay::Replay otherPhases = r;
    for (auto& [name, value] : otherPhases.start)
        if (name == "round_start") value = "saved";
    otherPhases.start.emplace_back("saved_game", "0,3,120,0,999,2,400,-1,-1,");
    otherPhases.start.emplace_back("scene_clock", "0x1p+4,0x1p+3");
    EXPECT_EQ(run({"--replay", save(otherPhases, "other-phases.lmr").string()}, "other-phases"), 3);
    EXPECT_NE(out("other-phases").find("does not fit this board: the replay no longer matches this version"),
              std::string::npos)
        << out("other-phases");
}

} // namespace

// The browser's tests play this desktop round in the page and expect it to match there too; it must
// match here first. Once the game's rounds change, record it again (a normal round: --bot 4
// --bot-turns 4 --seed 2 --keep-replays DIR in a fresh data folder, its round-0003.lmr).
TEST_F(ReplayRunTest, TheRoundTheBrowserTestsPlayStillPlaysOnTheDesktop) {
    const std::string file = std::string(LUMORA_TEST_ASSETS_ROOT) + "/tests/web/replays/desktop-round.lmr";
    EXPECT_EQ(load(file).kind, replay::RoundKind::Normal);
    EXPECT_EQ(run({"--replay", file}, "web-round"), 0) << out("web-round");
}
