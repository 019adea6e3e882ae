#pragma once
// What a finished round leaves behind: the best score and phase, the previous score, the end of the
// saved round, the unlockables the score reached and the score achievements due. Everything is
// written in one commit of the settings store, so a process killed at any moment keeps either the
// round as last saved or all of its records. The round end hands its result over as one value;
// the round's row in the player's history (RoundHistory) joins the same commit.
#include "Classes/Data/RoundKind.h"

#include <string>
#include <vector>

// A finished round as the round end knows it.
struct FinishedRound {
    RoundKind kind = RoundKind::Normal;
    // The UTC day of a daily or practice round, "YYYY-MM-DD"; empty for the other kinds.
    std::string day;
    // The final score: the board's score plus the bonus points, truncated.
    int score = 0;
    // The board's phase index at the end.
    int phase = 0;
    // The game service takes achievements: they are only marked as posted when it does.
    bool serviceLoggedIn = false;
    // What the round took: turns ended, seconds played (paused time not counted), combinations
    // cleared and the planets in the largest of them.
    int turns = 0;
    int seconds = 0;
    int groupsCleared = 0;
    int largestGroup = 0;
};

// What recording a round changed, for the game-over screen to announce and the service to post.
struct RoundRecord {
    bool newRecord = false;
    // Unlockables unlocked by this round, in the order their notices are shown.
    std::vector<int> unlockedItems;
    // The game service's ids of the score achievements to post now, in ascending order; already
    // marked as posted.
    std::vector<std::string> achievements;
    // A daily round that became its day's result (the first finished one of the day); false for
    // a practice round and every other kind.
    bool dailyResult = false;
};

class RoundRecords {
public:
    static RoundRecord recordRound(const FinishedRound& round);

    // The daily results: the day's score, or -1 while the day has none.
    static int dailyResult(const std::string& day);
    // Consecutive days with a result up to `today`, or up to the day before while today has none
    // yet (the streak is still alive); 0 once a day was missed.
    static int currentStreak(const std::string& today);
    // The longest run of consecutive days with a result there ever was.
    static int bestStreak();

    // Every score achievement: the score it needs and its id at the game service.
    struct ScoreAchievement {
        int threshold;
        const char* achievement;
    };
    static const std::vector<ScoreAchievement>& scoreAchievements();
};
