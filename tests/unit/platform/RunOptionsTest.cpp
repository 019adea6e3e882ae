// The executable's command line.
#include "engine/app/RunOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Args = std::vector<std::string>;

// Without arguments the options are valid and the step is not fixed. Several fields pair a value
// with a flag, since the value alone can't tell a default from a request.
TEST(RunOptionsTest, DefaultsWithNoArguments) {
    eng::RunOptions o = eng::parseRunOptions(Args{});
    EXPECT_TRUE(o.isValid());
    EXPECT_FALSE(o.headless);
    // Zero stands for no frame count given. It can't be confused with a request, because "--frames
    // 0" is rejected as an error.
    EXPECT_EQ(o.frames, 0);
    EXPECT_FALSE(o.hasSeed);
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    EXPECT_TRUE(o.screenshotsAt.empty());
    EXPECT_FALSE(o.isFixedStep());
    // The default 540 by 960 is filled in even though no size was asked for; hasSize keeps the two
    // cases apart.
    EXPECT_FALSE(o.hasSize);
    EXPECT_FALSE(o.reduceMotion);
}

// Values come either as the next argument or after an equals sign, and both forms are mixed here.
// The argument after an option is its value even when it starts with a dash, as -42 does for the
// seed.
TEST(RunOptionsTest, ParsesEveryOption) {
    eng::RunOptions o = eng::parseRunOptions(Args{"--headless",
                                                  "--frames",
                                                  "60",
                                                  "--seed",
                                                  "-42",
                                                  "--size",
                                                  "320x480",
                                                  "--data-dir",
                                                  "/tmp/d",
                                                  "--assets=/opt/lumora",
                                                  "--script",
                                                  "s.txt",
                                                  "--screenshot",
                                                  "last.png",
                                                  "--screenshot-at",
                                                  "10:ten.png",
                                                  "--screenshot-at=20:C:/twenty.png",
                                                  "--backend",
                                                  "null",
                                                  "--stats",
                                                  "s.csv",
                                                  "--size",
                                                  "8192x8192",
                                                  "--reduce-motion"});
    ASSERT_TRUE(o.isValid()) << o.error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.hasSize);
    EXPECT_TRUE(o.reduceMotion);
    EXPECT_EQ(o.frames, 60);
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, -42);
    EXPECT_EQ(o.width, 8192); // the last one counts
    // 8192 is accepted on both sides while 8193 is refused in RejectsBadCommandLines, so this pins
    // the upper limit.
    EXPECT_EQ(o.height, 8192);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/opt/lumora");
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.screenshotFile, "last.png");
    EXPECT_EQ(o.backend, "null");
    EXPECT_EQ(o.statsFile, "s.csv");
    // Unlike the size, where the last one counts, repeated --screenshot-at options add up in the
    // order given.
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_EQ(o.screenshotsAt[0].frame, 10);
    EXPECT_EQ(o.screenshotsAt[0].file, "ten.png");
    EXPECT_EQ(o.screenshotsAt[1].frame, 20);
    // Only the first colon separates the frame from the file, so "20:C:/twenty.png" gives frame 20
    // and keeps the colon of the drive letter.
    EXPECT_EQ(o.screenshotsAt[1].file, "C:/twenty.png");
    // The engine's own options must not show up among the game's values.
    EXPECT_TRUE(o.gameValues.empty());
    EXPECT_TRUE(o.isFixedStep());
}

// Each of the three is given alone, so none of them depends on another to fix the step.
TEST(RunOptionsTest, AnyOfFramesScriptOrHeadlessFixesTheStep) {
    EXPECT_TRUE(eng::parseRunOptions(Args{"--frames", "1"}).isFixedStep());
    EXPECT_TRUE(eng::parseRunOptions(Args{"--script", "x"}).isFixedStep());
    EXPECT_TRUE(eng::parseRunOptions(Args{"--headless"}).isFixedStep());
}

// Every rejected command line must name the culprit in its error. The cases cover a missing or
// empty value, trailing characters after a number, numbers out of range, a value given to a
// switch, an unknown option and a stray argument that is no option.
TEST(RunOptionsTest, RejectsBadCommandLines) {
    struct Case {
        Args args;
        const char* mentions;
    } cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "12abc"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--seed", "x"}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--size", "540"}, "--size"},
        {{"--size", "0x960"}, "--size"},
        {{"--size", "540x-1"}, "--size"},
        {{"--size", "100000x100"}, "--size"},
        {{"--size", "8193x100"}, "--size"},
        {{"--size", "16384x16384"}, "--size"},
        {{"--backend", ""}, "--backend"},
        {{"--stats"}, "--stats"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--script"}, "--script"},
        {{"--screenshot-at", "shot.png"}, "--screenshot-at"},
        {{"--screenshot-at", "0:shot.png"}, "--screenshot-at"},
        {{"--screenshot-at", "5:"}, "--screenshot-at"},
        {{"--headless=yes"}, "--headless"},
        {{"--reduce-motion=1"}, "--reduce-motion"},
        {{"--bot", "3"}, "unknown option \"--bot\""}, // the engine has no options of a game's
        {{"--fullscreen"}, "--fullscreen"},
        {{"game.sav"}, "game.sav"},
    };
    for (const Case& c : cases) {
        eng::RunOptions o = eng::parseRunOptions(c.args);
        EXPECT_FALSE(o.isValid()) << c.args[0];
        EXPECT_NE(o.error.find(c.mentions), std::string::npos) << o.error;
    }
}

// The megabyte of nines arrives as a number, as part of a size and as an option name, so all three
// error paths must shorten what they quote.
TEST(RunOptionsTest, ABadValueIsQuotedByAShortPrefix) {
    const std::string huge(1 << 20, '9');
    for (const Args& args : {Args{"--frames", huge}, Args{"--size", huge + "x1"}, Args{"--" + huge}}) {
        eng::RunOptions o = eng::parseRunOptions(args);
        EXPECT_FALSE(o.isValid());
        // The failure output is cut to 200 characters as well, or a failing test would print the
        // whole megabyte.
        EXPECT_LT(o.error.size(), 120u) << o.error.substr(0, 200);
        // Only the end of the quoted prefix is checked, because its start differs: the option name
        // begins with two dashes.
        EXPECT_NE(o.error.find("99999...\""), std::string::npos) << o.error.substr(0, 200);
    }
}

// The argc and argv form skips the program name. Were "lumora" parsed too, it would be refused as
// a stray argument, as "game.sav" is above. Asking for help leaves the options valid, so a caller
// has to look at showHelp and not only at isValid.
TEST(RunOptionsTest, HelpAndArgvForm) {
    char prog[] = "lumora", help[] = "--help";
    char* argv[] = {prog, help, nullptr};
    eng::RunOptions o = eng::parseRunOptions(2, argv);
    EXPECT_TRUE(o.isValid());
    EXPECT_TRUE(o.showHelp);
    EXPECT_NE(eng::RunOptions::usage("lumora").find("--screenshot-at"), std::string::npos);
}

// A game's own options: parsed by name with their values as given, a switch without one, listed in
// the usage after the engine's in its columns; the engine's checks stay the engine's.
TEST(RunOptionsTest, TheGamesOwnOptionsAreParsedAndListed) {
    // Registered options are shared by every later parse in the process, so this test must clear
    // them at its end. An empty value name marks a switch, and a newline in the help text
    // continues it in the same column.
    eng::RunOptions::addGameOption({"--rounds", "N", "play N rounds\nthen stop"});
    eng::RunOptions::addGameOption({"--calm", "", "no sounds"});
    struct Case {
        Args args;
        std::map<std::string, std::string> values;
        const char* error; // "" when valid
    } cases[] = {
        {{"--rounds", "3", "--calm"}, {{"--rounds", "3"}, {"--calm", ""}}, ""},
        {{"--rounds=x", "--frames", "2"}, {{"--rounds", "x"}}, ""}, // the game checks its values
        {{"--rounds", ""}, {{"--rounds", ""}}, ""},
        {{"--rounds"}, {}, "--rounds needs a value"},
        {{"--calm=yes"}, {}, "--calm takes no value"},
        {{"--frames", "0", "--calm"}, {}, "--frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        eng::RunOptions o = eng::parseRunOptions(c.args);
        // For cases with an error only the message is checked; their empty value maps are never
        // compared.
        if (*c.error) {
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        ASSERT_TRUE(o.isValid()) << o.error;
        // A switch is stored with an empty value, just like "--rounds" given an empty string, so a
        // game tells that a switch was set by its key being present.
        EXPECT_EQ(o.gameValues, c.values);
    }
    const std::string usage = eng::RunOptions::usage("game");
    // The search covers one unbroken block, so it checks the order as well as the columns: the
    // game's options stand in the order they were added, directly before --help.
    EXPECT_NE(usage.find("  --rounds N             play N rounds\n"
                         "                         then stop\n"
                         "  --calm                 no sounds\n"
                         "  --help                 this text\n"),
              std::string::npos)
        << usage;
    eng::RunOptions::clearGameOptions();
    // Once cleared, --calm is an unknown option again.
    EXPECT_FALSE(eng::parseRunOptions(Args{"--calm"}).isValid());
}

TEST(RunOptionsTest, CurrentKeepsWhatWasSet) {
    eng::RunOptions o = eng::parseRunOptions(Args{"--seed", "7"});
    eng::RunOptions::setCurrent(o);
    EXPECT_TRUE(eng::RunOptions::current().hasSeed);
    EXPECT_EQ(eng::RunOptions::current().seed, 7);
    // The current options outlive the test, so the defaults are put back to keep seed 7 from
    // reaching tests that run later in the same process.
    eng::RunOptions::setCurrent(eng::RunOptions{});
    EXPECT_FALSE(eng::RunOptions::current().hasSeed);
}

} // namespace
