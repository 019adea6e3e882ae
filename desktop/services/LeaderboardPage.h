#pragma once
// The desktop game service's leaderboard: a self-contained HTML page with the best scores, the
// latest rounds with their dates and the unlocked achievements. Every text placed in it is escaped.
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct ScoreEntry {
    int score = 0;
    int64_t postedAt = 0; // seconds since the epoch
    // What the round was played as when it was not a normal round ("daily 2027-01-01").
    std::string note;
};

struct AchievementEntry {
    std::string id;
    int64_t unlockedAt = 0;
};

// What a player reads for a game-service id: "lumora_score_300" is "Score 300 points", the game's
// leaderboard "lumora_best_scores" is "Best scores"; an id the page does not know stands as it is.
std::string achievementName(const std::string& id);
std::string leaderboardName(const std::string& id);

// & < > " ' as character references, so the text can stand in element content and attributes.
std::string htmlEscape(const std::string& text);

std::string renderLeaderboardPage(const std::string& gameTitle, const std::string& leaderboardId,
                                  const std::vector<ScoreEntry>& bestScores,
                                  const std::vector<ScoreEntry>& latestRounds,
                                  const std::vector<AchievementEntry>& achievements);

} // namespace desktop
