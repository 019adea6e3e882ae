#pragma once
// The player's history: every finished round as one row (when it ended, what it was played as,
// its score, phase, turns, time and groups) and running totals over every round ever recorded.
// The rows and the totals are ordinary settings values, so the history lives in whichever store
// is built (SQLite on the desktop, the key-value file in the browser) and goes into the same
// commit as the round's other records. The newest kKeptRounds rows are kept; the totals never
// forget. A damaged row is skipped, never trusted.
#include "Classes/Data/RoundRecords.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One finished round as the history keeps it.
struct HistoryRound {
    // The round's number in the history, from 1; a row's place among the kept ones.
    int64_t number = 0;
    // When the round ended, UTC, "YYYY-MM-DDTHH:MM:SSZ".
    std::string playedAt;
    RoundKind kind = RoundKind::Normal;
    // The day of a daily or practice round, "YYYY-MM-DD"; empty for the other kinds.
    std::string day;
    int score = 0;
    int phase = 0;
    int turns = 0;
    int seconds = 0;
    int groupsCleared = 0;
    int largestGroup = 0;

    bool operator==(const HistoryRound&) const = default;
};

// What the history adds up over every round ever recorded.
struct HistoryTotals {
    int64_t rounds = 0;
    int64_t scoreSum = 0;
    int64_t seconds = 0;
    int64_t groupsCleared = 0;
    int best = 0;
    int bestPhase = 0;
    int largestGroup = 0;

    bool operator==(const HistoryTotals&) const = default;
};

class RoundHistory {
public:
    static constexpr int kKeptRounds = 1000;

    // Adds a finished round ending now (by the history's clock) as the next row and to the
    // totals; nothing is flushed: the caller commits it with the round's other records.
    static HistoryRound append(const FinishedRound& round);
    // The kept rows, oldest first; damaged or stale rows are left out.
    static std::vector<HistoryRound> rounds();
    static HistoryTotals totals();
    // Damaged or missing totals make totals() read every row slot (a few milliseconds): this reads
    // `slots` of them per call and, at the last, stores the totals rebuilt from them, so that a
    // round can spread the reading over its frames before its game over needs the totals. True
    // once the stored totals are whole (then it reads one key only).
    static bool repairTotals(int slots);

    // A row as stored and back; decode refuses anything that is not a whole, valid row.
    static std::string encode(const HistoryRound& round);
    static bool decode(const std::string& text, HistoryRound& round);
    // The rows as a JSON array of objects, one per round.
    static std::string toJson(const std::vector<HistoryRound>& rounds);

    static const char* kindName(RoundKind kind);
    // "YYYY-MM-DDTHH:MM:SSZ" and "YYYY-MM-DD" of a moment, UTC.
    static std::string isoTime(std::time_t t);
    static std::string isoDay(std::time_t t);

    // The clock that dates the rows; tests set a fixed one. An empty function restores the
    // system's.
    static void setClock(std::function<std::time_t()> clock);
    static std::time_t now();

private:
    static HistoryTotals totalsFromRows(const std::map<int64_t, HistoryRound>& rows);
};
