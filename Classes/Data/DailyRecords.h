#pragma once
// What the statistics read of the daily rounds: the result of a day and the streaks of days with a
// result. The round records answer it unless a test sets another source.
#include <optional>
#include <string>

class DailyRecords {
public:
    virtual ~DailyRecords() = default;
    // The score of the first finished daily round of `day` ("YYYY-MM-DD"), if there is one.
    virtual std::optional<int> dailyResult(const std::string& day) const = 0;
    // Consecutive days with a result up to `today` (or up to yesterday while today has none).
    virtual int currentStreak(const std::string& today) const = 0;
    virtual int bestStreak() const = 0;

    // The source the statistics read; never null.
    static const DailyRecords& get();
    // Sets the source (not owned); nullptr goes back to the round records.
    static void set(const DailyRecords* source);
};
