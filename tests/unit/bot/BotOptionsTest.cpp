// The automatic player's options on the executable's command line: what they give the player, and
// the command lines it refuses.
#include "bot/BotPlayer.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// SetUp and TearDown bracket each test: the player's options have to be registered before a
// command line is parsed, and RunOptions keeps them outside the fixture, so they are cleared again
// for whatever test runs next.
class BotOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { bot::BotPlayer::registerRunOptions(); }
    void TearDown() override { eng::RunOptions::clearGameOptions(); }
    // The player's options from a command line; `error` gets why they cannot be used.
    bool read(const Args& args, bot::BotPlayer::Options& out, std::string& error) {
        // A command line can be refused at two stages, by the general parser or by the player's
        // own reader, and the reason ends up in `error` either way. The 99 is the seed handed in
        // for runs that name none.
        const eng::RunOptions run = eng::parseRunOptions(args);
        if (!run.isValid()) {
            error = run.error;
            return false;
        }
        return bot::BotPlayer::readRunOptions(run, 99, out, error);
    }
};

TEST_F(BotOptionsTest, GiveThePlayerItsRoundsReportTurnsAndTheRunsSeed) {
    // Values are accepted both as `--name=value` and as `--name value`, and -4 after --seed is
    // taken as a value, not as another option. Without --bot the read still succeeds, with 0
    // rounds.
    struct Case {
        Args args;
        int rounds, turns;
        const char* report;
        long seed;
    } cases[] = {
        {{}, 0, 0, "", 99},
        {{"--bot", "7", "--bot-report=r.csv", "--bot-turns", "12", "--seed", "-4"}, 7, 12, "r.csv", -4},
        {{"--bot", "2"}, 2, 0, "", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        bot::BotPlayer::Options o;
        std::string error;
        ASSERT_TRUE(read(c.args, o, error)) << error;
        EXPECT_EQ(o.rounds, c.rounds);
        EXPECT_EQ(o.turnsPerRound, c.turns);
        EXPECT_EQ(o.reportFile, c.report);
        EXPECT_EQ(o.seed, c.seed);
    }
}

TEST_F(BotOptionsTest, RefuseBadCommandLines) {
    struct Case {
        Args args;
        const char* mentions;
    } cases[] = {
        {{"--bot", "0"}, "--bot needs a number of rounds from 1 on"},
        {{"--bot", "many"}, "--bot needs a number of rounds from 1 on, not \"many\""},
        {{"--bot"}, "--bot needs a value"},
        {{"--bot-report", "r.csv"}, "--bot-report needs --bot N"},
        {{"--bot", "2", "--bot-report", ""}, "--bot-report needs a non-empty value"},
        {{"--bot", "2", "--bot-turns", "0"}, "--bot-turns needs a number of turns"},
        {{"--bot-turns", "5"}, "--bot-turns needs --bot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        bot::BotPlayer::Options o;
        std::string error;
        EXPECT_FALSE(read(c.args, o, error));
        // Only a part of the reason is compared, so the message may say more around it.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace
