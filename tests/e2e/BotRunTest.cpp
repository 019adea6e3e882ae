// The automatic player through the real executable on the null back end: seeded rounds from a
// fresh data folder, the tutorial played through, each round to its game over and the next one
// started by replay, all by touches the app core delivered; the same seed gives the same rounds.
// The soak (the sanitizer build only) plays 200 short rounds and wants the live heap flat.
#include "engine/store/UserDefault.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/StatsCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::readText;

using Row = std::map<std::string, std::string>;

class BotRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The soak has its own ctest entry; skipped here before it touches its folder, which that
        // entry may be using at this very moment.
        if (std::string(info->name()).rfind("Soak", 0) == 0 && !std::getenv("LUMORA_BOT_SOAK"))
            GTEST_SKIP() << "the soak runs in the sanitizer build (e2e_bot_soak)";
        dir = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / (std::string("bot-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* name : {"null", "sdl"})
            fs::create_directories(dir / (std::string(name) + "-data"));
    }
    void TearDown() override {
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Plays on the null back end with a data folder of the run's own; the report goes to `report`.
    int play(const std::string& name, const std::vector<std::string>& args,
             const std::string& backend = "null") {
        std::vector<std::string> all = {"--data-dir", file(name + "-data"), "--bot-report",
                                        file(name + ".csv")};
        if (backend == "null")
            all.insert(all.end(), {"--backend", "null"});
        else
            all.push_back("--headless");
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir / (name + ".out"), dir / (name + ".err"));
    }

    std::vector<Row> report(const std::string& name) const {
        std::istringstream in(readText(dir / (name + ".csv")));
        std::string line;
        std::vector<std::string> header;
        std::vector<Row> rows;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::istringstream fields(line);
            std::string cell;
            while (std::getline(fields, cell, ','))
                cells.push_back(cell);
            if (header.empty()) {
                header = cells;
                continue;
            }
            Row row;
            for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
                row[header[i]] = cells[i];
            rows.push_back(row);
        }
        return rows;
    }
    // The report without the heap column, which differs between runs.
    std::string reportWithoutHeap(const std::string& name) const {
        std::string out;
        for (const Row& row : report(name)) {
            for (const auto& [key, value] : row)
                if (key != "heap_bytes") out += key + "=" + value + " ";
            out += "\n";
        }
        return out;
    }
    static long number(const Row& row, const std::string& key) {
        auto it = row.find(key);
        return it == row.end() ? -1 : std::atol(it->second.c_str());
    }

    fs::path dir;
};

TEST_F(BotRunTest, SeededRoundsPlayTheTutorialThroughAndEachEndsInAGameOverAndAReplay) {
    ASSERT_EQ(play("rounds", {"--bot", "3", "--seed", "5"}), 0) << readText(dir / "rounds.err");
    const std::vector<Row> rows = report("rounds");
    ASSERT_EQ(rows.size(), 3u) << readText(dir / "rounds.csv");
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        const Row& r = rows[i];
        EXPECT_EQ(number(r, "round"), (long)i + 1);
        EXPECT_EQ(number(r, "seed"), 5);
        EXPECT_GT(number(r, "frames"), 0);
        EXPECT_GT(number(r, "turns"), 0);
        EXPECT_GE(number(r, "launches"), number(r, "turns"));
        EXPECT_GT(number(r, "halts"), 0);
        EXPECT_GT(number(r, "lives_lost"), 0) << "a round ends when its lives are gone";
        // Every launch is a tap, every halt a touch held: the core delivered them all.
        EXPECT_GE(number(r, "touches"), 2 * (number(r, "launches") + number(r, "halts")));
        EXPECT_GT(number(r, "score"), 0);
    }
    EXPECT_EQ(number(rows[0], "tutorial"), 1) << "a fresh data folder starts with the lessons";

    // What the rounds left in the settings: the lessons done, the best of the three recorded.
    eng::UserDefault::setStorePath(file("rounds-data") + "/settings.sqlite");
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    EXPECT_GE(settings->getIntegerForKey("tutorial_step", 0), 4);
    long best = 0, highPhase = 0;
    for (const Row& r : rows) {
        best = std::max(best, number(r, "score"));
        highPhase = std::max(highPhase, number(r, "phase"));
    }
    EXPECT_EQ(settings->getIntegerForKey("high_score", 0), best);
    EXPECT_EQ(settings->getIntegerForKey("high_phase", 0) + 1, highPhase);
    EXPECT_EQ(settings->getIntegerForKey("prev_score", 0), number(rows.back(), "score"));
}

// Three seeded rounds from a fresh data folder in a real (offscreen) window: the start slide into
// the first lesson and the lessons, an object found and its notice over play, the game-over panel
// with its unlock banners, and the replays between. Every frame stays within the renderer's budget
// of 12 draw calls, the game-over panel under a banner and a floating label included.
TEST_F(BotRunTest, EveryFrameOfASeededBotGameStaysWithinItsDrawCalls) {
    ASSERT_EQ(play("draws", {"--bot", "3", "--seed", "7", "--stats", file("draws-stats.csv")}, "sdl"), 0)
        << readText(dir / "draws.err");
    ASSERT_EQ(report("draws").size(), 3u);
    EXPECT_EQ(number(report("draws")[0], "tutorial"), 1) << "a fresh data folder starts with the lessons";

    std::istringstream in(readText(dir / "draws-stats.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line, "frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen");
    std::map<std::string, int> frames, most;
    while (std::getline(in, line)) {
        int frame = 0, drawCalls = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%*f,%*f,%d", &frame, &drawCalls), 2) << line;
        const std::string screen = line.substr(line.rfind(',') + 1);
        ++frames[screen];
        most[screen] = std::max(most[screen], drawCalls);
        EXPECT_LE(drawCalls, 12) << line;
    }
    for (const char* screen : {"title", "game", "game_over"}) {
        EXPECT_GT(frames[screen], 0) << screen;
        EXPECT_GT(most[screen], 0) << screen;
    }
    // What put notices and banners on screen: an object found, the specials announced, two items
    // unlocked at a game over.
    eng::UserDefault::setStorePath(file("draws-data") + "/settings.sqlite");
    for (const char* key : {"object_unlocked_2", "supernova_unlocked", "unlocked_item_0", "unlocked_item_1"})
        EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(key, false)) << key;
}

// One seeded round to its game over: the panel fades in under the banner of the gravity waves'
// unlock, with the replay button and what the last turn left on the board. Its pictures, the
// panel's plate aside, share the HUD sheet's call with the banner: every frame stays within 12.
TEST_F(BotRunTest, TheGameOverPanelUnderAnUnlockBannerStaysWithinTwelveDrawCalls) {
    ASSERT_EQ(play("panel", {"--bot", "1", "--seed", "11", "--stats", file("panel-stats.csv")}, "sdl"), 0)
        << readText(dir / "panel.err");
    std::string error;
    const std::vector<e2e::StatsLine> lines = e2e::readStats(file("panel-stats.csv"), error);
    ASSERT_TRUE(error.empty()) << error;
    int gameOver = 0;
    unsigned most = 0;
    for (const e2e::StatsLine& line : lines) {
        EXPECT_LE(line.drawCalls, 12u) << "frame " << line.frame << " on " << line.screen;
        if (line.screen != "game_over") continue;
        ++gameOver;
        most = std::max(most, line.drawCalls);
    }
    EXPECT_GT(gameOver, 60) << "the panel faded in and stayed";
    EXPECT_GE(most, 10u) << "the panel, its banner and the board drew";
    eng::UserDefault::setStorePath(file("panel-data") + "/settings.sqlite");
    EXPECT_GE(eng::UserDefault::getInstance()->getIntegerForKey("tutorial_step", 0), 4)
        << "the round ended past the lessons, where the gravity waves are unlocked";
}

// Seeded games cut where the busiest moments met so far sit, each checked on every frame up to
// there: a game over whose last swipe's wave still sweeps the board under the fading panel and a
// banner; the gravity waves' lesson card under a cosmic event's banner while two phase banners
// burst at the round's start (and, on the way, the change from the third lesson to the fourth).
// Each case also wants its moment drawn: the screen it is on, at least as busy as it was found.
TEST_F(BotRunTest, TheBusiestMomentsOfSeededGamesStayWithinTwelveDrawCalls) {
    struct Case {
        const char* name;
        const char* seed;
        const char* frames; // where the run stops, just past the moment
        int from, to;       // the moment's frames
        const char* screen; // the screen on top meanwhile
        unsigned busiest;   // its busiest frame draws at least this many calls
    };
    const Case cases[] = {
        {"wave under the game-over panel and a banner", "11", "8840", 8800, 8813, "game_over", 11},
        {"lesson card under a banner and two phase bursts", "3", "4660", 4620, 4647, "game", 10},
        {"third lesson to the fourth", "3", "4660", 898, 914, "game", 11},
    };
    std::map<std::string, std::vector<e2e::StatsLine>> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("busy-") + c.seed;
        if (!runs.count(name)) {
            ASSERT_EQ(play(name,
                           {"--bot", "4", "--bot-turns", "40", "--seed", c.seed, "--frames", c.frames,
                            "--stats", file(name + "-stats.csv")},
                           "sdl"),
                      0)
                << readText(dir / (name + ".err"));
            std::string error;
            runs[name] = e2e::readStats(file(name + "-stats.csv"), error);
            ASSERT_TRUE(error.empty()) << error;
            ASSERT_EQ(runs[name].size(), (size_t)std::atoi(c.frames));
            for (const e2e::StatsLine& line : runs[name])
                EXPECT_LE(line.drawCalls, 12u) << "frame " << line.frame << " on " << line.screen;
        }
        unsigned most = 0;
        for (const e2e::StatsLine& line : runs[name]) {
            if (line.frame < c.from || line.frame > c.to) continue;
            EXPECT_EQ(line.screen, c.screen) << "frame " << line.frame;
            most = std::max(most, line.drawCalls);
        }
        EXPECT_GE(most, c.busiest) << "the moment was drawn";
    }
}

// The numbers of one field in each object of an exported history, in order.
std::vector<long> jsonField(const std::string& json, const std::string& field) {
    std::vector<long> values;
    const std::string key = "\"" + field + "\": ";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        values.push_back(std::atol(json.c_str() + at + key.size()));
    return values;
}

// --bot N with --export-history writes the history once the rounds are over; --export-history
// alone writes the same file from the data folder without starting the game.
TEST_F(BotRunTest, TheExportedHistoryListsTheBotsRoundsWithTheirScores) {
    ASSERT_EQ(play("history", {"--bot", "3", "--seed", "4", "--export-history", file("after-bot.json")}), 0)
        << readText(dir / "history.err");
    const std::vector<Row> rows = report("history");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(e2e::runGame({"--data-dir", file("history-data"), "--export-history", file("alone.json")},
                           dir / "alone.out", dir / "alone.err"),
              0)
        << readText(dir / "alone.err");
    const std::string json = readText(dir / "alone.json");
    EXPECT_EQ(json, readText(dir / "after-bot.json"));

    ASSERT_EQ(json.front(), '[');
    EXPECT_EQ(jsonField(json, "number"), (std::vector<long>{1, 2, 3}));
    std::vector<long> scores, groups;
    for (const Row& r : rows) {
        scores.push_back(number(r, "score"));
        groups.push_back(number(r, "groups"));
    }
    EXPECT_EQ(jsonField(json, "score"), scores);
    EXPECT_EQ(jsonField(json, "groupsCleared"), groups);
    const std::vector<long> turns = jsonField(json, "turns");
    const std::vector<long> seconds = jsonField(json, "seconds");
    ASSERT_EQ(turns.size(), 3u);
    ASSERT_EQ(seconds.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        // The history also counts the turn that lost the round.
        EXPECT_GE(turns[i], number(rows[i], "turns"));
        EXPECT_LE(turns[i], number(rows[i], "turns") + 1);
        // The history's seconds in play, whole; the report's to the hundredth.
        EXPECT_NEAR(seconds[i], number(rows[i], "seconds"), 1);
    }
    EXPECT_NE(json.find("\"playedAt\": \"20"), std::string::npos);
    EXPECT_NE(json.find("\"kind\": \"normal\""), std::string::npos);
}

TEST_F(BotRunTest, TheSameSeedPlaysTheSameRoundsOnBothBackEnds) {
    const std::vector<std::string> args = {"--bot", "2", "--bot-turns", "6", "--seed", "9"};
    ASSERT_EQ(play("a", args), 0) << readText(dir / "a.err");
    ASSERT_EQ(play("b", args), 0) << readText(dir / "b.err");
    ASSERT_EQ(play("other", {"--bot", "2", "--bot-turns", "6", "--seed", "10"}), 0);
    ASSERT_EQ(report("a").size(), 2u);
    EXPECT_EQ(reportWithoutHeap("a"), reportWithoutHeap("b"));
    EXPECT_NE(reportWithoutHeap("a"), reportWithoutHeap("other"));
    // The window's back end (offscreen) plays the very same round: the input takes one road. (With
    // the lessons done, so that the drawn round is short.)
    const std::vector<std::string> one = {"--bot", "1", "--bot-turns", "4", "--seed", "9"};
    for (const char* name : {"null", "sdl"}) {
        eng::UserDefault::setStorePath(file(std::string(name) + "-data") + "/settings.sqlite");
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
        eng::UserDefault::getInstance()->flush();
        eng::UserDefault::destroyInstance();
        ASSERT_EQ(play(name, one, name), 0) << readText(dir / (std::string(name) + ".err"));
    }
    ASSERT_EQ(report("sdl").size(), 1u);
    EXPECT_EQ(number(report("sdl")[0], "tutorial"), 0);
    EXPECT_EQ(reportWithoutHeap("sdl"), reportWithoutHeap("null"));
}

// A new install starts with the game service off. Every round finished so is still on the
// desktop's leaderboard page, which the title menu's leaderboard button writes: five rounds, five
// rows, the latest first, each with its date.
TEST_F(BotRunTest, FiveRoundsWithTheServiceOffAreFiveRoundsOnTheLeaderboardPage) {
    fs::create_directories(file("five-data"));
    eng::UserDefault::setStorePath(file("five-data") + "/settings.sqlite");
    eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6); // shorter rounds
    // No rating dialog over the title menu once the best score is high enough.
    eng::UserDefault::getInstance()->setBoolForKey("app_rated", true);
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();
    ASSERT_EQ(play("five", {"--bot", "5", "--seed", "3"}), 0) << readText(dir / "five.err");
    const std::vector<Row> rows = report("five");
    ASSERT_EQ(rows.size(), 5u) << readText(dir / "five.csv");
    EXPECT_EQ(readText(dir / "five.out").find("game service: logged in"), std::string::npos)
        << "the service stayed off";

    // The leaderboard button on the title menu of a 540 x 960 window.
    {
        std::ofstream script(file("leaderboard.txt"));
        script << "90 down 432 888\n91 up 432 888\n"; // once the menu has come in
    }
    ASSERT_EQ(e2e::runGame({"--backend", "null", "--data-dir", file("five-data"), "--seed", "3", "--frames",
                            "150", "--script", file("leaderboard.txt")},
                           dir / "page.out"),
              0)
        << readText(dir / "page.out");
    const std::string page = readText(dir / "five-data" / "leaderboard.html");
    const size_t start = page.find("<h2>Rounds</h2>");
    ASSERT_NE(start, std::string::npos) << page;
    const std::string section = page.substr(start, page.find("</section>", start) - start);
    std::vector<std::string> listed;
    for (size_t at = section.find("<tr>"); at != std::string::npos; at = section.find("<tr>", at + 1)) {
        const size_t score = section.find("class=\"score\">", at) + 14;
        listed.push_back(section.substr(score, section.find('<', score) - score));
        const size_t when = section.find("class=\"when\">", at) + 13;
        EXPECT_GT(section.find('<', when), when) << "a round without its date";
    }
    std::vector<std::string> played;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        played.push_back(it->at("score"));
    EXPECT_EQ(listed, played);
}

// 200 short rounds (each thrown away after a few turns) under AddressSanitizer, LeakSanitizer and
// UndefinedBehaviorSanitizer: no error, no leak, and the live heap of the last rounds no higher
// than that of the first ones (after a few rounds in which caches fill) by more than a margin.
TEST_F(BotRunTest, SoakTwoHundredRoundsWithoutErrorsLeaksOrAGrowingHeap) {
    constexpr int kRounds = 200, kWarmUp = 10, kWindow = 20;
    constexpr long kMarginBytes = 256 * 1024;
    ASSERT_EQ(play("soak", {"--bot", std::to_string(kRounds), "--bot-turns", "8", "--seed", "11"}), 0)
        << readText(dir / "soak.err");
    const std::string errors = readText(dir / "soak.err");
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    const std::vector<Row> rows = report("soak");
    ASSERT_EQ(rows.size(), (size_t)kRounds);
    for (const Row& r : rows) {
        EXPECT_GT(number(r, "turns"), 0);
        EXPECT_GT(number(r, "touches"), 0);
    }
    auto meanHeap = [&](int from) {
        double sum = 0;
        for (int i = from; i < from + kWindow; ++i)
            sum += (double)number(rows[(size_t)i], "heap_bytes");
        return sum / kWindow;
    };
    const double first = meanHeap(kWarmUp), last = meanHeap(kRounds - kWindow);
    EXPECT_LE(last, first + kMarginBytes)
        << "live heap after rounds " << kWarmUp + 1 << "-" << kWarmUp + kWindow << ": " << (long)first
        << " bytes on average; after rounds " << kRounds - kWindow + 1 << "-" << kRounds << ": " << (long)last
        << " bytes (" << (long)(last - first) << " more, margin " << kMarginBytes << ")";
}

} // namespace
