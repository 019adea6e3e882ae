#pragma once
// What a finished round leaves behind: the best score and phase, the previous score, the end of the
// saved round, the unlockables the score reached and the score achievements due. Everything is
// written in one commit of the settings store, so a process killed at any moment keeps either the
// round as last saved or all of its records. The round end hands its result over as one value;
// later records of a round (a daily round, statistics, a replay) belong here as well.
#include <string>
#include <vector>

// A finished round as the round end knows it.
struct FinishedRound {
    // The final score: the board's score plus the bonus points, truncated.
    int score = 0;
    // The board's phase index at the end.
    int phase = 0;
    // The game service takes achievements: they are only marked as posted when it does.
    bool serviceLoggedIn = false;
};

// What recording a round changed, for the game-over screen to announce and the service to post.
struct RoundRecord {
    bool newRecord = false;
    // Unlockables unlocked by this round, in the order their notices are shown.
    std::vector<int> unlockedItems;
    // The game service's ids of the score achievements to post now, in ascending order; already
    // marked as posted.
    std::vector<std::string> achievements;
};

class RoundRecords {
public:
    static RoundRecord recordRound(const FinishedRound& round);

    // Every score achievement: the score it needs and its id at the game service.
    struct ScoreAchievement {
        int threshold;
        const char* achievement;
    };
    static const std::vector<ScoreAchievement>& scoreAchievements();
};
