// The menus through the real executable, headless and scripted, on a portrait phone and a
// landscape window: every screen opened from the title menu and closed once with its close icon
// and once with the back key, the leaderboard page, the game, and a lost round's game-over
// screen. The screenshots go beside the build, and into docs/tour/ when LUMORA_UPDATE_DOCS is set.
#include "engine/store/UserDefault.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::loadPicture;
using e2e::Picture;
using e2e::readText;

// The title menu's cream play button at (x, y) in points from the bottom-left, as scripts give
// them (the pictures are exactly one pixel per point here).
bool creamAt(const Picture& p, float x, float y) {
    const uint8_t* c = p.at(static_cast<int>(x), p.height - 1 - static_cast<int>(y));
    return c[0] > 200 && c[1] > 200 && c[2] > 190;
}

// The draw calls of one frame in a --stats file (frame, CPU ms, draw calls, quads); -1 when absent.
int drawCallsAt(const std::string& path, int frame) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        int f = 0, calls = 0;
        double ms = 0;
        double wall = 0;
        // frame, cpu_ms, wall_ms, draw_calls, ...
        if (std::sscanf(line.c_str(), "%d,%lf,%lf,%d", &f, &ms, &wall, &calls) == 4 && f == frame)
            return calls;
    }
    return -1;
}

struct Window {
    const char* name; // "portrait" or "landscape"
    float w, h;
};

const Window kWindows[] = {{"portrait", 540, 960}, {"landscape", 1024, 768}};

// Where a script touches the title menu and the overlays on a window of W × H points.
struct Places {
    explicit Places(const Window& window) : W(window.w), H(window.h) {}
    float W, H;
    float board() const { return 0.375f * H; }
    std::pair<float, float> icon(int column) const { return {(0.2f + 0.2f * column) * W, 0.925f * H}; }
    std::pair<float, float> play() const { return {0.5f * W, 0.225f * H}; }
    // The statistics icon at the foot of the menu.
    std::pair<float, float> statistics() const { return {0.5f * W + 0.16f * H, 0.225f * H}; }
    // The cream part of the play button, left of its dark triangle.
    std::pair<float, float> playCream() const { return {0.5f * W - 0.025f * H, 0.225f * H}; }
    // The first unlockable picture, left in the top row on the small board.
    std::pair<float, float> unlockable() const {
        return {0.5f * W - 0.25f * board(), 0.7f * H - 0.5f * board()};
    }
    // The centre of an overlay's close icon in the top-right corner.
    std::pair<float, float> closeIcon() const {
        return {W - 0.05f * H - 0.018f * H, H - 0.05f * H - 0.018f * H};
    }
    // The swipe area under the game's board.
    std::pair<float, float> trackpad() const { return {0.5f * W + 0.0625f * H, 0.273f * H}; }
    // The daily round's small play icon under the big one (shown once the lessons are done).
    std::pair<float, float> daily() const { return {0.5f * W, 0.13f * H}; }
    // In a round: the pause button top left of the board, and the play button of the pause screen.
    std::pair<float, float> pause() const { return {0.5f * W - 0.1825f * H, 0.9225f * H}; }
    std::pair<float, float> resume() const { return {0.5f * W, 0.277f * H}; }
};

void tap(std::ostream& out, int frame, std::pair<float, float> p, int hold = 1) {
    out << frame << " down " << p.first << " " << p.second << "\n"
        << frame + hold << " up " << p.first << " " << p.second << "\n";
}

class MenuRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / (std::string("menu-") + info->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
    }
    // A fresh installation for the window's run.
    fs::path freshData(const Window& window) {
        const fs::path data = dir / window.name / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        return data;
    }
    std::string file(const Window& window, const std::string& name) const {
        return (dir / window.name / name).string();
    }
    int run(const Window& window, const fs::path& data, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--headless", "--data-dir", data.string(), "--size",
                                        std::to_string(static_cast<int>(window.w)) + "x" +
                                            std::to_string(static_cast<int>(window.h))};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, file(window, "stdout.txt"), file(window, "stderr.txt"));
    }
    std::string errors(const Window& window) const { return readText(file(window, "stderr.txt")); }
    // The screenshot, also kept in docs/tour/ as `docName` when asked to.
    void keep(const Window& window, const std::string& shot, const std::string& docName) {
        if (!std::getenv("LUMORA_UPDATE_DOCS")) return;
        const fs::path docs = fs::path(LUMORA_TEST_ASSETS_ROOT) / "docs" / "tour";
        fs::create_directories(docs);
        fs::copy_file(file(window, shot), docs / (docName + "-" + window.name + ".png"),
                      fs::copy_options::overwrite_existing);
    }

    fs::path dir;
};

// Each screen twice: closed by its close icon, then by the back key. A back key that found no
// overlay would end the application on the title menu, so a run that lasts all its frames shows
// that every close closed exactly one screen.
TEST_F(MenuRunTest, EveryScreenOpensFromTheMenuAndClosesByItsIconAndByTheBackKey) {
    struct Screen {
        const char* name;
        std::pair<float, float> (*where)(const Places&);
    };
    const Screen screens[] = {
        {"settings", [](const Places& p) { return p.icon(0); }},
        {"events", [](const Places& p) { return p.icon(1); }},
        {"objects", [](const Places& p) { return p.icon(2); }},
        {"unlockable", [](const Places& p) { return p.unlockable(); }},
        {"statistics", [](const Places& p) { return p.statistics(); }},
    };
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        const fs::path data = freshData(window);
        const Places places(window);
        std::ofstream script(file(window, "menus.txt"));
        std::vector<std::string> args = {"--seed",          "1",
                                         "--script",        file(window, "menus.txt"),
                                         "--stats",         file(window, "stats.csv"),
                                         "--screenshot-at", "20:" + file(window, "menu.png")};
        auto shoot = [&](int frame, const std::string& name) {
            args.insert(args.end(),
                        {"--screenshot-at", std::to_string(frame) + ":" + file(window, name + ".png")});
        };
        int frame = 30;
        int statisticsShown = 0;
        for (const Screen& s : screens) {
            const std::string name = s.name;
            tap(script, frame, s.where(places));
            shoot(frame + 45, name);
            if (name == "statistics") statisticsShown = frame + 45;
            tap(script, frame + 50, places.closeIcon());
            shoot(frame + 95, name + "-closed-by-icon");
            tap(script, frame + 100, s.where(places));
            shoot(frame + 145, name + "-again");
            script << frame + 150 << " back\n";
            shoot(frame + 195, name + "-closed-by-back");
            frame += 200;
        }
        tap(script, frame, places.icon(3)); // the leaderboard: a page, no screen of the game
        shoot(frame + 40, "after-leaderboard");
        tap(script, frame + 50, places.play());
        shoot(frame + 130, "game");
        const int frames = frame + 140;
        script.close();
        args.insert(args.end(), {"--frames", std::to_string(frames)});
        ASSERT_EQ(run(window, data, args), 0) << errors(window);

        // One statistics line a frame after the header: nothing ended the run early.
        std::ifstream stats(file(window, "stats.csv"));
        const long lines =
            std::count(std::istreambuf_iterator<char>(stats), std::istreambuf_iterator<char>(), '\n');
        EXPECT_EQ(lines, frames + 1);
        const int calls = drawCallsAt(file(window, "stats.csv"), statisticsShown);
        EXPECT_GT(calls, 0);
        EXPECT_LE(calls, 12) << "the statistics screen's draw calls";

        auto shot = [&](const std::string& name) {
            Picture p;
            EXPECT_TRUE(loadPicture(file(window, name + ".png"), p)) << name;
            EXPECT_EQ(p.width, static_cast<int>(window.w)) << name;
            return p;
        };
        const auto [cx, cy] = places.playCream();
        ASSERT_TRUE(creamAt(shot("menu"), cx, cy)) << "the title menu's play button";
        for (const Screen& s : screens) {
            const std::string name = s.name;
            for (const char* open : {"", "-again"})
                EXPECT_FALSE(creamAt(shot(name + open), cx, cy))
                    << name << open << ": the screen covers the menu";
            for (const char* closed : {"-closed-by-icon", "-closed-by-back"})
                EXPECT_TRUE(creamAt(shot(name + closed), cx, cy)) << name << closed << ": the menu is back";
            keep(window, name + ".png", name);
        }
        EXPECT_TRUE(creamAt(shot("after-leaderboard"), cx, cy));
        EXPECT_TRUE(fs::is_regular_file(data / "leaderboard.html")) << "the leaderboard page was written";
        EXPECT_FALSE(creamAt(shot("game"), cx, cy)) << "the game has slid over the menu";
        keep(window, "menu.png", "menu");
        keep(window, "game.png", "game");
    }
}

// One line of a --stats file.
struct FrameStats {
    int frame = 0, drawCalls = 0;
    std::string screen;
};

std::vector<FrameStats> readStats(const std::string& path) {
    std::vector<FrameStats> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        FrameStats row;
        if (std::sscanf(line.c_str(), "%d,%*f,%*f,%d", &row.frame, &row.drawCalls) != 2) continue;
        row.screen = line.substr(line.rfind(',') + 1);
        rows.push_back(row);
    }
    return rows;
}

// A tour of every screen with the lessons done and a best score that brings up the rating dialog
// at the start: the dialog, each menu screen opened and closed, the leaderboard, a round slid in,
// paused, resumed and slid out to the menu, then the daily round slid in and out. Every frame,
// the overlays' show and hide animations and the slides included, takes at most 12 draw calls;
// the stats' screen column shows that the tour reached every screen it means to.
TEST_F(MenuRunTest, EveryFrameOfATourOfEveryScreenTakesAtMostTwelveDrawCalls) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        const fs::path data = freshData(window);
        eng::UserDefault::setStorePath((data / "settings.sqlite").string());
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        settings->setIntegerForKey("tutorial_step", 6);
        settings->setIntegerForKey("high_score", 1500);
        settings->setIntegerForKey("event_current_id", 5);
        settings->setBoolForKey("unlocked_item_0", true);
        settings->setBoolForKey("object_unlocked_2", true);
        settings->flush();
        eng::UserDefault::destroyInstance();

        const Places places(window);
        const std::pair<float, float> screens[] = {places.icon(0), places.icon(1), places.icon(2),
                                                   places.unlockable(), places.statistics()};
        std::ofstream script(file(window, "tour.txt"));
        script << "80 back\n"; // the rating dialog
        int frame = 120;
        for (const auto& where : screens) {
            tap(script, frame, where);
            script << frame + 50 << " back\n";
            frame += 100;
        }
        tap(script, frame, places.icon(3)); // the leaderboard: a page, no screen of the game
        frame += 50;
        tap(script, frame, places.play());
        tap(script, frame + 90, places.pause());
        tap(script, frame + 130, places.resume());
        script << frame + 170 << " back\n"; // paused, and out to the menu
        frame += 250;
        tap(script, frame, places.daily());
        script << frame + 120 << " back\n";
        const int frames = frame + 220;
        script.close();
        ASSERT_EQ(run(window, data,
                      {"--seed", "3", "--frames", std::to_string(frames), "--script",
                       file(window, "tour.txt"), "--stats", file(window, "tour.csv")}),
                  0)
            << errors(window);

        const std::vector<FrameStats> rows = readStats(file(window, "tour.csv"));
        EXPECT_EQ(rows.size(), static_cast<size_t>(frames)) << "nothing ended the run early";
        std::map<std::string, int> most;
        std::vector<std::string> visits; // the screens in the order they came up
        for (const FrameStats& row : rows) {
            EXPECT_LE(row.drawCalls, 12) << "frame " << row.frame << " on " << row.screen;
            most[row.screen] = std::max(most[row.screen], row.drawCalls);
            if (visits.empty() || visits.back() != row.screen) visits.push_back(row.screen);
        }
        const std::vector<std::string> expected = {
            "message",    "title", "settings",   "title", "events", "title", "objects", "title",
            "unlockable", "title", "statistics", "title", "game",   "title", "daily",   "title"};
        std::string seen;
        for (const std::string& v : visits)
            seen += v + " ";
        EXPECT_EQ(visits, expected) << seen;
        for (const auto& [screen, calls] : most)
            EXPECT_GT(calls, 0) << screen << " drew nothing";
    }
}

// Pixels of the statistics' bar colours: the last scores' lavender and the spread's mint.
int barPixels(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            const bool lavender = c[0] > 120 && c[0] < 175 && c[1] > 105 && c[1] < 160 && c[2] > 200;
            const bool mint = c[0] > 90 && c[0] < 150 && c[1] > 185 && c[2] > 160 && c[2] < 225;
            n += lavender || mint;
        }
    }
    return n;
}

// The statistics screen of a fresh install and after fifty rounds of the automatic player: the
// charts empty, then filled.
TEST_F(MenuRunTest, TheStatisticsScreenIsEmptyOnAFreshInstallAndFilledAfterFiftyRounds) {
    const Window played{"played", 540, 960};
    const fs::path botData = freshData(played);
    ASSERT_EQ(run(played, botData, {"--backend", "null", "--bot", "50", "--seed", "7"}), 0) << errors(played);
    // The rating prompt that a good best score brings up at the start has been answered.
    eng::UserDefault::setStorePath((botData / "settings.sqlite").string());
    eng::UserDefault::getInstance()->setBoolForKey("app_rated_message_shown", true);
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        const Places places(window);
        const fs::path fresh = freshData(window);
        {
            std::ofstream script(file(window, "statistics.txt"));
            tap(script, 30, places.statistics());
        }
        int bars[2] = {0, 0};
        int i = 0;
        for (const fs::path& data : {fresh, botData}) {
            const std::string shot = i == 0 ? "statistics-fresh.png" : "statistics-50-rounds.png";
            ASSERT_EQ(run(window, data,
                          {"--seed", "1", "--frames", "80", "--script", file(window, "statistics.txt"),
                           "--screenshot-at", "75:" + file(window, shot)}),
                      0)
                << errors(window);
            Picture p;
            ASSERT_TRUE(loadPicture(file(window, shot), p));
            bars[i++] = barPixels(p);
        }
        EXPECT_LT(bars[0], 50) << "a fresh install has no bars";
        EXPECT_GT(bars[1], 2000) << "fifty rounds fill the chart and the histogram";
        keep(window, "statistics-fresh.png", "statistics");
        keep(window, "statistics-50-rounds.png", "statistics-50-rounds");
    }
}

// A round lost on either window: the turns and the random draws are the same whatever the window,
// so the same touches on the swipe area lose the same round.
TEST_F(MenuRunTest, ARoundLostOnEitherWindowEndsOnTheGameOverScreen) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        const fs::path data = freshData(window);
        eng::UserDefault::setStorePath((data / "settings.sqlite").string());
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6); // lessons done
        eng::UserDefault::getInstance()->flush();
        eng::UserDefault::destroyInstance();

        const Places places(window);
        {
            std::ofstream script(file(window, "lose.txt"));
            tap(script, 30, places.play());
            const int launches[][2] = {{70, 1},  {110, 2}, {250, 1}, {290, 2}, {430, 1},
                                       {470, 2}, {610, 1}, {800, 1}, {1000, 1}};
            for (const auto& [frame, hold] : launches)
                tap(script, frame, places.trackpad(), hold);
        }
        ASSERT_EQ(run(window, data,
                      {"--frames", "1200", "--seed", "5", "--script", file(window, "lose.txt"),
                       "--screenshot-at", "1190:" + file(window, "gameover.png")}),
                  0)
            << errors(window);
        eng::UserDefault::setStorePath((data / "settings.sqlite").string());
        EXPECT_GT(eng::UserDefault::getInstance()->getIntegerForKey("high_score", 0), 0)
            << "the round was recorded";
        EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("has_unfinished_game", true));
        eng::UserDefault::destroyInstance();
        Picture p;
        ASSERT_TRUE(loadPicture(file(window, "gameover.png"), p));
        EXPECT_EQ(p.height, static_cast<int>(window.h));
        keep(window, "gameover.png", "gameover");
    }
}

} // namespace
