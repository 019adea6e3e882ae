/*
 * Checks how a table of score thresholds turns a score into a percentage from 99 down to 1, and
 * how that table is filled from text or from the ranks file in the assets folder. Some tests put a
 * table straight into the Ranks singleton, others go through loadFromString or init. Singleton and
 * assets root outlive a single case, so cases that load anew destroy the instance first and put
 * the root back after init.
 */
#include "tests/unit/data/DataTestSupport.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <fstream>

#include <climits>

namespace {

class RanksTest : public DataTest {
protected:
    // Writes the thresholds directly, past any file or parser. The pointer is good only until
    // Ranks::destroyInstance.
    Ranks* withTable(const std::vector<int>& table) {
        auto* r = Ranks::getInstance();
        r->_ranks = table;
        return r;
    }
};

TEST_F(RanksTest, FourThresholds) {
    auto* r = withTable({10, 20, 30, 40});
    // A score counts for the highest threshold it reaches: 19 is still at the first (99), 20
    // reaches the second of four (75), 30 the third (50) and 40 the last (1). Scores under the
    // first threshold get 99 too.
    const std::pair<int, int> cases[] = {{INT_MIN, 99}, {5, 99},  {10, 99}, {19, 99},    {20, 75},
                                         {35, 50},      {39, 50}, {40, 1},  {INT_MAX, 1}};
    for (auto [score, rank] : cases)
        EXPECT_EQ(r->getPercentageForScore(score), rank) << score;
}

TEST_F(RanksTest, HundredThresholds) {
    std::vector<int> table;
    for (int i = 0; i < 100; ++i)
        table.push_back(i * 10);
    auto* r = withTable(table);
    EXPECT_EQ(r->getPercentageForScore(-1), 99);
    EXPECT_EQ(r->getPercentageForScore(0), 99);
    EXPECT_EQ(r->getPercentageForScore(500), 50);
    EXPECT_EQ(r->getPercentageForScore(509), 50);
    // The k-th threshold is table[k - 1]: for k = 51 that is a score of 500, which ranks 101 - 51
    // = 50.
    for (int k = 2; k <= 99; ++k)
        EXPECT_EQ(r->getPercentageForScore(table[k - 1]), 101 - k) << k;
    EXPECT_EQ(r->getPercentageForScore(990), 1);
}

TEST_F(RanksTest, EmptyTableRanksEveryScoreAtTheTop) {
    auto* r = withTable({});
    for (int score : {INT_MIN, 0, 5000, INT_MAX})
        EXPECT_EQ(r->getPercentageForScore(score), 1);
}

struct LinesCase {
    const char* text;
    std::vector<int> thresholds;
};

TEST_F(RanksTest, EveryLineIsOneThreshold) {
    // A line without a number still takes a place, as 0, while a newline at the very end starts no
    // further line. Text after the digits is ignored, and numbers too large for an int stop at its
    // limits.
    const LinesCase cases[] = {
        {"", {}},
        {"10\n20", {10, 20}},
        {"10\n20\n", {10, 20}},
        {"\n", {0}},
        {"10\n\n abc\n  -5x\n+7\r\n20", {10, 0, 0, -5, 7, 20}},
        {"99999999999\n-99999999999\n", {INT_MAX, INT_MIN}},
    };
    for (const auto& c : cases) {
        Ranks::destroyInstance();
        Ranks::getInstance()->loadFromString(c.text);
        EXPECT_EQ(Ranks::getInstance()->_ranks, c.thresholds) << c.text;
    }
}

TEST_F(RanksTest, InitReadsTheShippedFileAndAMissingFileLeavesTheTableEmpty) {
    auto* fu = eng::FileUtils::getInstance();
    std::string root = fu->getAssetsRoot();
    auto* r = Ranks::getInstance();
    r->init();
    EXPECT_FALSE(r->_ranks.empty());
    EXPECT_EQ(r->getPercentageForScore(INT_MAX), 1);

    // From here `r` points to a destroyed object, so the instance is fetched anew each time.
    Ranks::destroyInstance();
    fu->setAssetsRoot(dir);
    Ranks::getInstance()->init();
    fu->setAssetsRoot(root);
    EXPECT_TRUE(Ranks::getInstance()->_ranks.empty());
    EXPECT_EQ(Ranks::getInstance()->getPercentageForScore(123), 1);
}

// One log line per file when it cannot be used, and the empty table stands in for it.
TEST_F(RanksTest, AMissingOrUnusableFileLogsOneLine) {
    auto* fu = eng::FileUtils::getInstance();
    const std::string root = fu->getAssetsRoot();
    std::filesystem::create_directories(dir + "/assets");
    struct Case {
        const char* name;
        const char* content; // nullptr: no file
        const char* logged;  // nullptr: nothing logged
        size_t thresholds;
    } cases[] = {
        {"missing", nullptr, "assets/ranks.txt is missing", 0},
        {"empty", "", "assets/ranks.txt is empty", 0},
        {"no numbers", "none\nat all\n", "assets/ranks.txt holds no thresholds", 0},
        {"usable", "abc\n 10\n20\n", nullptr, 3},
    };
    std::vector<std::string> logged;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logged.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // Removing a file that is not there is no error, so the first case can pass through here
        // as well.
        std::filesystem::remove(dir + "/assets/ranks.txt");
        if (c.content) std::ofstream(dir + "/assets/ranks.txt") << c.content;
        Ranks::destroyInstance();
        fu->setAssetsRoot(dir);
        Ranks::getInstance()->init();
        fu->setAssetsRoot(root);
        EXPECT_EQ(Ranks::getInstance()->_ranks.size(), c.thresholds);
        ASSERT_EQ(logged.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(logged[0].find(c.logged), std::string::npos) << logged[0];
        }
    }
    eng::setLogSink(nullptr);
}

} // namespace
