#include "Classes/Data/RoundStatistics.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/RoundRecords.h"

#include <algorithm>

namespace {

// The daily results and streaks as the round records keep them.
class StoredDailyRecords : public DailyRecords {
public:
    std::optional<int> dailyResult(const std::string& day) const override {
        const int result = RoundRecords::dailyResult(day);
        return result < 0 ? std::nullopt : std::optional<int>(result);
    }
    int currentStreak(const std::string& today) const override { return RoundRecords::currentStreak(today); }
    int bestStreak() const override { return RoundRecords::bestStreak(); }
};

const DailyRecords*& dailySource() {
    static const DailyRecords* source = nullptr;
    return source;
}

// A bin width of 1, 2 or 5 times a power of ten, the smallest that reaches the best kept score with
// the bins (it may open the last one).
int niceBinWidth(int highest, int bins) {
    const int64_t needed = std::max<int64_t>(1, (static_cast<int64_t>(highest) + bins - 1) / bins);
    for (int64_t scale = 1; scale < 1000000000; scale *= 10)
        for (int64_t step : {1, 2, 5})
            if (step * scale >= needed) return static_cast<int>(step * scale);
    return 1000000000;
}

} // namespace

const DailyRecords& DailyRecords::get() {
    static const StoredDailyRecords stored;
    return dailySource() ? *dailySource() : stored;
}

void DailyRecords::set(const DailyRecords* source) {
    dailySource() = source;
}

RoundStatistics RoundStatistics::compute(const std::vector<HistoryRound>& rounds, const HistoryTotals& totals,
                                         const DailyRecords& daily, std::time_t now) {
    RoundStatistics s;
    s.rounds = totals.rounds;
    s.best = totals.best;
    s.average = totals.rounds > 0 ? static_cast<int>(totals.scoreSum / totals.rounds) : 0;
    s.seconds = totals.seconds;
    s.bestPhase = totals.rounds > 0 ? totals.bestPhase + 1 : 0;
    s.groupsCleared = totals.groupsCleared;
    s.largestGroup = totals.largestGroup;

    std::vector<int> scores;
    scores.reserve(rounds.size());
    for (const HistoryRound& r : rounds)
        scores.push_back(r.score);
    const size_t recent = std::min<size_t>(scores.size(), kRecentScores);
    s.recentScores.assign(scores.end() - static_cast<std::ptrdiff_t>(recent), scores.end());

    s.histogram.assign(kHistogramBins, 0);
    if (!scores.empty()) {
        std::vector<int> sorted = scores;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        s.median = n % 2 ? sorted[n / 2]
                         : static_cast<int>((static_cast<int64_t>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2);
        s.binWidth = niceBinWidth(sorted.back(), kHistogramBins);
        for (int score : sorted)
            ++s.histogram[static_cast<size_t>(std::min(score / s.binWidth, kHistogramBins - 1))];
    }

    const std::string today = RoundHistory::isoDay(now);
    s.currentStreak = daily.currentStreak(today);
    s.bestStreak = daily.bestStreak();
    for (int d = kDays - 1; d >= 0; --d)
        s.days.push_back(daily.dailyResult(RoundHistory::isoDay(now - static_cast<std::time_t>(d) * 86400)));
    return s;
}

RoundStatistics RoundStatistics::current() {
    // The days end on the day this run plays (a date given on the command line or the page), the
    // one the title menu's entry and the game over's streak go by; its noon when not the clock's.
    std::time_t now = RoundHistory::now();
    const std::string today = daily::today();
    if (!today.empty() && today != RoundHistory::isoDay(now)) {
        std::tm tm{};
        tm.tm_year = std::stoi(today.substr(0, 4)) - 1900;
        tm.tm_mon = std::stoi(today.substr(5, 2)) - 1;
        tm.tm_mday = std::stoi(today.substr(8, 2));
        tm.tm_hour = 12;
        now = timegm(&tm);
    }
    return compute(RoundHistory::rounds(), RoundHistory::totals(), DailyRecords::get(), now);
}
