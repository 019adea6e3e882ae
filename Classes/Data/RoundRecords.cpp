#include "Classes/Data/RoundRecords.h"

#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/Unlockables.h"
#include "engine/store/UserDefault.h"

namespace {

// The unlockables a round's score can unlock, in notice order; 4 comes from a combination.
const int kUnlockOrder[] = {0, 1, 2, 3, 5};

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
    record.newRecord = s > keys::kHighScore.get();
    if (record.newRecord) keys::kHighScore.set(s);
    if (round.phase > keys::kHighPhase.get()) keys::kHighPhase.set(round.phase);
    keys::kPreviousScore.set(s);

    Unlockables* unlockables = Unlockables::getInstance();
    for (int i : kUnlockOrder) {
        const BoolSetting unlocked = keys::unlockedItem(i);
        if (unlocked.get() || unlockables->getUnlockValueForItem(i) >= s) continue;
        unlocked.set(true);
        record.unlockedItems.push_back(i);
    }

    if (round.serviceLoggedIn) {
        for (const ScoreAchievement& a : scoreAchievements()) {
            const BoolSetting posted = keys::scoreAchievementPosted(a.threshold);
            if (s < a.threshold || posted.get()) continue;
            posted.set(true);
            record.achievements.push_back(a.achievement);
        }
    }

    eng::UserDefault::getInstance()->flush();
    return record;
}
