// Watching a kept replay inside the running game, through the real executable and scripted taps:
// the statistics screen's buttons, the replay played on the game's scene at 1× and 4× to its
// recorded score with every turn checked, pause, leaving part-way (the statistics screen comes
// back, then the title menu), a replay that no longer matches, and the player's data folder
// byte for byte as it was after each watch. The automatic player's rounds make the replays.
#include "Classes/Data/ReplayFile.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The day the daily round was played on, and every run's day.
const char* const kDay = "2027-01-01";

// Where a finger taps, in a 540 × 960 window.
struct Tap {
    float x, y;
};
const Tap kStatisticsIcon = {423, 216};
const Tap kDismissRating = {270, 567}; // "No thanks" of the rating prompt a fresh player gets
const Tap kWatchBest = {115, 60}, kWatchDaily = {270, 60}, kWatchLast = {424, 60};
const Tap kPause = {45, 40}, kSpeed = {130, 40}, kLeave = {495, 40};

// The frame at which the statistics screen is open, and the first frame of the watch.
constexpr int kStatisticsFrame = 40;
constexpr int kWatchFrame = 110;

class Script {
public:
    Script& tap(int frame, Tap at) {
        _text << frame << " down " << at.x << ' ' << at.y << '\n'
              << frame + 2 << " up " << at.x << ' ' << at.y << '\n';
        return *this;
    }
    Script& key(int frame, const char* name) {
        _text << frame << " key " << name << " down\n" << frame + 1 << " key " << name << " up\n";
        return *this;
    }
    Script& raw(const std::string& lines) {
        _text << lines;
        return *this;
    }
    std::string text() const { return _text.str(); }

private:
    std::ostringstream _text;
};

class WatchRunTest : public ::testing::Test {
protected:
    // The player's folder: three rounds (lessons, then normal ones) and a daily round, with the
    // rating prompt they earn dismissed; every test watches in a copy of it.
    static void SetUpTestSuite() {
        dir() = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / "watch";
        fs::remove_all(dir());
        fs::create_directories(dir() / "player");
        const std::string player = (dir() / "player").string();
        setUpStatus() = run({"--bot", "3", "--seed", "11", "--data-dir", player}, "record");
        if (setUpStatus() == 0)
            setUpStatus() =
                run({"--bot", "1", "--daily", "--seed", "3", "--date", kDay, "--data-dir", player},
                    "record-daily");
        if (setUpStatus() == 0) setUpStatus() = play(player, Script().tap(20, kDismissRating), 60, "settle");
    }
    static fs::path& dir() {
        static fs::path d;
        return d;
    }
    static int& setUpStatus() {
        static int s = -1;
        return s;
    }

    static int run(const std::vector<std::string>& args, const std::string& name, bool window = false) {
        std::vector<std::string> all =
            window ? std::vector<std::string>{"--headless"} : std::vector<std::string>{"--backend", "null"};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir() / (name + ".out"), dir() / (name + ".err"));
    }
    // A scripted run of `frames` frames in `data`, its frame statistics in NAME.csv.
    static int play(const std::string& data, const Script& script, int frames, const std::string& name,
                    const std::vector<std::string>& more = {}, bool window = false) {
        const fs::path file = dir() / (name + ".txt");
        std::ofstream(file) << script.text();
        std::vector<std::string> args = {"--seed",     "5",
                                         "--date",     kDay,
                                         "--data-dir", data,
                                         "--script",   file.string(),
                                         "--frames",   std::to_string(frames),
                                         "--stats",    (dir() / (name + ".csv")).string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args, name, window);
    }
    static std::string out(const std::string& name) { return readText(dir() / (name + ".out")); }
    static std::string err(const std::string& name) { return readText(dir() / (name + ".err")); }
    // The screen each frame showed, from the frame statistics.
    static std::map<int, std::string> screens(const std::string& name) {
        std::map<int, std::string> shown;
        std::istringstream lines(readText(dir() / (name + ".csv")));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            const size_t comma = line.find(','), last = line.rfind(',');
            if (comma != std::string::npos) shown[std::stoi(line.substr(0, comma))] = line.substr(last + 1);
        }
        return shown;
    }
    // The draw calls of each frame, from the frame statistics.
    static std::map<int, int> drawCalls(const std::string& name) {
        std::map<int, int> calls;
        std::istringstream lines(readText(dir() / (name + ".csv")));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string f; std::getline(row, f, ',');)
                fields.push_back(f);
            if (fields.size() > 3) calls[std::stoi(fields[0])] = std::stoi(fields[3]);
        }
        return calls;
    }
    static std::map<std::string, std::string> folder(const fs::path& path) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(path))
            files[entry.path().filename()] = readText(entry.path());
        return files;
    }
    // A copy of the player's folder for one test.
    static std::string copyOfPlayer(const std::string& name) {
        const fs::path copy = dir() / name;
        fs::remove_all(copy);
        fs::copy(dir() / "player", copy);
        return copy.string();
    }
    static replay::Replay load(const fs::path& path) {
        std::string error;
        auto r = replay::readFile(path.string(), error);
        EXPECT_TRUE(r) << path << ": " << error;
        return r ? *r : replay::Replay{};
    }
    static std::string matched(const replay::Replay& r) {
        const std::string s = std::to_string(r.finalScore), n = std::to_string(r.turns.size());
        return "recorded score " + s + ", replayed score " + s + " (" + n + " of " + n + " turns checked)";
    }

    void SetUp() override {
        ASSERT_EQ(setUpStatus(), 0) << err("record") << err("record-daily") << err("settle");
    }
};

// At 1× and at 4× (the speed control tapped twice), the best round plays to its recorded score with
// every turn's board as recorded; leaving at its end brings back the statistics screen, and the
// folder is the player's own, byte for byte.
TEST_F(WatchRunTest, TheBestRoundPlaysToItsScoreAtOneAndFourTimesAndTheFolderStaysAsItWas) {
    const replay::Replay best = load(dir() / "player" / replay::kBestFile);
    ASSERT_FALSE(best.turns.empty());
    for (int speed : {1, 4}) {
        SCOPED_TRACE(speed);
        const std::string name = "best" + std::to_string(speed);
        const std::string data = copyOfPlayer(name);
        const auto before = folder(data);
        Script script;
        script.tap(kStatisticsFrame, kStatisticsIcon).tap(kWatchFrame, kWatchBest);
        if (speed == 4) script.tap(kWatchFrame + 20, kSpeed).tap(kWatchFrame + 30, kSpeed);
        const int end = kWatchFrame + 60 + (int)best.frameMicros.size() / speed + 120;
        script.key(end, "escape");
        // The fast one in the window, with pictures of the statistics screen and of the watch (a
        // frame where the replay's finger holds the fast-forward and a swipe's trail fades).
        std::vector<std::string> shots;
        if (speed == 4)
            shots = {"--screenshot-at",
                     std::to_string(kWatchFrame - 5) + ":" + (dir() / "statistics.png").string(),
                     "--screenshot-at",
                     std::to_string(kWatchFrame + 224) + ":" + (dir() / "watch4x.png").string()};
        ASSERT_EQ(play(data, script, end + 60, name, shots, speed == 4), 0) << err(name);
        EXPECT_NE(out(name).find(matched(best)), std::string::npos) << out(name);
        EXPECT_EQ(out(name).find("no longer matches"), std::string::npos) << out(name);
        const auto shown = screens(name);
        EXPECT_EQ(shown.at(kWatchFrame + 50), "replay");
        EXPECT_EQ(shown.at(end + 50), "statistics");
        EXPECT_EQ(folder(data), before);
        if (speed == 4) {
            // Nothing of the watched round stays on screen (a banner of its game over): the
            // statistics screen afterwards draws as it did before.
            const auto calls = drawCalls(name);
            int beforeWatch = 0, afterWatch = 0;
            for (const auto& [frame, n] : calls) {
                if (shown.at(frame) != "statistics") continue;
                int& most = frame < kWatchFrame ? beforeWatch : afterWatch;
                most = std::max(most, n);
            }
            EXPECT_GT(beforeWatch, 0);
            EXPECT_EQ(afterWatch, beforeWatch);
            // From the tap on its button to its end, the statistics screen's way out and the slide
            // to the board included, no frame of the watch passes 12 draw calls.
            std::vector<std::string> over;
            for (const auto& [frame, n] : calls)
                if (frame >= kWatchFrame && frame <= end && n > 12)
                    over.push_back(std::to_string(frame) + ": " + std::to_string(n));
            EXPECT_TRUE(over.empty()) << over.size() << " frames over 12 draw calls, the first "
                                      << (over.empty() ? "" : over.front());
        }
    }
    e2e::Picture picture;
    for (const char* shot : {"statistics.png", "watch4x.png"})
        EXPECT_TRUE(e2e::loadPicture(dir() / shot, picture)) << shot;
}

// A paused watch steps nothing: paused for 600 frames, it has played as far as a watch left at
// the frame of the pause.
TEST_F(WatchRunTest, PauseStopsTheStepping) {
    const int pauseAt = kWatchFrame + 300;
    auto leftAfter = [](const std::string& name) {
        const std::string text = out(name);
        const size_t at = text.find("replay: left after ");
        return at == std::string::npos ? std::string("(not left)")
                                       : text.substr(at, text.find('\n', at) - at);
    };
    ASSERT_EQ(play(copyOfPlayer("paused"),
                   Script()
                       .tap(kStatisticsFrame, kStatisticsIcon)
                       .tap(kWatchFrame, kWatchBest)
                       .tap(pauseAt - 2, kPause) // released in the frame of the pause
                       .key(pauseAt + 600, "escape"),
                   pauseAt + 700, "paused"),
              0);
    ASSERT_EQ(play(copyOfPlayer("unpaused"),
                   Script()
                       .tap(kStatisticsFrame, kStatisticsIcon)
                       .tap(kWatchFrame, kWatchBest)
                       .key(pauseAt, "escape"),
                   pauseAt + 100, "unpaused"),
              0);
    EXPECT_NE(leftAfter("paused"), "(not left)") << out("paused");
    EXPECT_EQ(leftAfter("paused"), leftAfter("unpaused"));
    // Paused, the watch is still on screen, drawn every frame.
    const auto shown = screens("paused");
    for (int frame : {pauseAt + 10, pauseAt + 590})
        EXPECT_EQ(shown.at(frame), "replay") << frame;
}

// Left part-way, by its control, by the back key and by the player leaving the application, a
// normal and a daily replay bring back the statistics screen and, once that is closed, the title
// menu; the folder is as it was.
TEST_F(WatchRunTest, LeavingPartWayRestoresTheMenuAndTheFolder) {
    enum class By { Control, Key, Background };
    struct Case {
        const char* name;
        Tap button;
        By by;
    } cases[] = {{"leave-best", kWatchBest, By::Control},
                 {"leave-daily", kWatchDaily, By::Key},
                 {"leave-last", kWatchLast, By::Background}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = copyOfPlayer(c.name);
        const auto before = folder(data);
        const int leaveAt = kWatchFrame + 900;
        Script script;
        script.tap(kStatisticsFrame, kStatisticsIcon).tap(kWatchFrame, c.button);
        if (c.by == By::Key)
            script.key(leaveAt, "escape");
        else if (c.by == By::Control)
            script.tap(leaveAt, kLeave);
        else
            script.raw(std::to_string(leaveAt) + " background\n" + std::to_string(leaveAt + 30) +
                       " foreground\n");
        script.key(leaveAt + 100, "escape"); // closes the statistics screen
        ASSERT_EQ(play(data, script, leaveAt + 200, c.name), 0) << err(c.name);
        EXPECT_NE(out(c.name).find("replay: left after "), std::string::npos) << out(c.name);
        const auto shown = screens(c.name);
        EXPECT_EQ(shown.at(leaveAt - 10), "replay");
        EXPECT_EQ(shown.at(leaveAt + 60), "statistics");
        EXPECT_EQ(shown.at(leaveAt + 190), "title");
        EXPECT_EQ(folder(data), before);
    }
}

// A replay whose board no longer matches at a turn's end stops there and tells the player so, with
// the turn; the folder stays as it was.
TEST_F(WatchRunTest, AReplayThatNoLongerMatchesStopsWithTheText) {
    const std::string data = copyOfPlayer("mismatch");
    replay::Replay best = load(fs::path(data) / replay::kBestFile);
    ASSERT_GT(best.turns.size(), 3u);
    best.turns[2].boardHash ^= 1;
    const std::vector<uint8_t> bytes = replay::encode(best);
    std::ofstream(fs::path(data) / replay::kBestFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), (long)bytes.size());
    const auto before = folder(data);
    ASSERT_EQ(play(data, Script().tap(kStatisticsFrame, kStatisticsIcon).tap(kWatchFrame, kWatchBest), 2500,
                   "mismatch"),
              0);
    EXPECT_NE(out("mismatch").find("the board differs at the end of turn 3"), std::string::npos)
        << out("mismatch");
    EXPECT_NE((out("mismatch") + err("mismatch"))
                  .find("This replay no longer matches this version of the game. It parts at turn 3."),
              std::string::npos)
        << out("mismatch") << err("mismatch");
    EXPECT_EQ(screens("mismatch").at(2490), "message");
    EXPECT_EQ(folder(data), before);
}

// The replays were played in a portrait window: in a landscape one their touches would land on
// another layout, so the watch does not begin and the player is told why; the folder stays as it was.
TEST_F(WatchRunTest, AReplayOfAnotherWindowSizeIsNotWatched) {
    const std::string data = copyOfPlayer("wide");
    const auto before = folder(data);
    const Tap statisticsIcon = {566, 122}, watchBest = {180, 52};
    ASSERT_EQ(play(data, Script().tap(kStatisticsFrame, statisticsIcon).tap(kWatchFrame, watchBest), 300,
                   "wide", {"--size", "960x540"}),
              0)
        << err("wide");
    const std::map<int, std::string> shown = screens("wide");
    EXPECT_EQ(shown.at(kWatchFrame - 1), "statistics");
    EXPECT_EQ(shown.at(290), "message");
    for (const auto& [frame, screen] : shown)
        EXPECT_NE(screen, "replay") << "frame " << frame;
    EXPECT_EQ(out("wide").find("watching the replay"), std::string::npos) << out("wide");
    EXPECT_EQ(folder(data), before);
}

} // namespace
