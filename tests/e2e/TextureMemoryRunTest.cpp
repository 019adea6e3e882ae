// Textures alive in GL through the real executable in an offscreen window of a portrait phone
// (540 x 960): a seeded three-round bot game from a fresh install (the lessons, notices, banners,
// game-over panels and replays) and a tour of the menus (every screen opened and closed twice, the
// leaderboard, then play). No line of either run's --stats may pass the budget, and no frame may
// draw a picture that is not in GL.
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/StatsCsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::readText;

constexpr size_t kBudgetBytes = 24u << 20;
// What the renderer says of a picture drawn with nothing in GL.
constexpr const char* kMissingPicture = "drawn with nothing in GL";

class TextureMemoryRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / (std::string("texmem-") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // A fresh install in a 540 x 960 offscreen window; --stats into stats.csv.
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--headless", "--size",  "540x960",        "--data-dir",
                                        file("data"), "--stats", file("stats.csv")};
        all.insert(all.end(), args.begin(), args.end());
        return e2e::runGame(all, dir / "out.txt", dir / "err.txt");
    }

    // Every line within the budget; the screens seen, each with its most bytes in the trace.
    std::set<std::string> expectWithinBudget() {
        std::string error;
        const std::vector<e2e::StatsLine> lines = e2e::readStats(file("stats.csv"), error);
        EXPECT_EQ(error, "");
        EXPECT_GT(lines.size(), 100u);
        for (const e2e::StatsLine& line : lines)
            EXPECT_LE(line.textureBytes, kBudgetBytes)
                << "frame " << line.frame << " on " << line.screen << ": " << line.textureBytes << " bytes";
        std::set<std::string> screens;
        for (const auto& [screen, line] :
             e2e::mostPerScreen(lines, [](const e2e::StatsLine& l) { return l.textureBytes; })) {
            screens.insert(screen);
            // Something is drawn on every screen: a run without GL would pass with 0 everywhere.
            EXPECT_GT(line.textureBytes, 0u) << screen;
            std::printf("%-12s most texture_bytes %.2f MB (frame %d)\n", screen.c_str(),
                        (double)line.textureBytes / (1 << 20), line.frame);
        }
        EXPECT_EQ(readText(file("err.txt")).find(kMissingPicture), std::string::npos)
            << readText(file("err.txt"));
        return screens;
    }

    fs::path dir;
};

TEST_F(TextureMemoryRunTest, ASeededBotGameStaysWithinTheTextureBudget) {
    ASSERT_EQ(run({"--seed", "7", "--bot", "3"}), 0) << readText(file("err.txt"));
    const std::set<std::string> screens = expectWithinBudget();
    for (const char* screen : {"title", "game", "game_over"})
        EXPECT_TRUE(screens.count(screen)) << screen;
}

// The menu tour of the portrait window, as the menu tests tap it.
TEST_F(TextureMemoryRunTest, ATourOfTheMenusStaysWithinTheTextureBudget) {
    const float W = 540, H = 960, board = 0.375f * H;
    auto icon = [&](int column) { return std::make_pair((0.2f + 0.2f * column) * W, 0.925f * H); };
    const std::pair<float, float> screens[] = {
        icon(0),
        icon(1),
        icon(2),
        {0.5f * W - 0.25f * board, 0.7f * H - 0.5f * board}, // an unlockable's picture
        {0.5f * W + 0.16f * H, 0.225f * H},                  // the statistics
    };
    const std::pair<float, float> close = {W - 0.068f * H, H - 0.068f * H}, play = {0.5f * W, 0.225f * H};
    std::ofstream script(file("tour.txt"));
    auto tap = [&](int frame, std::pair<float, float> p) {
        script << frame << " down " << p.first << " " << p.second << "\n"
               << frame + 1 << " up " << p.first << " " << p.second << "\n";
    };
    int frame = 30;
    for (const auto& where : screens) {
        tap(frame, where);
        tap(frame + 50, close);
        tap(frame + 100, where);
        script << frame + 150 << " back\n";
        frame += 200;
    }
    tap(frame, icon(3)); // the leaderboard: a page, no screen of the game
    tap(frame + 50, play);
    script.close();
    ASSERT_EQ(run({"--seed", "1", "--script", file("tour.txt"), "--frames", std::to_string(frame + 200)}), 0)
        << readText(file("err.txt"));
    const std::set<std::string> seen = expectWithinBudget();
    for (const char* screen : {"title", "settings", "events", "objects", "unlockable", "statistics", "game"})
        EXPECT_TRUE(seen.count(screen)) << screen;
}

} // namespace
