/*
 * Checks how ini text turns into settings and colours: vnd::Config reads its values from the
 * "general" section, vnd::Theme looks colours up in the section chosen as active, and ThemeColor
 * turns the shared theme's colours into bytes. Tests of Config and Theme build local objects and
 * share nothing. The ThemeColorTest fixture works on the shared theme instead, so it selects
 * sections of its own and puts the earlier selection back. White is the expected answer wherever a
 * colour cannot be found or read.
 */
#include "engine/store/FileUtils.h"
#include "vnd/Config.h"
#include "vnd/Theme.h"
#include "vnd/ThemeColor.h"

#include <gtest/gtest.h>

namespace {

TEST(Config, GeneralSectionSetsTitleVersionAndValues) {
    vnd::Config config;
    // appTitle stands in both sections, so the expected "Lumora" also proves that [other] does not
    // leak into the title.
    config.parseString("[general]\nappTitle = Lumora\nversion = 2.1\ngoogleID = com.example.game\n"
                       "[other]\nappTitle = ignored\n");
    EXPECT_EQ(config.getAppTitle(), "Lumora");
    EXPECT_EQ(config.getVersionString(), "2.1");
    EXPECT_EQ(config.getValueForKey("googleID"), "com.example.game");
    EXPECT_EQ(config.getValueForKey("missing"), "");

    // A later load appends sections; lookups still find the first "general", so nothing changes.
    config.parseString("[general]\ngoogleID = changed\nextra = 1\n");
    EXPECT_EQ(config.getValueForKey("googleID"), "com.example.game");
    EXPECT_EQ(config.getValueForKey("extra"), "");
}

TEST(Config, KeysAlreadyKnownKeepTheirValue) {
    vnd::Config config;
    // Written straight into the map before parsing: the parse may add keys, as it does with
    // appTitle, but must not overwrite one that is there.
    config.values["googleID"] = "set before";
    config.parseString("[general]\ngoogleID = from file\nappTitle = T\n");
    EXPECT_EQ(config.getValueForKey("googleID"), "set before");
    EXPECT_EQ(config.getValueForKey("appTitle"), "T");
}

TEST(Config, MissingKeysAndSections) {
    vnd::Config noTitle;
    noTitle.parseString("[general]\nversion = 3\n");
    EXPECT_EQ(noTitle.getAppTitle(), ""); // present section, absent key: empty replaces the default
    EXPECT_EQ(noTitle.getVersionString(), "3");

    vnd::Config noGeneral;
    // Section names are case-sensitive, so this text has no "general" section and the defaults
    // stay, unlike the title above, which a present section emptied.
    noGeneral.parseString("[General]\nappTitle = wrong case\n");
    EXPECT_EQ(noGeneral.getAppTitle(), "Vendel");
    EXPECT_EQ(noGeneral.getVersionString(), "1.0e");
    EXPECT_EQ(noGeneral.getValueForKey("appTitle"), "");
}

TEST(Config, MissingOrEmptyFileKeepsDefaults) {
    const std::string missing =
        eng::FileUtils::getInstance()->getStringFromFile("assets/config/no-such-config.ini");
    for (const std::string& text : {missing, std::string(), std::string("\n\n\r\n")}) {
        vnd::Config config;
        config.parseString(text);
        EXPECT_EQ(config.getAppTitle(), "Vendel");
        EXPECT_EQ(config.getVersionString(), "1.0e");
        EXPECT_EQ(config.getValueForKey("googleID"), "");
    }
}

TEST(ThemeColorText, ParsesThreeAndSixDigitsAndRejectsTheRest) {
    struct Case {
        const char* text;
        float r, g, b;
    };
    const float w = 1.f;
    // Channels are compared exactly, so each expected value is written as byte / 255.0 narrowed to
    // float. A three-digit colour doubles each digit: "f80" means ff, 88, 00, which gives 1,
    // 136/255 and 0.
    const Case cases[] = {
        {"#fff", w, w, w},
        {"ffffff", w, w, w},
        {"#0080FF", 0.f, float(128 / 255.0), w},
        {"f80", w, float(0x88 / 255.0), 0.f},
        {"#000", 0.f, 0.f, 0.f},
        {"1a2B3c", float(0x1a / 255.0), float(0x2b / 255.0), float(0x3c / 255.0)},
        // Not colours: white.
        {"", w, w, w},
        {"#", w, w, w},
        {"#ff", w, w, w},
        {"#12345", w, w, w},
        {"#1234567", w, w, w},
        {"#12g456", w, w, w},
        {"zzz", w, w, w},
        {"##fff", w, w, w},
        {" fff", w, w, w},
        {"-12345", w, w, w},
    };
    for (const auto& c : cases) {
        const vnd::Theme::Color color{std::string(c.text)};
        EXPECT_EQ(color.r, c.r) << c.text;
        EXPECT_EQ(color.g, c.g) << c.text;
        EXPECT_EQ(color.b, c.b) << c.text;
        EXPECT_EQ(color.a, 1.f) << c.text;
    }
}

TEST(Theme, LooksUpTheActiveSection) {
    vnd::Theme theme;
    // Holds an empty value and one of a wrong length, which must give white just like a key that
    // is absent.
    theme.loadFromIni("[default]\nmain = #000000\nempty =\nbad = #12\n[dark]\nmain = #102030\n");
    EXPECT_EQ(theme.getColorForKey("main"), vnd::Theme::Color(1, 1, 1, 1)); // no active theme yet
    theme.setActiveTheme("default");
    EXPECT_EQ(theme.getColorForKey("main"), vnd::Theme::Color(0, 0, 0, 1));
    EXPECT_EQ(theme.getColorForKey("empty"), vnd::Theme::Color(1, 1, 1, 1));
    EXPECT_EQ(theme.getColorForKey("bad"), vnd::Theme::Color(1, 1, 1, 1));
    EXPECT_EQ(theme.getColorForKey("missing"), vnd::Theme::Color(1, 1, 1, 1));
    theme.setActiveTheme("dark");
    EXPECT_EQ(theme.getColorForKey("main").g, float(0x20 / 255.0));
    // Choosing an unknown section must not leave "dark" active: the answer is white, not #102030.
    theme.setActiveTheme("nope");
    EXPECT_EQ(theme.getColorForKey("main"), vnd::Theme::Color(1, 1, 1, 1));
}

// Uses the shared theme, as the interface code does; restores the active section afterwards.
class ThemeColorTest : public ::testing::Test {
protected:
    // The active name is saved before it is changed. This runs before each test of the fixture, so
    // the same section is loaded repeatedly; its text is identical each time, and the result does
    // not depend on which copy is found.
    void SetUp() override {
        auto* theme = vnd::Theme::getSharedTheme();
        _previous = theme->getActiveTheme();
        theme->loadFromIni("[themecolor-test]\nmain = #0080FF\nwhite = #fff\nempty = \n");
        theme->setActiveTheme("themecolor-test");
    }
    // Only the selection is restored; nothing here unloads the test sections, so their names
    // should stay distinct from real ones.
    void TearDown() override { vnd::Theme::getSharedTheme()->setActiveTheme(_previous); }
    std::string _previous;
};

TEST_F(ThemeColorTest, ConvertsToBytesAndFallsBackToWhite) {
    // 0x80 becomes the fraction 128/255 and must come back as 128; a conversion that cut off a
    // product slightly below 128 would show up here.
    EXPECT_EQ(ThemeColor("main"), eng::Color3B(0, 128, 255));
    EXPECT_EQ(ThemeColor("white"), eng::Color3B(255, 255, 255));
    EXPECT_EQ(ThemeColor("empty"), eng::Color3B(255, 255, 255));
    EXPECT_EQ(ThemeColor("missing"), eng::Color3B(255, 255, 255));
}

TEST_F(ThemeColorTest, EverySixDigitColourRoundTrips) {
    auto* theme = vnd::Theme::getSharedTheme();
    std::string text = "[themecolor-all]\n";
    char line[32];
    for (int v = 0; v < 256; ++v) {
        // Red rises, green falls and blue steps by 7 modulo 256, so each channel takes all 256
        // byte values, 7 being odd. For v = 100 the line is "k100 = 649Bbc", mixing both letter
        // cases. The longest line has 14 characters, well within the buffer.
        std::snprintf(line, sizeof line, "k%d = %02x%02X%02x\n", v, v, 255 - v, (v * 7) & 0xFF);
        text += line;
    }
    theme->loadFromIni(text);
    theme->setActiveTheme("themecolor-all");
    for (int v = 0; v < 256; ++v) {
        const eng::Color3B expected(uint8_t(v), uint8_t(255 - v), uint8_t((v * 7) & 0xFF));
        // Stops at the first wrong colour instead of reporting up to 256; TearDown still runs
        // after it.
        ASSERT_EQ(ThemeColor(std::string("k").append(std::to_string(v))), expected) << v;
    }
}

TEST(ThemeColorMissingFile, MissingThemeFileGivesWhite) {
    vnd::Theme theme;
    theme.loadFromIni(eng::FileUtils::getInstance()->getStringFromFile("assets/config/no-such-theme.ini"));
    theme.setActiveTheme("default");
    EXPECT_EQ(theme.getColorForKey("main"), vnd::Theme::Color(1, 1, 1, 1));
}

} // namespace
