/*
 * Applies one finished round to the stored records and reports what changed. recordRound compares
 * the score with the old values before replacing them, then handles unlockables, achievements, the
 * daily result and the history row, and flushes once at the end. The streaks are not stored day by
 * day but counted by walking from one daily result to the next.
 */
#include "Classes/Data/RoundRecords.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/RoundHistory.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/Unlockables.h"
#include "engine/store/UserDefault.h"

namespace {

// The unlockables a round's score can unlock, in notice order; 4 comes from a combination.
const int kUnlockOrder[] = {0, 1, 2, 3, 5};

// Days with a result next to `day`, going by `step` (-1 back, +1 on), not counting `day` itself.
int runFrom(const std::string& day, int step) {
    int n = 0;
    // Stops at the first day without a result, or when shiftDay gives an empty string.
    for (std::string d = daily::shiftDay(day, step); !d.empty() && RoundRecords::dailyResult(d) >= 0;
         d = daily::shiftDay(d, step))
        ++n;
    return n;
}

// The day's first finished daily round becomes its result; the run of days it belongs to may
// give a new best streak.
bool recordDailyResult(const FinishedRound& round) {
    if (round.kind != RoundKind::Daily || !daily::isValidDay(round.day)) return false;
    if (RoundRecords::dailyResult(round.day) >= 0) return false;
    keys::dailyResult(round.day).set(round.score);
    // Looks both ways because the day may fill a gap: with results on the 1st to 3rd and the 5th
    // to 6th, recording the 4th gives 3 + 1 + 2 = 6.
    const int run = runFrom(round.day, -1) + 1 + runFrom(round.day, +1);
    if (run > keys::kDailyBestStreak.get()) keys::kDailyBestStreak.set(run);
    return true;
}

} // namespace

const std::vector<RoundRecords::ScoreAchievement>& RoundRecords::scoreAchievements() {
    static const std::vector<ScoreAchievement> table = {
        {300, "lumora_score_300"},   {600, "lumora_score_600"},   {1000, "lumora_score_1000"},
        {2000, "lumora_score_2000"}, {4000, "lumora_score_4000"},
    };
    return table;
}

RoundRecord RoundRecords::recordRound(const FinishedRound& round) {
    RoundRecord record;
    const int s = round.score;

    keys::kHasUnfinishedGame.set(false);
    // Must be read before the high score is replaced. An equal score is no new record.
    record.newRecord = s > keys::kHighScore.get();
    if (record.newRecord) keys::kHighScore.set(s);
    if (round.phase > keys::kHighPhase.get()) keys::kHighPhase.set(round.phase);
    keys::kPreviousScore.set(s);

    Unlockables* unlockables = Unlockables::getInstance();
    for (int i : kUnlockOrder) {
        const BoolSetting unlocked = keys::unlockedItem(i);
        // The score has to exceed the unlock value: at a value of 500, 500 leaves the item locked
        // and 501 unlocks it. The achievements below are due on reaching their threshold exactly.
        if (unlocked.get() || unlockables->getUnlockValueForItem(i) >= s) continue;
        unlocked.set(true);
        record.unlockedItems.push_back(i);
    }

    // Without a login nothing is marked, so a later logged-in round that reaches the threshold can
    // still report it.
    if (round.serviceLoggedIn) {
        for (const ScoreAchievement& a : scoreAchievements()) {
            const BoolSetting posted = keys::scoreAchievementPosted(a.threshold);
            if (s < a.threshold || posted.get()) continue;
            posted.set(true);
            record.achievements.push_back(a.achievement);
        }
    }

    record.dailyResult = recordDailyResult(round);
    RoundHistory::append(round);

    // Has to stay after the last write, the history row included, since append leaves flushing to
    // its caller.
    eng::UserDefault::getInstance()->flush();
    return record;
}

int RoundRecords::dailyResult(const std::string& day) {
    if (!daily::isValidDay(day)) return -1;
    const int result = keys::dailyResult(day).get();
    // Folds every negative stored value into -1, the same answer an invalid day gets.
    return result < 0 ? -1 : result;
}

int RoundRecords::currentStreak(const std::string& today) {
    if (!daily::isValidDay(today)) return 0;
    if (dailyResult(today) >= 0) return runFrom(today, -1) + 1;
    return runFrom(today, -1);
}

int RoundRecords::bestStreak() {
    return keys::kDailyBestStreak.get();
}
