#include "desktop/services/LocalGameService.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "vnd/WebAddress.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace desktop {

using vnd::printableForLog;

namespace {

// A prepared statement that finalizes itself; every value goes in through a bound parameter.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            ENG_ERROR("game service store: %s", sqlite3_errmsg(db));
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return _stmt != nullptr; }
    Statement& bind(int index, const std::string& text) {
        if (_stmt)
            sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        if (_stmt) sqlite3_bind_int64(_stmt, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_MISUSE; }
    int64_t integer(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

std::string withSlash(std::string dir) {
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

LocalGameService::LocalGameService(const std::string& writableDir, Options options)
    : _options(std::move(options)) {
    const std::string dir = withSlash(writableDir);
    _dbPath = dir + "game_service.sqlite";
    _pagePath = dir + "leaderboard.html";
    if (!_options.spawner) _options.spawner = spawnOpener;
    if (!_options.clock) _options.clock = [] { return static_cast<int64_t>(time(nullptr)); };
    if (!_options.achievementUnlocked)
        _options.achievementUnlocked = [](const std::string& id) {
            Java_com_vendel_GameCenter_achievementUnlocked(nullptr, nullptr, id.c_str());
        };
    if (!open()) {
        // A damaged file would keep failing forever; keep it for inspection and start afresh.
        const std::string aside = _dbPath + ".corrupt";
        if (_db != nullptr) {
            sqlite3_close(_db);
            _db = nullptr;
        }
        if (std::rename(_dbPath.c_str(), aside.c_str()) == 0) {
            ENG_WARN("game service store was unreadable; moved aside to %s", aside.c_str());
            if (!open() && _db != nullptr) {
                sqlite3_close(_db);
                _db = nullptr;
            }
        }
        if (_db == nullptr)
            ENG_ERROR("game service store %s cannot be opened; scores are not kept", _dbPath.c_str());
    }
}

LocalGameService::~LocalGameService() {
    if (_db != nullptr) sqlite3_close(_db);
}

bool LocalGameService::open() {
    eng::FileUtils::getInstance()->createDirectory(_dbPath.substr(0, _dbPath.find_last_of('/')));
    if (sqlite3_open_v2(_dbPath.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(_db, 200);
    return createSchema();
}

bool LocalGameService::createSchema() {
    const char* schema = "CREATE TABLE IF NOT EXISTS scores ("
                         "  id INTEGER PRIMARY KEY,"
                         "  leaderboard TEXT NOT NULL,"
                         "  score INTEGER NOT NULL,"
                         "  posted_at INTEGER NOT NULL);"
                         "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, score DESC);"
                         "CREATE TABLE IF NOT EXISTS achievements ("
                         "  id TEXT PRIMARY KEY,"
                         "  percent INTEGER NOT NULL,"
                         "  unlocked_at INTEGER);";
    char* error = nullptr;
    if (sqlite3_exec(_db, schema, nullptr, nullptr, &error) != SQLITE_OK) {
        ENG_WARN("game service store: %s", error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

void LocalGameService::login() {
    _loggedIn = true;
    ENG_LOG("game service: logged in (local)");
}

void LocalGameService::logout() {
    _loggedIn = false;
    ENG_LOG("game service: logged out");
}

void LocalGameService::postScore(const std::string& leaderboardId, int score) {
    if (!_loggedIn) {
        ENG_LOG("game service: not logged in, score %d not recorded", score);
        return;
    }
    Statement insert(_db, "INSERT INTO scores (leaderboard, score, posted_at) VALUES (?1, ?2, ?3)");
    if (insert.bind(1, leaderboardId).bind(2, int64_t{score}).bind(3, _options.clock()).step() !=
        SQLITE_DONE) {
        ENG_ERROR("game service: score %d not recorded: %s", score, _db ? sqlite3_errmsg(_db) : "no store");
        return;
    }
    // Only the best scores matter; keep the file small however long the game is played.
    Statement trim(_db, "DELETE FROM scores WHERE leaderboard = ?1 AND id NOT IN ("
                        "SELECT id FROM scores WHERE leaderboard = ?1 "
                        "ORDER BY score DESC, posted_at ASC, id ASC LIMIT ?2)");
    trim.bind(1, leaderboardId).bind(2, int64_t{kKeptScores}).step();
}

void LocalGameService::postAchievement(const std::string& achievementId, int percent) {
    if (!_loggedIn) {
        ENG_LOG("game service: not logged in, achievement not recorded");
        return;
    }
    percent = std::clamp(percent, 0, 100);
    const int before = achievementPercent(achievementId);
    if (before >= percent) return; // progress never goes back
    const bool unlocks = percent >= 100;
    Statement upsert(_db, "INSERT INTO achievements (id, percent, unlocked_at) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (id) DO UPDATE SET percent = excluded.percent, "
                          "unlocked_at = excluded.unlocked_at");
    upsert.bind(1, achievementId).bind(2, int64_t{percent});
    if (unlocks) upsert.bind(3, _options.clock());
    if (upsert.step() != SQLITE_DONE) {
        ENG_ERROR("game service: achievement not recorded: %s", _db ? sqlite3_errmsg(_db) : "no store");
        return;
    }
    if (unlocks) _options.achievementUnlocked(achievementId);
}

int LocalGameService::achievementPercent(const std::string& achievementId) const {
    Statement query(_db, "SELECT percent FROM achievements WHERE id = ?1");
    query.bind(1, achievementId);
    return query.step() == SQLITE_ROW ? static_cast<int>(query.integer(0)) : -1;
}

std::vector<ScoreEntry> LocalGameService::bestScores(const std::string& leaderboardId, int limit) const {
    std::vector<ScoreEntry> result;
    Statement query(_db, "SELECT score, posted_at FROM scores WHERE leaderboard = ?1 "
                         "ORDER BY score DESC, posted_at ASC, id ASC LIMIT ?2");
    query.bind(1, leaderboardId).bind(2, int64_t{limit});
    while (query.step() == SQLITE_ROW)
        result.push_back({static_cast<int>(query.integer(0)), query.integer(1)});
    return result;
}

std::vector<AchievementEntry> LocalGameService::unlockedAchievements() const {
    std::vector<AchievementEntry> result;
    Statement query(_db, "SELECT id, unlocked_at FROM achievements WHERE percent >= 100 "
                         "ORDER BY unlocked_at ASC, id ASC");
    while (query.step() == SQLITE_ROW)
        result.push_back({query.text(0), query.integer(1)});
    return result;
}

bool LocalGameService::showLeaderboard(const std::string& leaderboardId) {
    std::string title = vnd::Config::getInstance()->getAppTitle();
    if (title.empty()) title = "Leaderboard";
    const std::string page = renderLeaderboardPage(
        title, leaderboardId, bestScores(leaderboardId, kShownScores), unlockedAchievements());
    if (!eng::FileUtils::getInstance()->writeStringToFile(page, _pagePath)) {
        ENG_ERROR("game service: cannot write the leaderboard page %s", _pagePath.c_str());
        return false;
    }
    // An absolute path cannot be taken for an option of the opener.
    const std::string target = _pagePath[0] == '/' ? _pagePath : "./" + _pagePath;
    if (!_options.spawner({"xdg-open", target})) {
        ENG_ERROR("game service: cannot open the leaderboard page %s", printableForLog(target).c_str());
        return false;
    }
    return true;
}

} // namespace desktop
