// The saved round's text on its own: the writer's exact bytes and the reader's refusals.
#include "scene/SavedGame.h"

#include <gtest/gtest.h>

namespace {

// Sizes are counts, so the last valid index is one less: orbit index 95, cell 12, phase 12. The
// maxima for lives and gravity waves are themselves allowed, and the refused texts below use 7
// lives and 6 waves, one more than each.
SavedGame::Limits limits() {
    SavedGame::Limits l;
    l.outlineSize = 96;
    l.gridSize = 13;
    l.maxLives = 6;
    l.maxGravityWaves = 5;
    l.phaseCount = 13;
    return l;
}

// The round that kExample spells out. Revival and bonus points are not set and must therefore
// start as unused and 0. An orbiting record is type, colour, orbit index; a resting one is type,
// colour, x, y.
SavedGame example() {
    SavedGame g;
    g.lives = 3;
    g.score = 120;
    g.phase = 0;
    g.gravityWaves = 2;
    g.nextHandScore = 400;
    g.flying.push_back({0, 2, 5});
    g.resting.push_back({1, 0, 6, 6});
    return g;
}

const char kExample[] = "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1,";

TEST(SavedGameText, ExampleRoundIsWrittenByteForByte) {
    EXPECT_EQ(example().encode(), kExample);
}

TEST(SavedGameText, ExampleReadsBackIntoTheSameRound) {
    SavedGame g;
    std::string error;
    ASSERT_TRUE(SavedGame::decode(kExample, limits(), g, error)) << error;
    EXPECT_FALSE(g.revivalUsed);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.score, 120);
    EXPECT_EQ(g.nextHandScore, 400);
    ASSERT_EQ(g.flying.size(), 1u);
    EXPECT_EQ(g.flying[0].colorID, 2);
    EXPECT_EQ(g.flying[0].orbitIndex, 5);
    ASSERT_EQ(g.resting.size(), 1u);
    EXPECT_EQ(g.resting[0].type, 1);
    EXPECT_EQ(g.resting[0].x, 6);
    EXPECT_EQ(g.resting[0].y, 6);
    // Encoding the result again covers the fields not compared one by one above, such as phase and
    // gravity waves.
    EXPECT_EQ(g.encode(), kExample);
}

// A file written before there were daily rounds reads as a normal round and is written back
// byte for byte; a daily or practice round adds its part after the final marker.
TEST(SavedGameText, ADailyRoundKeepsItsKindDayAndTurnsAfterTheOldText) {
    SavedGame old;
    std::string error;
    ASSERT_TRUE(SavedGame::decode(kExample, limits(), old, error)) << error;
    EXPECT_EQ(old.kind, RoundKind::Normal);
    EXPECT_EQ(old.day, "");
    EXPECT_EQ(old.toRound().kind, RoundKind::Normal);

    struct Case {
        RoundKind kind;
        const char* part;
    };
    // The added part opens with -2 and a version, 1. Then come the kind, 1 for daily or 2 for
    // practice, the day as one number without dashes, and the turns ended. So 2027-01-01 with 17
    // turns becomes 20270101,17 and must get its dashes back on reading.
    for (const Case& c :
         {Case{RoundKind::Daily, "-2,1,1,20270101,17,"}, Case{RoundKind::Practice, "-2,1,2,20270101,17,"}}) {
        RoundState round = example().toRound();
        round.kind = c.kind;
        round.day = "2027-01-01";
        round.turnsEnded = 17;
        const std::string text = SavedGame::fromRound(round).encode();
        EXPECT_EQ(text, std::string(kExample) + c.part);
        SavedGame back;
        ASSERT_TRUE(SavedGame::decode(text, limits(), back, error)) << error;
        const RoundState restored = back.toRound();
        EXPECT_EQ(restored.kind, c.kind);
        EXPECT_EQ(restored.day, "2027-01-01");
        EXPECT_EQ(restored.turnsEnded, 17);
    }
    // A normal round never writes the part, whatever its day and turns say.
    RoundState normal = example().toRound();
    normal.day = "2027-01-01";
    normal.turnsEnded = 3;
    EXPECT_EQ(SavedGame::fromRound(normal).encode(), kExample);
}

TEST(SavedGameText, EmptyListsAndAnyRevivalValue) {
    SavedGame g;
    std::string error;
    // Any revival value other than 0 means used; a non-planet's colour is kept as written.
    ASSERT_TRUE(SavedGame::decode("7,1,0,0,0,0,0,-1,2,9,0,12,-1,", limits(), g, error)) << error;
    EXPECT_TRUE(g.revivalUsed);
    EXPECT_TRUE(g.flying.empty());
    ASSERT_EQ(g.resting.size(), 1u);
    EXPECT_EQ(g.resting[0].colorID, 9);
    EXPECT_EQ(g.encode(), "1,1,0,0,0,0,0,-1,2,9,0,12,-1,");
}

TEST(SavedGameText, LivesBelowZeroOfAFlightThatLostSeveralPlanets) {
    SavedGame g;
    std::string error;
    // Lives have a lower limit as well: -2 is accepted here, while -170 is among the refused texts
    // below.
    ASSERT_TRUE(SavedGame::decode("0,-2,120,0,0,2,400,-1,-1,", limits(), g, error)) << error;
    EXPECT_EQ(g.lives, -2);
}

struct BadFile {
    const char* name;
    const char* text;
};

class SavedGameBadText : public ::testing::TestWithParam<BadFile> {};

TEST_P(SavedGameBadText, IsRefusedWithAReasonAndLeavesTheRoundUntouched) {
    // The target starts out filled, so a decode() that stored values before finding the error
    // would show in the encoded text. A caller can thus keep its round when the call returns
    // false.
    SavedGame g = example();
    std::string error;
    EXPECT_FALSE(SavedGame::decode(GetParam().text, limits(), g, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(g.encode(), kExample);
}

// Most cases change one thing in a valid text. A planet's colour must be 0 to 3, so 4 is refused,
// though other types may carry 9. A score of 2000000000 fits an int but exceeds the score's own
// limit, whereas 99999999999 does not fit at all. The day 20270230 has eight digits but names 30
// February. The text must also end exactly at a comma: a missing one, a further number or a line
// break is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, SavedGameBadText,
    ::testing::Values(BadFile{"Empty", ""}, BadFile{"EndsBeforeTheRoundValues", "0,3,120,0,0,2,"},
                      BadFile{"EndsInsideAnOrbitingItem", "0,3,120,0,0,2,400,0,2,"},
                      BadFile{"EndsBeforeTheOrbitMarker", "0,3,120,0,0,2,400,0,2,5,"},
                      BadFile{"EndsInsideARestingItem", "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,"},
                      BadFile{"EndsWithoutTheFinalMarker", "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,"},
                      BadFile{"LastCommaMissing", "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1"},
                      BadFile{"OrbitIndexPastTheOutline", "0,3,120,0,0,2,400,0,2,96,-1,-1,"},
                      BadFile{"NegativeOrbitIndex", "0,3,120,0,0,2,400,0,2,-5,-1,-1,"},
                      BadFile{"CellOutsideTheBoard", "0,3,120,0,0,2,400,-1,1,0,13,6,-1,"},
                      BadFile{"NegativeCell", "0,3,120,0,0,2,400,-1,1,0,6,-2,-1,"},
                      BadFile{"UnknownType", "0,3,120,0,0,2,400,5,0,5,-1,-1,"},
                      BadFile{"PlanetColourOutOfRange", "0,3,120,0,0,2,400,-1,0,4,6,6,-1,"},
                      BadFile{"NumberTooLargeForAnInt", "0,3,99999999999,0,0,2,400,-1,-1,"},
                      BadFile{"ScoreTooLarge", "0,3,2000000000,0,0,2,400,-1,-1,"},
                      BadFile{"PhaseOutsideTheTable", "0,3,120,0,13,2,400,-1,-1,"},
                      BadFile{"TooManyLives", "0,7,120,0,0,2,400,-1,-1,"},
                      BadFile{"LivesBelowAnyFlight", "0,-170,120,0,0,2,400,-1,-1,"},
                      BadFile{"TooManyGravityWaves", "0,3,120,0,0,6,400,-1,-1,"},
                      BadFile{"NegativeScore", "0,3,-1,0,0,2,400,-1,-1,"},
                      BadFile{"Garbage", "\x89PNG\r\n\x1a\n"},
                      BadFile{"GarbageInTheMiddle", "0,3,120,0,0,2,400,x,-1,-1,"},
                      BadFile{"SpacesBetweenValues", "0, 3,120,0,0,2,400,-1,-1,"},
                      BadFile{"ValuesAfterTheEnd", "0,3,120,0,0,2,400,-1,-1,5,"},
                      BadFile{"DailyPartOfAnUnknownVersion", "0,3,120,0,0,2,400,-1,-1,-2,2,1,20270101,4,"},
                      BadFile{"DailyPartOfAnUnknownKind", "0,3,120,0,0,2,400,-1,-1,-2,1,0,20270101,4,"},
                      BadFile{"DailyPartWithoutARealDay", "0,3,120,0,0,2,400,-1,-1,-2,1,1,20270230,4,"},
                      BadFile{"DailyPartWithNegativeTurns", "0,3,120,0,0,2,400,-1,-1,-2,1,1,20270101,-1,"},
                      BadFile{"DailyPartCutShort", "0,3,120,0,0,2,400,-1,-1,-2,1,1,20270101,"},
                      BadFile{"DailyPartAndMore", "0,3,120,0,0,2,400,-1,-1,-2,1,1,20270101,4,0,"},
                      BadFile{"LineBreakAtTheEnd", "0,3,120,0,0,2,400,-1,-1,\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
