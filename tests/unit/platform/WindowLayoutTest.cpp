// The desktop window's size rules with faked screens: the opening size fits the usable area in the
// game's shape and never exceeds it, a remembered size comes back clamped to the screen, the
// smallest size, the letterbox inside a drawable of another shape, and the remembered file's text.
#include "engine/app/WindowLayout.h"

#include <gtest/gtest.h>

namespace {

using eng::RememberedWindow;
using eng::WindowBox;
namespace window = eng::window;

const eng::Size kGame(540, 960);

TEST(WindowLayoutTest, OpensAtTheLargestSizeOfTheGamesShapeThatFits) {
    const struct {
        int usableW, usableH;
        int w, h;
    } cases[] = {
        {1366, 738, 415, 738},   // a 768-pixel laptop less its panel: the height limits
        {1920, 1050, 590, 1050}, // a full-HD desktop
        {3840, 2112, 1188, 2112},
        {400, 2000, 400, 711}, // a narrow portrait screen: the width limits
        {540, 960, 540, 960},  // exactly the game's size
        {1, 1, 1, 1},
        {0, 0, 1, 1}, // a display that reports nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
        const WindowBox open = window::openingSize(kGame, c.usableW, c.usableH, std::nullopt);
        EXPECT_EQ(open.width, c.w);
        EXPECT_EQ(open.height, c.h);
        EXPECT_LE(open.width, std::max(1, c.usableW));
        EXPECT_LE(open.height, std::max(1, c.usableH));
    }
}

TEST(WindowLayoutTest, RememberedSizeComesBackButNeverLargerThanTheScreen) {
    const struct {
        RememberedWindow remembered;
        int usableW, usableH;
        int w, h;
    } cases[] = {
        {{700, 900}, 1920, 1050, 700, 900},   // any shape the player made
        {{2500, 1400}, 1366, 738, 1366, 738}, // last time on a larger screen
        {{10, 10}, 1920, 1050, 135, 240},     // below the smallest size
        {{10, 10}, 100, 100, 56, 100},        // a screen smaller than the smallest size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.remembered.width) + "x" + std::to_string(c.remembered.height) + " on " +
                     std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
        const WindowBox open = window::openingSize(kGame, c.usableW, c.usableH, c.remembered);
        EXPECT_EQ(open.width, c.w);
        EXPECT_EQ(open.height, c.h);
    }
}

TEST(WindowLayoutTest, LetterboxKeepsTheGamesShapeCentredWithBarsBeside) {
    const struct {
        int dw, dh;
        WindowBox box;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},      // the game's shape: no bars
        {1080, 1920, {0, 0, 1080, 1920}},  // twice the density
        {541, 960, {0, 0, 541, 960}},      // a pixel of rounding is no bar
        {1920, 1080, {656, 0, 608, 1080}}, // maximised on a landscape screen: bars left and right
        {540, 1200, {0, 120, 540, 960}},   // taller: bars above and below
        {1, 1, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh));
        EXPECT_EQ(window::letterbox(kGame, c.dw, c.dh), c.box);
    }
}

TEST(WindowLayoutTest, RememberedFileReadsBackWhatWasWrittenAndNothingElse) {
    for (const RememberedWindow& w : {RememberedWindow{415, 738, false}, RememberedWindow{800, 600, true}}) {
        const auto back = window::parseRemembered(window::formatRemembered(w));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, w.width);
        EXPECT_EQ(back->height, w.height);
        EXPECT_EQ(back->maximized, w.maximized);
    }
    for (const char* bad :
         {"", "garbage", "0 700", "700 -1", "700", "99999 700", "700 900 big", "700 900 maximized x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(window::parseRemembered(bad).has_value());
    }
}

} // namespace
