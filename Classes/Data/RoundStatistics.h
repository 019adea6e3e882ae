#pragma once
// The figures of the statistics screen, computed from the history, its totals and the daily
// results: plain values, so that the screen only lays them out.
#include "Classes/Data/DailyRecords.h"
#include "Classes/Data/RoundHistory.h"

#include <ctime>
#include <optional>
#include <vector>

struct RoundStatistics {
    static constexpr int kRecentScores = 20;
    static constexpr int kHistogramBins = 8;
    static constexpr int kDays = 30;

    int64_t rounds = 0;
    int best = 0;
    int average = 0;
    // The median of the kept rounds' scores (the newest RoundHistory::kKeptRounds).
    int median = 0;
    int64_t seconds = 0;
    // The best phase as the game shows it, counting from 1; 0 before any round.
    int bestPhase = 0;
    int64_t groupsCleared = 0;
    int largestGroup = 0;
    int currentStreak = 0;
    int bestStreak = 0;

    // The newest scores, oldest first.
    std::vector<int> recentScores;
    // The kept rounds' scores counted in kHistogramBins bins of binWidth points from 0; the last
    // bin also takes every score above it.
    std::vector<int> histogram;
    int binWidth = 0;
    // The daily result of each of the last kDays days, the oldest first, today last.
    std::vector<std::optional<int>> days;

    static RoundStatistics compute(const std::vector<HistoryRound>& rounds, const HistoryTotals& totals,
                                   const DailyRecords& daily, std::time_t now);
    // The figures of the history in the store as of now.
    static RoundStatistics current();
};
