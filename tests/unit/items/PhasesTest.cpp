/*
 * Checks the way from phase text to spawned patterns: XML is read into phases, each pattern code
 * becomes parallel lists of positions and codes, weights are expanded into a pool of repeated
 * entries, and one random number picks an entry. The score chooses which phase is asked. Much of
 * the checking concerns odd input, for which a phase and a non-empty pattern must still come out.
 * Tests that compare draws reseed the global lrand48 generator, so an extra random call in the
 * pool code would shift their results.
 */
#include "engine/base/Log.h"
#include "Classes/Game/Phases.h"
#include "engine/Engine.h"
#include <gtest/gtest.h>
#include <climits>
#include <limits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A default Pattern holds no entries, so the result contains just what the code text produced.
Phases::Pattern parsed(const std::string& code) {
    Phases::Pattern pattern;
    Phases::parsePatternCode(code, pattern);
    return pattern;
}

Phases::Pattern weighted(float probability, const std::string& code) {
    Phases::Pattern pattern = parsed(code);
    pattern.probability = probability;
    return pattern;
}

// The four special probabilities are zero, so only the given patterns can fill the pool; with no
// patterns it stays empty, which is enough for tests that look at minScore alone.
std::string phaseXml(int minScore, const std::string& patterns, const std::string& extra = "") {
    return "<phase minScore=\"" + std::to_string(minScore) +
           "\" turnTime=\"0.2\"><asteroidProbability>0</asteroidProbability>"
           "<blackholeProbability>0</blackholeProbability>"
           "<gammarayburstProbability>0</gammarayburstProbability>"
           "<supernovaProbability>0</supernovaProbability>" +
           extra + "<patterns>" + patterns + "</patterns></phase>";
}

} // namespace

TEST(PhasesPatternCode, ParsesTokensWithTheirQuirks) {
    struct Case {
        const char* code;
        std::vector<int> positions;
        std::vector<int> codes;
    };
    // Number and text are read separately. Leading digits give the offset, so "12a:b" yields 12,
    // no digits yield 0, and a value too large stops at INT_MAX. The text after the colon, or the
    // whole token without one, gives the code, and unknown text such as "x" or "7" becomes 4, a
    // random planet. One trailing space adds nothing, but three leave two empty tokens, each an
    // extra random planet.
    const Case cases[] = {
        {"0:c1 1:c1 2:c2", {0, 1, 2}, {0, 0, 1}},
        {"  3:g", {3}, {7}},
        {"3:x", {3}, {4}},
        // Two spaces make an empty token: an extra random planet at offset 0.
        {"0:c1  1:c2", {0, 0, 1}, {0, 4, 1}},
        {"0:c1 ", {0}, {0}},
        {"0:c1   ", {0, 0, 0}, {0, 4, 4}},
        {"a", {0}, {5}},
        {"7", {7}, {4}},
        {"12a:b", {12}, {6}},
        {"0:c4 1:r 2:a 3:b 4:g 5:s 6:c3", {0, 1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7, 8, 2}},
        {"-2:c3", {-2}, {2}},
        {"99999999999:c1", {INT_MAX}, {0}},
        {"", {}, {}},
        {"   ", {}, {}},
        {"\t0:c1", {0}, {0}},
    };
    for (const Case& c : cases) {
        const Phases::Pattern pattern = parsed(c.code);
        EXPECT_EQ(pattern.positions, c.positions) << '"' << c.code << '"';
        EXPECT_EQ(pattern.codes, c.codes) << '"' << c.code << '"';
    }
}

TEST(PhasesPatternCode, AppendsToWhatThePatternHolds) {
    // This constructor already fills in one entry, code 5 at offset 0, and parsing has to keep it
    // in front of the new one.
    Phases::Pattern pattern(Phases::AsteroidCode);
    Phases::parsePatternCode("4:s", pattern);
    EXPECT_EQ(pattern.positions, (std::vector<int>{0, 4}));
    EXPECT_EQ(pattern.codes, (std::vector<int>{5, 8}));
}

TEST(PhasesPatternCode, CodeTexts) {
    // Matching is exact and case-sensitive: "C1", "c5" and even "s " with a trailing space fall
    // back to 4 instead of failing.
    const std::pair<const char*, int> cases[] = {{"c1", 0}, {"c2", 1}, {"c3", 2}, {"c4", 3}, {"r", 4},
                                                 {"a", 5},  {"b", 6},  {"g", 7},  {"s", 8},  {"", 4},
                                                 {"C1", 4}, {"c5", 4}, {"ab", 4}, {"s ", 4}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(Phases::getType(text), code) << '"' << text << '"';
}

TEST(PhasesPatternCode, RemovesOnlyLeadingSpaces) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b ", "a b "}, {"\t a", "\t a"}, {"   ", ""}, {"", ""}, {"x", "x"}};
    // Taken by value, since removeWhiteSpaceAtFront edits its argument in place and the table is
    // const. A tab is not stripped and also shields the spaces behind it.
    for (auto [text, expected] : cases) {
        removeWhiteSpaceAtFront(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(PhasesPool, RepeatsEachEntryByItsWeight) {
    Phases::Phase phase;
    // A weight's fraction counts as a full entry: 0.5 gives 1, 2.5 gives 3, and the supernova's
    // 0.1 gives 1. Zero and negative weights give none. That makes 7 pattern entries and 5 lone
    // specials, 12 in all. Weights are therefore only as fine as whole entries, and 0.1 is as
    // likely as 1.
    phase.patterns = {weighted(0.5f, "0:c1"), weighted(3, "0:c2"), weighted(0, "0:c3"),
                      weighted(2.5f, "0:c4"), weighted(-1, "0:r")};
    phase.asteroidProbability = 2;
    phase.blackholeProbability = 1;
    phase.supernovaProbability = 0.1f;
    phase.gammarayburstProbability = 1;
    phase.initPool();
    // Patterns in order, then lone asteroids, black holes, supernovae, gamma-ray bursts.
    const std::vector<int> expected = {0, 1, 1, 1, 3, 3, 3, 5, 5, 6, 8, 7};
    ASSERT_EQ(phase.pool.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(phase.pool[i].codes.size(), 1u);
        EXPECT_EQ(phase.pool[i].codes[0], expected[i]) << "entry " << i;
        EXPECT_EQ(phase.pool[i].positions[0], 0);
    }
    // Rebuilding starts from an empty pool.
    phase.initPool();
    EXPECT_EQ(phase.pool.size(), expected.size());
}

TEST(PhasesPool, AbsurdWeightsAreBounded) {
    Phases::Phase phase;
    phase.patterns = {weighted(1e30f, "0:c1"), weighted(std::numeric_limits<float>::infinity(), "0:c2"),
                      weighted(std::numeric_limits<float>::quiet_NaN(), "0:c3")};
    phase.asteroidProbability = 1e9f;
    phase.initPool();
    // The limit covers the pool as a whole, not each weight. Entries stop at exactly kMaxPoolSize,
    // even for an infinite weight that would otherwise never finish.
    EXPECT_EQ(phase.pool.size(), Phases::kMaxPoolSize);
}

TEST(PhasesPool, DrawsAPoolEntryWithTheNextRandomNumber) {
    Phases::Phase phase;
    phase.patterns = {weighted(3, "0:c1 1:c1"), weighted(1, "0:a")};
    phase.initPool();
    for (long seed : {1L, 2L, 77L}) {
        srand48(seed);
        // Repeats the expected choice by hand: the next random number modulo the pool size. The
        // number after it is kept to show below that the draw used up just one.
        const size_t index = static_cast<size_t>(lrand48()) % phase.pool.size();
        const long following = lrand48();
        srand48(seed);
        const Phases::Pattern drawn = phase.getRandomPattern();
        EXPECT_EQ(drawn.codes, phase.pool[index].codes);
        EXPECT_EQ(drawn.positions, phase.pool[index].positions);
        // Exactly one draw: the spawn that follows gets the next number.
        EXPECT_EQ(lrand48(), following);
    }
    srand48(5);
    int pairs = 0;
    for (int i = 0; i < 4000; ++i)
        pairs += phase.getRandomPattern().codes.size() == 2;
    // Three of the four pool entries are pairs, so 4000 draws should give about 3000. The standard
    // deviation is about 27, which leaves 150 as a wide margin.
    EXPECT_NEAR(pairs, 3000, 150);
}

TEST(PhasesPool, EmptyPoolGivesALoneRandomPlanet) {
    Phases::Phase phase;
    // With every weight at zero the pool is empty, and a draw by modulo would divide by zero. The
    // phase has to answer with a single random planet at offset 0 instead.
    phase.initPool();
    const Phases::Pattern drawn = phase.getRandomPattern();
    EXPECT_EQ(drawn.positions, std::vector<int>{0});
    EXPECT_EQ(drawn.codes, std::vector<int>{Phases::RandomColor});
}

TEST(PhasesScore, PicksTheLastPhaseStartedByTheScore) {
    Phases phases;
    ASSERT_TRUE(phases.loadFromString("<phases>" + phaseXml(0, "") + phaseXml(300, "") + phaseXml(1000, "") +
                                      "</phases>"));
    // A phase starts at its minScore inclusive: 299 is still phase 0 and 300 is phase 1. A score
    // below every minScore gets the last phase, not the first, so -1 yields index 2.
    const std::pair<int, int> cases[] = {{0, 0},    {299, 0},    {300, 1}, {999, 1},
                                         {1000, 2}, {123456, 2}, {-1, 2},  {INT_MIN, 2}};
    for (const auto& [score, index] : cases)
        EXPECT_EQ(phases.getPhaseForScore(score).index, index) << score;
}

TEST(PhasesFile, ReadsPhasesInDocumentOrder) {
    // Element names are deliberately uneven: the root and the second phase have arbitrary names
    // and still count. The note comes before the first pattern and must be skipped, while the
    // element named other comes after it and must be read.
    const std::string xml = R"(<?xml version="1.0"?>
<anything>
  <phase minScore="0" turnTime="0.25">
    <asteroidProbability>2</asteroidProbability>
    <blackholeProbability>0</blackholeProbability>
    <gammarayburstProbability>0.5</gammarayburstProbability>
    <supernovaProbability>0</supernovaProbability>
    <patterns>
      <note probability="9">0:s</note>
      <pattern probability="2">0:c1 1:c1 2:c2</pattern>
      <other probability="1">0:c1&#32;&#32;1:b</other>
    </patterns>
  </phase>
  <!-- a comment is no phase -->
  <second minScore="150" turnTime="0.2">
    <asteroidProbability>0</asteroidProbability>
    <blackholeProbability>1</blackholeProbability>
    <gammarayburstProbability>0</gammarayburstProbability>
    <supernovaProbability>0</supernovaProbability>
    <patterns><pattern probability="1">  5:g</pattern></patterns>
  </second>
</anything>)";
    Phases phases;
    ASSERT_TRUE(phases.loadFromString(xml));
    ASSERT_EQ(phases.getNumberOfPhases(), 2u);
    const Phases::Phase& first = phases.getPhases()[0];
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.minScore, 0);
    EXPECT_FLOAT_EQ(first.turnTime, 0.25f);
    EXPECT_FLOAT_EQ(first.asteroidProbability, 2);
    EXPECT_FLOAT_EQ(first.gammarayburstProbability, 0.5f);
    // Patterns start at the first "pattern" element and take every later sibling, whatever its name.
    ASSERT_EQ(first.patterns.size(), 2u);
    EXPECT_FLOAT_EQ(first.patterns[0].probability, 2);
    EXPECT_EQ(first.patterns[0].codes, (std::vector<int>{0, 0, 1}));
    // Entities are expanded before the code is split: two spaces, one extra random planet.
    EXPECT_EQ(first.patterns[1].positions, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(first.patterns[1].codes, (std::vector<int>{0, 4, 6}));
    // Two and one entries from the patterns, two lone asteroids, and one gamma-ray burst because
    // 0.5 rounds up to a whole entry.
    EXPECT_EQ(first.pool.size(), 2u + 1u + 2u + 1u);

    const Phases::Phase& second = phases.getPhases()[1];
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.minScore, 150);
    EXPECT_FLOAT_EQ(second.turnTime, 0.2f);
    ASSERT_EQ(second.patterns.size(), 1u);
    // The two leading spaces are stripped before splitting, so unlike the doubled space inside the
    // first phase's code they add no random planet.
    EXPECT_EQ(second.patterns[0].positions, std::vector<int>{5});
    EXPECT_EQ(second.patterns[0].codes, std::vector<int>{7});
    // One entry for the pattern and one for the lone black hole.
    EXPECT_EQ(second.pool.size(), 2u);
}

TEST(PhasesFile, BrokenTextsNeverFail) {
    struct Case {
        const char* name;
        std::string xml;
        bool loads;
    };
    // Loading succeeds once there is at least one phase element, however empty. Unusable numbers
    // inside a phase do not make it fail.
    const Case cases[] = {
        {"empty", "", false},
        {"not xml", "phases", false},
        {"unclosed", "<phases><phase minScore=\"0\">", false},
        {"no phases", "<phases></phases>", false},
        {"bare phase", "<phases><phase/></phases>", true},
        {"odd numbers",
         "<phases><phase minScore=\"x\" turnTime=\"nan\"><patterns><pattern probability=\"1e999\">"
         "0:c1</pattern><pattern/></patterns><asteroidProbability/></phase></phases>",
         true},
    };
    for (const Case& c : cases) {
        Phases phases;
        EXPECT_EQ(phases.loadFromString(c.xml), c.loads) << c.name;
        // Whatever was read, a phase and a pattern can always be drawn.
        const Phases::Phase& phase = phases.getPhaseForScore(0);
        // Any comparison with NaN is false, so this also requires that the "nan" turn time was
        // replaced by a usable number.
        EXPECT_GE(phase.turnTime, 0.f) << c.name;
        EXPECT_FALSE(phase.getRandomPattern().codes.empty()) << c.name;
    }
    Phases bare;
    ASSERT_TRUE(bare.loadFromString("<phases><phase/></phases>"));
    // Missing attributes read as zero. A phase that was loaded does not borrow the 0.25 turn time
    // of the built-in one, and its pool stays empty, so its draws rely on the lone random planet.
    EXPECT_EQ(bare.getPhases()[0].minScore, 0);
    EXPECT_EQ(bare.getPhases()[0].turnTime, 0.f);
    EXPECT_TRUE(bare.getPhases()[0].pool.empty());
}

TEST(PhasesFile, WithoutPhasesTheBuiltInPhaseIsUsed) {
    Phases phases;
    // Nothing has been loaded yet, so the phase comes from the built-in fallback, and its index is
    // 0 whatever the score.
    const Phases::Phase& fallback = phases.getPhaseForScore(500);
    EXPECT_EQ(fallback.index, 0);
    EXPECT_FLOAT_EQ(fallback.turnTime, 0.25f);
    EXPECT_FALSE(fallback.pool.empty());

    const std::string root = eng::FileUtils::getInstance()->getAssetsRoot();
    std::vector<std::string> logged;
    // The sink holds a reference to the local list, so it has to be removed before the test
    // returns.
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logged.push_back(line); });
    eng::FileUtils::getInstance()->setAssetsRoot("/nonexistent-lumora-assets");
    phases.init();
    // The assets root and the log sink are global to the process. Both are put back before the
    // first ASSERT, which leaves the test at once on failure and would pass the broken settings on
    // to later tests.
    eng::FileUtils::getInstance()->setAssetsRoot(root);
    eng::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("assets/phases.xml is missing"), std::string::npos) << logged[0];
    // After a failed init() the built-in phase stands in the list itself, so code that walks
    // getPhases() finds one entry too.
    ASSERT_EQ(phases.getNumberOfPhases(), 1u);
    EXPECT_FLOAT_EQ(phases.getPhases()[0].turnTime, 0.25f);
    EXPECT_FALSE(phases.getPhases()[0].pool.empty());
}

TEST(PhasesFile, ShippedFileGivesAscendingPlayablePhases) {
    Phases phases;
    phases.init();
    const auto& list = phases.getPhases();
    // More than one phase is required, otherwise the comparison of neighbouring scores below would
    // never run.
    ASSERT_GT(list.size(), 1u);
    // Starting at 0 matters because a score below every minScore is given the last phase; a new
    // game would then begin in the final one.
    EXPECT_EQ(list[0].minScore, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].index, static_cast<int>(i));
        EXPECT_GT(list[i].turnTime, 0.f) << i;
        EXPECT_FALSE(list[i].pool.empty()) << i;
        if (i > 0) {
            // Strictly ascending scores give each phase a range of its own. With two equal values
            // one of the phases could never be chosen.
            EXPECT_GT(list[i].minScore, list[i - 1].minScore) << i;
        }
        // The pool is checked rather than the patterns because draws come from it, and it also
        // holds the lone specials. The two lists must be equally long, since an offset and its
        // code share one index.
        for (const auto& pattern : list[i].pool) {
            EXPECT_EQ(pattern.positions.size(), pattern.codes.size());
            EXPECT_FALSE(pattern.codes.empty()) << "phase " << i;
        }
    }
}
