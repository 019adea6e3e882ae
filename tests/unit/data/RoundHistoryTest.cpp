// The player's history: a finished round's row with every field, in the commit of the round's
// records; the window of kept rows beside totals that never forget; damaged rows and totals read
// without harm; the statistics screen's figures.
#include "Classes/Data/DailyRound.h"
#include "Classes/Data/RoundHistory.h"
#include "Classes/Data/RoundStatistics.h"
#include "Classes/Data/SettingsKeys.h"
#include "tests/unit/data/DataTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace {

// 2027-01-01T04:09:44Z
constexpr std::time_t kNewYear = 1798776584;

class RoundHistoryTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        Unlockables::getInstance()->init();
        // The clock reads _now at each call, so a test moves time on by changing the member. The
        // lambda holds `this`, which is why TearDown takes the clock away before the fixture is
        // gone.
        RoundHistory::setClock([this] { return _now; });
    }
    void TearDown() override {
        RoundHistory::setClock(nullptr);
        DataTest::TearDown();
    }
    // Drops the settings object and opens a new one, so that what follows is read back from the
    // file and not from memory. Pointers got from settings() before this call are no longer valid.
    eng::UserDefault* onDisk() {
        eng::UserDefault::destroyInstance();
        return settings();
    }
    // Derives every field from the score, so rounds differ but can be predicted: round(100) has
    // phase 2, 1 turn, 100 seconds, 1 group cleared and a largest group of 9. The remainders also
    // cap the phase at 6 and the largest group at 12.
    static FinishedRound round(int score) {
        FinishedRound r;
        r.score = score;
        r.phase = score % 7;
        r.turns = score % 50 + 1;
        r.seconds = score % 300;
        r.groupsCleared = score % 9;
        r.largestGroup = score % 13;
        return r;
    }
    std::time_t _now = kNewYear;
};

TEST_F(RoundHistoryTest, AFinishedRoundIsRecordedWithEveryFieldInTheCommitOfItsRecords) {
    // The mark of an unfinished round is put on disk first, so that its end can only come from
    // recordRound. The test does not flush after that call; recordRound has to do it.
    settings()->setBoolForKey("has_unfinished_game", true);
    settings()->flush();
    FinishedRound daily;
    daily.kind = RoundKind::Daily;
    daily.day = "2027-01-01";
    daily.score = 1234;
    daily.phase = 5;
    daily.turns = 41;
    daily.seconds = 187;
    daily.groupsCleared = 17;
    daily.largestGroup = 9;
    RoundRecords::recordRound(daily);

    // One commit: the row, the totals and the end of the saved round are all on disk.
    onDisk();
    // The fallback is true, so a key that is merely absent fails here: false must have been
    // stored.
    EXPECT_FALSE(settings()->getBoolForKey("has_unfinished_game", true));
    const std::vector<HistoryRound> rows = RoundHistory::rounds();
    ASSERT_EQ(rows.size(), 1u);
    const HistoryRound expected{
        1, "2027-01-01T04:09:44Z", RoundKind::Daily, "2027-01-01", 1234, 5, 41, 187, 17, 9};
    EXPECT_EQ(rows[0], expected);
    // With a single round the score is both the sum and the best, hence 1234 twice.
    const HistoryTotals totals{1, 1234, 187, 17, 1234, 5, 9};
    EXPECT_EQ(RoundHistory::totals(), totals);
}

TEST_F(RoundHistoryTest, TheNewestThousandRowsAreKeptAndTheTotalsNeverForget) {
    // 1025 rounds for a window of 1000: rows 1 to 25 drop out and 26 to 1025 stay, oldest first.
    const int count = RoundHistory::kKeptRounds + 25;
    int64_t sum = 0;
    for (int i = 1; i <= count; ++i) {
        RoundHistory::append(round(i));
        sum += i;
        // Time moves on after the append, so round n was played 60 * (n - 1) seconds after the
        // start.
        _now += 60;
    }
    settings()->flush();
    onDisk();

    const std::vector<HistoryRound> rows = RoundHistory::rounds();
    ASSERT_EQ(rows.size(), static_cast<size_t>(RoundHistory::kKeptRounds));
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].number, static_cast<int64_t>(26 + i)) << i;
    EXPECT_EQ(rows.front().score, 26);
    EXPECT_EQ(rows.back().score, count);
    EXPECT_EQ(rows.back().playedAt, RoundHistory::isoTime(kNewYear + 60 * (count - 1)));

    const HistoryTotals totals = RoundHistory::totals();
    EXPECT_EQ(totals.rounds, count);
    EXPECT_EQ(totals.scoreSum, sum);
    EXPECT_EQ(totals.best, count);
    // The largest group and the best phase came from rounds long dropped from the window.
    EXPECT_EQ(totals.largestGroup, 12);
    EXPECT_EQ(totals.bestPhase, 6);
}

TEST_F(RoundHistoryTest, DamagedRowsAreSkippedAndDamagedTotalsAreRebuiltFromTheRows) {
    for (int i = 1; i <= 5; ++i)
        RoundHistory::append(round(100 * i));
    // Row 2 torn, row 3 moved into row 4's slot, the totals unreadable.
    settings()->setStringForKey("round_history_1", "1;2;2027-01-01T04:09:44Z;normal;;20");
    // Slots count from 0, so round n sits in slot n - 1 here. Slot 2 belongs to round 3 and now
    // holds a copy of row 4. A row whose number does not fit its slot is skipped, so round 3 is
    // lost and round 4 is still listed once.
    settings()->setStringForKey("round_history_2", settings()->getStringForKey("round_history_3"));
    settings()->setStringForKey("round_totals", "1;five;0;0;0;0;0;0");
    settings()->flush();
    onDisk();

    std::vector<int64_t> numbers;
    for (const HistoryRound& r : RoundHistory::rounds())
        numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 4, 5}));
    // Three rows are readable, but the count follows the highest number, 5. Counting rows would
    // give the next round a number already in use.
    EXPECT_EQ(RoundHistory::totals().rounds, 5);
    // The next round takes the next number: no row is written over and no count goes down.
    EXPECT_EQ(RoundHistory::append(round(600)).number, 6);
    EXPECT_EQ(RoundHistory::totals().rounds, 6);
}

TEST_F(RoundHistoryTest, OnlyWholeValidRowsDecode) {
    HistoryRound r{7, "2027-01-01T04:09:44Z", RoundKind::Practice, "2027-01-01", 1, 2, 3, 4, 5, 6};
    HistoryRound back;
    ASSERT_TRUE(RoundHistory::decode(RoundHistory::encode(r), back));
    EXPECT_EQ(back, r);
    // A row is the layout number, the round's number, time, kind, day and then six figures, parted
    // by semicolons. Nothing is repaired on reading: a missing or extra field, a space before a
    // digit or a figure too large for an int refuses the whole row.
    const char* bad[] = {
        "",
        "2;7;2027-01-01T04:09:44Z;normal;;1;2;3;4;5;6", // another layout
        "1;0;2027-01-01T04:09:44Z;normal;;1;2;3;4;5;6", // no round 0
        "1;7;2027-01-01 04:09:44;normal;;1;2;3;4;5;6",  // not ISO 8601
        "1;7;2027-01-01T04:09:44Z;weekly;;1;2;3;4;5;6", // unknown kind
        "1;7;2027-01-01T04:09:44Z;daily;01/01/27;1;2;3;4;5;6",
        "1;7;2027-01-01T04:09:44Z;normal;;-1;2;3;4;5;6", // negative score
        "1;7;2027-01-01T04:09:44Z;normal;;1;2;3;4;5;99999999999",
        "1;7;2027-01-01T04:09:44Z;normal;;1;2;3;4;5;6;7",
        "1;7;2027-01-01T04:09:44Z;normal;;1;2;3;4;5; 6",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(RoundHistory::decode(text, back));
    }
}

TEST_F(RoundHistoryTest, TheExportIsAJsonArrayOfEveryKeptRound) {
    EXPECT_EQ(RoundHistory::toJson({}), "[]\n");
    const std::vector<HistoryRound> rows = {
        {1, "2027-01-01T04:09:44Z", RoundKind::Normal, "", 250, 0, 12, 61, 3, 6},
        {2, "2027-01-01T04:19:44Z", RoundKind::Daily, "2027-01-01", 980, 4, 40, 190, 11, 8},
    };
    // Phases are stored from 0 but exported from 1, so 0 becomes 1 and 4 becomes 5. A round
    // without a day gets null, not an empty string.
    EXPECT_EQ(
        RoundHistory::toJson(rows),
        "[\n"
        "  {\"number\": 1, \"playedAt\": \"2027-01-01T04:09:44Z\", \"kind\": \"normal\", \"day\": null, "
        "\"score\": 250, \"phase\": 1, \"turns\": 12, \"seconds\": 61, \"groupsCleared\": 3, "
        "\"largestGroup\": 6},\n"
        "  {\"number\": 2, \"playedAt\": \"2027-01-01T04:19:44Z\", \"kind\": \"daily\", \"day\": "
        "\"2027-01-01\", \"score\": 980, \"phase\": 5, \"turns\": 40, \"seconds\": 190, "
        "\"groupsCleared\": 11, \"largestGroup\": 8}\n"
        "]\n");
}

// Stands in for the stored daily results. The streaks are fixed numbers that do not follow from
// the two results, so the test shows that compute takes them from here; the current one is 1 only
// if compute asks for the right day.
class TwoDays : public DailyRecords {
public:
    std::optional<int> dailyResult(const std::string& day) const override {
        auto it = results.find(day);
        return it == results.end() ? std::nullopt : std::optional<int>(it->second);
    }
    int currentStreak(const std::string& today) const override { return today == "2027-01-01" ? 1 : 0; }
    int bestStreak() const override { return 4; }
    std::map<std::string, int> results{{"2027-01-01", 700}, {"2026-12-30", 300}};
};

TEST_F(RoundHistoryTest, TheStatisticsSumUpTheHistory) {
    {
        SCOPED_TRACE("a fresh install");
        const RoundStatistics s = RoundStatistics::compute({}, {}, DailyRecords::get(), kNewYear);
        EXPECT_EQ(s.rounds, 0);
        EXPECT_EQ(s.median, 0);
        EXPECT_EQ(s.bestPhase, 0);
        EXPECT_TRUE(s.recentScores.empty());
        // With nothing played the lists for the charts keep their full length, zeros in the bins
        // and empty days, so only the recent scores are an empty list.
        EXPECT_EQ(s.histogram, std::vector<int>(RoundStatistics::kHistogramBins, 0));
        ASSERT_EQ(s.days.size(), static_cast<size_t>(RoundStatistics::kDays));
        for (const auto& day : s.days)
            EXPECT_FALSE(day.has_value());
    }
    std::vector<HistoryRound> rows;
    for (int score :
         {10, 40, 400, 90, 20, 60, 30, 50, 70, 0, 80, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200})
        rows.push_back({static_cast<int64_t>(rows.size() + 1), "2027-01-01T04:09:44Z", RoundKind::Normal, "",
                        score, 0, 1, 1, 0, 0});
    // Totals far larger than the 22 rows show which figures come from where: the average is
    // 1000000 / 5000 = 200 and the best is 4321, whatever the rows say. The best phase, 8, is
    // shown counted from 1.
    HistoryTotals totals{5000, 1000000, 7200, 900, 4321, 8, 14};
    TwoDays daily;
    const RoundStatistics s = RoundStatistics::compute(rows, totals, daily, kNewYear);
    EXPECT_EQ(s.rounds, 5000);
    EXPECT_EQ(s.best, 4321);
    EXPECT_EQ(s.average, 200);
    EXPECT_EQ(s.median, 105); // of the kept 22: between 100 and 110
    EXPECT_EQ(s.bestPhase, 9);
    ASSERT_EQ(s.recentScores.size(), 20u);
    // The newest 20 of 22 rows leave out the first two, 10 and 40, so the list starts with 400.
    EXPECT_EQ(s.recentScores.front(), 400);
    EXPECT_EQ(s.recentScores.back(), 200);
    // The best kept score, 400, in 8 bins: 50 points each; 400 falls in the last.
    EXPECT_EQ(s.binWidth, 50);
    // 0 to 40 fill the first bin, 50 to 90 the second, and so on; 200 is alone in the fifth. 400 /
    // 50 would be bin 8, one past the end, so it is counted in bin 7.
    EXPECT_EQ(s.histogram, (std::vector<int>{5, 5, 5, 5, 1, 0, 0, 1}));
    EXPECT_EQ(s.currentStreak, 1);
    EXPECT_EQ(s.bestStreak, 4);
    ASSERT_EQ(s.days.size(), 30u);
    // The last entry is today, 2027-01-01. One step back, December 31, has no result, and index 27
    // is December 30.
    EXPECT_EQ(s.days[29], std::optional<int>(700));
    EXPECT_FALSE(s.days[28].has_value());
    EXPECT_EQ(s.days[27], std::optional<int>(300));
}

// The screen's days end on the day the run plays (--date, the page's ?date=), the day the title
// menu and the game over go by, not on the clock's.
TEST_F(RoundHistoryTest, TheStatisticsDaysEndOnTheDayPlayed) {
    // The fixture's clock stands at 2027-01-01, so days that ended on the clock's day would hold
    // neither of these results.
    ASSERT_TRUE(daily::setToday("2027-01-05"));
    keys::dailyResult("2027-01-05").set(900);
    keys::dailyResult("2027-01-04").set(800);
    const RoundStatistics s = RoundStatistics::current();
    // Reset before the assertions, because a failed ASSERT leaves the test at once and the day
    // would stay set for later ones.
    daily::setToday("");
    ASSERT_EQ(s.days.size(), static_cast<size_t>(RoundStatistics::kDays));
    EXPECT_EQ(s.days[29], std::optional<int>(900));
    EXPECT_EQ(s.days[28], std::optional<int>(800));
    // January 4 and 5 are consecutive days with a result, which makes a streak of 2.
    EXPECT_EQ(s.currentStreak, 2);
}

} // namespace

TEST_F(RoundHistoryTest, MissingTotalsAreRepairedInPiecesFromTheRows) {
    for (int i = 1; i <= 5; ++i)
        RoundHistory::append(round(100 * i));
    const HistoryTotals whole = RoundHistory::totals();
    // Row 2 torn, the totals gone.
    settings()->setStringForKey("round_history_1", "1;2;2027-01-01T04:09:44Z;normal;;20");
    settings()->deleteValueForKey("round_totals");
    const HistoryTotals rebuilt = RoundHistory::totals();
    EXPECT_EQ(rebuilt.rounds, 5);
    // The five scores add up to 1500. The torn row's 200 cannot be recovered, so the rebuilt sum
    // is 1300, while the round count still follows the highest number.
    EXPECT_EQ(rebuilt.scoreSum, whole.scoreSum - 200);

    // 400 slots a piece: the third reaches the last of the 1000 and stores the totals.
    EXPECT_FALSE(RoundHistory::repairTotals(400));
    EXPECT_FALSE(RoundHistory::repairTotals(400));
    EXPECT_TRUE(settings()->getStringForKey("round_totals").empty());
    EXPECT_TRUE(RoundHistory::repairTotals(400));
    EXPECT_FALSE(settings()->getStringForKey("round_totals").empty());
    EXPECT_EQ(RoundHistory::totals(), rebuilt);
    // With whole totals in place there is nothing left to do, and the call reports that at once.
    EXPECT_TRUE(RoundHistory::repairTotals(400));
    EXPECT_EQ(RoundHistory::append(round(600)).number, 6);

    // A fresh history gets empty totals stored; whole totals are left as they are.
    settings()->deleteValueForKey("round_totals");
    // Six rounds have been appended by now, in slots 0 to 5. Any row left behind would be counted
    // into the new totals.
    for (int slot = 0; slot < 6; ++slot)
        settings()->deleteValueForKey("round_history_" + std::to_string(slot));
    // Pieces of 300 do not divide the 1000 slots evenly, so the last piece reaches the end of the
    // window before it is used up.
    while (!RoundHistory::repairTotals(300)) {
    }
    EXPECT_EQ(RoundHistory::totals(), HistoryTotals());
    EXPECT_FALSE(settings()->getStringForKey("round_totals").empty());
}
