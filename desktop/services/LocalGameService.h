#pragma once
// The desktop's game service: a logged-in switch, and scores and achievements kept in a SQLite
// file in the writable directory (0600, like its journal files). Only a file SQLite finds damaged
// is moved aside, to a name no earlier kept copy has; one that cannot be written now is read and
// left as it is, and each score tries to write again. The leaderboard is shown as a local HTML
// page opened with the desktop's opener.
#include "desktop/services/LeaderboardPage.h"
#include "desktop/services/ProcessLauncher.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace desktop {

class LocalGameService {
public:
    struct Options {
        Spawner spawner;                // default: spawnOpener
        std::function<int64_t()> clock; // default: time(nullptr)
        // Told about each achievement that reaches 100 % for the first time; default: the game's
        // exported achievement callback.
        std::function<void(const std::string&)> achievementUnlocked;
        // The rounds the page lists, the latest first: the player's history, so that the page and
        // the game's statistics agree. Default: the rounds posted to this service.
        std::function<std::vector<ScoreEntry>()> rounds;
    };

    // `writableDir` with or without a trailing '/'.
    LocalGameService(const std::string& writableDir, Options options);
    ~LocalGameService();
    LocalGameService(const LocalGameService&) = delete;
    LocalGameService& operator=(const LocalGameService&) = delete;

    void login();
    void logout();
    bool isLoggedIn() const { return _loggedIn; }

    // The desktop's board is the player's own, so every finished round is on it, logged in or not.
    // The score is written on the service's own thread, as a real service sends it off: its commit
    // syncs the store's journal and file, most of a millisecond of CPU, and the game posts it in
    // the game over's frame. Every other call, and the service's end, waits for the scores
    // posted before it.
    void postScore(const std::string& leaderboardId, int score);
    // Returns once every score posted so far is in the store (or failed, which is then logged).
    void settle() const;
    // Recorded only while logged in, as a real game service would.
    void postAchievement(const std::string& achievementId, int percent);
    // Writes the leaderboard page and opens it; false when the page could not be written or
    // opened.
    bool showLeaderboard(const std::string& leaderboardId);

    // Best first, at most `limit`.
    std::vector<ScoreEntry> bestScores(const std::string& leaderboardId, int limit) const;
    // The latest round first, at most `limit`.
    std::vector<ScoreEntry> latestRounds(const std::string& leaderboardId, int limit) const;
    // Achievements at 100 %, in the order they were unlocked.
    std::vector<AchievementEntry> unlockedAchievements() const;
    // Progress of an achievement, -1 when never posted.
    int achievementPercent(const std::string& achievementId) const;

    const std::string& databasePath() const { return _dbPath; }
    const std::string& leaderboardPagePath() const { return _pagePath; }

    // What each leaderboard keeps: its best scores and its latest rounds (a round may be both).
    static constexpr int kKeptScores = 100;
    static constexpr int kKeptRounds = 100;
    static constexpr int kShownScores = 10;

private:
    // Opens the store's file for writing or reading only; SQLite's code, the cause in _openError.
    int open(bool forWriting);
    void openStore();
    // True when the store can take a write now (reopening it for writing when it could not).
    bool writable();
    int checkIntegrity();
    int createSchema();
    // On the writer; what went wrong is kept for settle() to log on the caller's thread.
    void writeScore(const std::string& leaderboardId, int score, int64_t postedAt);
    void writerLoop();

    std::string _dbPath;
    std::string _pagePath;
    Options _options;
    sqlite3* _db = nullptr;
    bool _loggedIn = false;
    bool _writable = false;
    // False when the file is damaged and could not be moved aside: nothing is written over it.
    bool _mayWrite = true;
    std::string _openError;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::deque<std::function<void()>> _posts;
    bool _writing = false;
    bool _stopping = false;
    mutable std::vector<std::string> _failures;
    std::thread _writer; // started with the first score
};

} // namespace desktop
