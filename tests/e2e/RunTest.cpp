// The real executable, run headless with a seed and a script: the screenshots it leaves, that a
// run replays exactly (and leaves the same settings on either back end), that a bad command line,
// script or assets folder stops it before it starts, and that SIGTERM ends it cleanly.
#include "engine/store/UserDefault.h"
#include "engine/render/ImageIO.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool loadPicture(const fs::path& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> rgba;
    if (file.empty() || !eng::image::decode(file.data(), file.size(), rgba, out.width, out.height))
        return false;
    out.rgb.clear();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.rgb.insert(out.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return true;
}

size_t distinctColours(const Picture& p) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        colours.insert(uint32_t(p.rgb[i]) << 16 | uint32_t(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
    return colours.size();
}

// The pixel at (x, y) of the picture, y counted from the top row.
std::array<int, 3> pixel(const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Mean brightness (0 … 255) of a rectangle given from its top-left corner.
double meanBrightness(const Picture& p, int x0, int y0, int w, int h) {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto c = pixel(p, x, y);
            sum += (c[0] + c[1] + c[2]) / 3.0;
        }
    return sum / (static_cast<double>(w) * h);
}

// Every row of a settings store, "key=value" in key order; empty when it cannot be read.
std::vector<std::string> settingsRows(const fs::path& store) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM settings ORDER BY key", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.push_back(std::string((const char*)sqlite3_column_text(st, 0)) + "=" +
                               (const char*)sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// A player's worst afternoon: taps, drags, a finger held long, the back key, leaving and coming
// back, all at random from `seed`, up to frame `frames`.
void writeRandomScript(const fs::path& file, unsigned seed, int frames) {
    std::mt19937 rng(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::ofstream out(file);
    int frame = 3;
    while (frame < frames - 100) {
        int x = uniform(10, 530), y = uniform(10, 950),
            length = uniform(0, 3) == 0 ? uniform(30, 90) : uniform(1, 12);
        out << frame << " down " << x << " " << y << "\n";
        for (int k = 1; k < length; k += 3)
            out << frame + k << " move " << x + uniform(-90, 90) << " " << y + uniform(-90, 90) << "\n";
        out << frame + length << " up " << x + uniform(-120, 120) << " " << y + uniform(-120, 120) << "\n";
        frame += length + 1;
        if (uniform(0, 30) == 0) out << frame++ << " back\n";
        if (uniform(0, 40) == 0) {
            out << frame << " background\n" << frame + 20 << " foreground\n";
            frame += 21;
        }
        frame += uniform(1, 50);
    }
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }

    // Runs the executable with the common headless options plus `args`; returns its exit code.
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--headless", "--data-dir", (dir / "data").string()};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir / "stdout.txt", dir / "stderr.txt");
    }
    std::string errors() const {
        std::ifstream in(dir / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string script(const std::string& name) const { return (fs::path(LUMORA_E2E_DIR) / name).string(); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(RunTest, ScriptedRunLeavesScreenshotsOfTheWindowSize) {
    ASSERT_EQ(run({"--frames", "60", "--seed", "1", "--script", script("drag.txt"), "--screenshot",
                   file("last.png"), "--screenshot-at", "30:" + file("f30.png")}),
              0)
        << errors();
    for (const char* name : {"last.png", "f30.png"}) {
        Picture p;
        ASSERT_TRUE(loadPicture(dir / name, p)) << name;
        EXPECT_EQ(p.width, 540) << name;
        EXPECT_EQ(p.height, 960) << name;
        EXPECT_GT(distinctColours(p), 3u) << name << " is blank";
    }
    // Written atomically: no temporary file stays behind.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"data", "f30.png", "last.png", "stderr.txt", "stdout.txt"}));
}

TEST_F(RunTest, ScreenshotFolderIsMadeAndTheFileIsReadable) {
    ASSERT_EQ(run({"--frames", "1", "--screenshot", file("shots/deeper/one.png")}), 0) << errors();
    fs::perms p = fs::status(dir / "shots/deeper/one.png").permissions();
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_NE(p & fs::perms::owner_read, fs::perms::none);
    if (!(mask & S_IROTH)) {
        EXPECT_NE(p & fs::perms::others_read, fs::perms::none);
    }
}

TEST_F(RunTest, SameSeedAndScriptGiveTheSamePictures) {
    for (const char* name : {"a.png", "b.png"}) {
        // Each run starts from a fresh installation: the first one leaves a saved round and
        // first-start keys behind that the second would otherwise pick up.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        ASSERT_EQ(run({"--frames", "60", "--seed", "1", "--script", script("drag.txt"), "--screenshot",
                       file(name)}),
                  0)
            << errors();
    }
    Picture a, b;
    ASSERT_TRUE(loadPicture(dir / "a.png", a));
    ASSERT_TRUE(loadPicture(dir / "b.png", b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.rgb == b.rgb) << "two runs with one seed and one script differ";
}

TEST_F(RunTest, WindowSizeOptionSetsThePictureSize) {
    ASSERT_EQ(run({"--frames", "3", "--seed", "1", "--size", "300x400", "--screenshot", file("small.png")}),
              0)
        << errors();
    Picture p;
    ASSERT_TRUE(loadPicture(dir / "small.png", p));
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 400);
}

TEST_F(RunTest, BadInputStopsTheRunBeforeItStarts) {
    std::ofstream(dir / "bad.txt") << "# fine\n10 down 5 5\n12 wiggle 5 5\n";
    EXPECT_EQ(run({"--frames", "10", "--script", file("bad.txt"), "--screenshot", file("never.png")}), 2);
    EXPECT_NE(errors().find(":3:"), std::string::npos) << errors();
    EXPECT_NE(errors().find("wiggle"), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(dir / "never.png"));

    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--frames", "10", "--script", file("missing.txt")}, "missing.txt"},
        {{"--frames", "10", "--script", dir.string()}, "is a folder"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "1", "--size", "16384x16384"}, "--size"},
        {{"--frames", "1", "--backend", "toaster"}, "--backend"},
        {{"--frames", "1", "--backend", "null", "--screenshot", file("never.png")}, "screenshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(errors().find(c.mentions), std::string::npos) << errors();
        EXPECT_EQ(errors().find("window \""), std::string::npos) << "a window opened: " << errors();
    }
    EXPECT_FALSE(fs::exists(dir / "never.png"));
}

// A missing or empty assets folder, or one that is not the game's: exit 1 with one line that
// names the folder and the way to point elsewhere, before a window opens.
TEST_F(RunTest, AssetsFolderWithoutGameAssetsStopsTheRun) {
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "other" / "assets");
    std::ofstream(dir / "other" / "assets" / "readme.txt") << "not a game";
    for (const fs::path& root : {dir / "missing", dir / "empty", dir / "other"}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(run({"--frames", "5", "--assets", root.string()}), 1);
        const std::string e = errors();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_NE(e.find(root.string()), std::string::npos) << e;
        EXPECT_NE(e.find("--assets"), std::string::npos) << e;
        EXPECT_EQ(e.find("window \""), std::string::npos) << e;
        EXPECT_FALSE(fs::exists(dir / "data" / "settings.sqlite")) << "the game started";
    }
}

// The null back end runs the same game logic: for one seed and script it leaves the same settings
// store as the SDL back end.
TEST_F(RunTest, NullBackEndLeavesTheSameSettingsAsTheWindow) {
    writeRandomScript(dir / "random.txt", 11, 1500);
    std::vector<std::string> stores[2];
    const char* backends[] = {"sdl", "null"};
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        ASSERT_EQ(run({"--backend", backends[i], "--frames", "1500", "--seed", "3", "--script",
                       file("random.txt")}),
                  0)
            << errors();
        stores[i] = settingsRows(dir / "data" / "settings.sqlite");
    }
    EXPECT_FALSE(stores[0].empty());
    EXPECT_EQ(stores[0], stores[1]);
}

// And the same saved round: a round sent to the background mid-turn leaves the same "ssai.ai"
// and the same settings (with "has_unfinished_game") on either back end.
TEST_F(RunTest, NullBackEndLeavesTheSameSavedRoundAsTheWindow) {
    std::string saved[2];
    std::vector<std::string> stores[2];
    const char* backends[] = {"sdl", "null"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(backends[i]);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        eng::UserDefault::setStorePath((dir / "data" / "settings.sqlite").string());
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
        eng::UserDefault::getInstance()->flush();
        eng::UserDefault::destroyInstance();
        // A turn, another launched and sent to the background in flight, back, and away again.
        ASSERT_EQ(run({"--backend", backends[i], "--frames", "420", "--seed", "5", "--script",
                       script("background_flying.txt")}),
                  0)
            << errors();
        std::ifstream in(dir / "data" / "ssai.ai");
        saved[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        stores[i] = settingsRows(dir / "data" / "settings.sqlite");
    }
    ASSERT_FALSE(saved[0].empty());
    EXPECT_EQ(saved[0], saved[1]);
    EXPECT_NE(std::find(stores[0].begin(), stores[0].end(), "has_unfinished_game=1"), stores[0].end());
    EXPECT_EQ(stores[0], stores[1]);
}

// SIGTERM mid-run: the run ends after the frame in progress, the game leaves as for the
// background, and the exit code says the run ended cleanly.
TEST_F(RunTest, TerminateEndsTheRunCleanly) {
    const fs::path store = dir / "data" / "settings.sqlite";
    const std::string assets = LUMORA_TEST_ASSETS_ROOT, data = (dir / "data").string(),
                      err = file("stderr.txt");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        signal(SIGTERM, SIG_DFL); // an ignored signal would stay ignored in the game
        execl(LUMORA_EXECUTABLE, LUMORA_EXECUTABLE, "--backend", "null", "--seed", "1", "--assets",
              assets.c_str(), "--data-dir", data.c_str(), (char*)nullptr);
        _exit(127);
    }
    // The store exists once the game has launched, which is after the handlers are in place.
    for (int i = 0; i < 500 && !fs::exists(store); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still running 5 s after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
    EXPECT_NE(errors().find("SIGTERM"), std::string::npos) << errors();
    std::vector<std::string> rows = settingsRows(store);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "asft_1_0=1"), rows.end());
}

TEST_F(RunTest, ScreenshotAfterTheLastFrameIsAFailure) {
    EXPECT_EQ(run({"--frames", "5", "--screenshot-at", "9:" + file("late.png")}), 1);
    EXPECT_FALSE(fs::exists(dir / "late.png"));
    EXPECT_NE(errors().find("late.png"), std::string::npos) << errors();
}

TEST_F(RunTest, StartUpWritesTheFirstStartKeysThatTheNextRunKeeps) {
    ASSERT_EQ(run({"--frames", "5", "--seed", "2"}), 0) << errors();
    ASSERT_EQ(run({"--frames", "5", "--seed", "2"}), 0) << errors();
    eng::UserDefault::setStorePath((dir / "data" / "settings.sqlite").string());
    eng::UserDefault* store = eng::UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("asft_1_0"));
    // A new installation starts with the automatic game-service login off.
    EXPECT_TRUE(store->getBoolForKey("_gamecenterDeactivated"));
    eng::UserDefault::destroyInstance();
}

TEST_F(RunTest, RandomTouchesBackKeyAndBackgroundingNeverBreakARun) {
    writeRandomScript(dir / "random.txt", 7, 2500);
    ASSERT_EQ(run({"--frames", "2500", "--seed", "5", "--script", file("random.txt"), "--screenshot",
                   file("end.png")}),
              0)
        << errors();
    Picture p;
    ASSERT_TRUE(loadPicture(dir / "end.png", p));
    EXPECT_GT(distinctColours(p), 3u);
}

} // namespace

TEST_F(RunTest, PlayARoundFromTheTitleMenuAndGoBack) {
    // A player who has done the lessons.
    eng::UserDefault::setStorePath((dir / "data" / "settings.sqlite").string());
    eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();

    std::vector<std::string> args = {"--frames", "560", "--seed", "4", "--script", script("play.txt")};
    const int frames[] = {20, 100, 110, 300, 470, 500, 560};
    for (int f : frames)
        args.insert(args.end(),
                    {"--screenshot-at", std::to_string(f) + ":" + file("f" + std::to_string(f) + ".png")});
    ASSERT_EQ(run(args), 0) << errors();

    std::map<int, Picture> shot;
    for (int f : frames) {
        ASSERT_TRUE(loadPicture(dir / ("f" + std::to_string(f) + ".png"), shot[f])) << f;
        ASSERT_EQ(shot[f].width, 540);
        ASSERT_EQ(shot[f].height, 960);
    }
    // The title menu's cream play button is there before the game and again after the back
    // button; in play the game layer has slid over its place.
    auto cream = [](const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] > 190; };
    EXPECT_TRUE(cream(pixel(shot[20], 246, 744)));
    EXPECT_FALSE(cream(pixel(shot[300], 246, 744)));
    EXPECT_TRUE(cream(pixel(shot[560], 246, 744)));
    // The swipe's gravity wave glows over the board.
    EXPECT_GT(meanBrightness(shot[110], 110, 230, 320, 320),
              1.1 * meanBrightness(shot[100], 110, 230, 320, 320));
    // The pause button dims the board.
    const double running = meanBrightness(shot[470], 110, 230, 320, 320);
    const double paused = meanBrightness(shot[500], 110, 230, 320, 320);
    EXPECT_LT(paused, 0.8 * running);

    // Pausing saved the round for the next start.
    EXPECT_TRUE(fs::is_regular_file(dir / "data" / "ssai.ai"));
    eng::UserDefault::setStorePath((dir / "data" / "settings.sqlite").string());
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("has_unfinished_game", false));
    eng::UserDefault::destroyInstance();
}

// Frame statistics of scripted rounds with the lessons done: from the frame the game layer is in
// place (the play tap at frame 31 plus its 0.4 s slide) to the last frame in the game, every frame
// takes at most 12 draw calls, the game-over panel's too; the title menu before and after is not
// counted.
TEST_F(RunTest, EveryInGameFrameTakesAtMostTwelveDrawCalls) {
    struct Case {
        const char* script;
        const char* seed;
        int frames, firstInGame, lastInGame;
        // The screen on top at a few frames, as the statistics name it.
        std::vector<std::pair<int, std::string>> screens;
    } cases[] = {
        // launches, halts, a swipe, a long press, the pause screen
        {"play.txt", "4", 560, 56, 520, {{20, "title"}, {100, "game"}, {500, "game"}}},
        // items lost on the rim, the game-over panel, the share
        {"lost_round.txt", "5", 1300, 56, 1300, {{20, "title"}, {100, "game"}, {1190, "game_over"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        eng::UserDefault::setStorePath((dir / "data" / "settings.sqlite").string());
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
        eng::UserDefault::getInstance()->flush();
        eng::UserDefault::destroyInstance();
        ASSERT_EQ(run({"--frames", std::to_string(c.frames), "--seed", c.seed, "--script", script(c.script),
                       "--stats", file("stats.csv")}),
                  0)
            << errors();

        std::ifstream in(dir / "stats.csv");
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen");
        int inGame = 0, busiest = 0, busiestFrame = 0, drawnBefore = 0;
        while (std::getline(in, line)) {
            int frame = 0, drawCalls = 0, quads = 0;
            double ms = 0, wallMs = 0;
            unsigned long long textureBytes = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%d,%d,%llu", &frame, &ms, &wallMs, &drawCalls,
                                  &quads, &textureBytes),
                      6)
                << line;
            if (drawCalls > 0) {
                EXPECT_GT(textureBytes, 0u) << line;
            }
            for (const auto& [at, screen] : c.screens) {
                if (frame == at) {
                    EXPECT_EQ(line.substr(line.rfind(',') + 1), screen) << line;
                }
            }
            if (frame < c.firstInGame) {
                drawnBefore += drawCalls > 0;
                continue;
            }
            if (frame > c.lastInGame) continue;
            ++inGame;
            EXPECT_GT(drawCalls, 0) << "frame " << frame;
            if (drawCalls > busiest) busiest = drawCalls, busiestFrame = frame;
        }
        EXPECT_GT(drawnBefore, 0);
        EXPECT_EQ(inGame, c.lastInGame - c.firstInGame + 1);
        EXPECT_LE(busiest, 12) << "frame " << busiestFrame;
    }
}
