/*
 * Keeps scores and achievements in a SQLite file and shows them as an HTML page opened by a helper
 * program. postScore() queues a score for one writer thread; the other calls that use the store
 * first wait in settle() until nothing is queued or being written, so the single connection _db is
 * not used by two threads at once. This holds only while the public methods are called from one
 * thread, because _mutex guards the queue, its flags and the failure texts, not _db. Scores and
 * achievements both go through writable() first, which may replace _db.
 */
#include "desktop/services/LocalGameService.h"

#include "engine/store/FileUtils.h"
#include "engine/store/SqliteStoreFile.h"
#include "engine/base/Log.h"
#include "vnd/WebAddress.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace desktop {

using vnd::printableForLog;

namespace {

// A prepared statement that finalizes itself; every value goes in through a bound parameter.
class Statement {
public:
    // A null db or a statement that does not compile leaves _stmt null. bind() then does nothing
    // and step() returns SQLITE_MISUSE, so callers need only test the result of step().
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
        // The text is fetched before the byte count, because the fetch may convert the column and
        // change its length. A NULL column becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// The result ends in a slash: "" becomes "./" and "saves" becomes "saves/". open() relies on this
// when it cuts _dbPath at the last slash to get the folder.
std::string withSlash(std::string dir) {
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

// Fills in missing options so that later calls can use them unchecked, except rounds, which
// showLeaderboard() tests itself. The store is opened before a writer thread exists, so no lock is
// needed.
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
    openStore();
}

// The order matters: queued scores are written and failures logged, then the writer is stopped and
// joined, and only then is the connection it uses closed.
LocalGameService::~LocalGameService() {
    settle();
    if (_writer.joinable()) {
        {
            // Set under the lock, or the writer could test its condition just before the change
            // and sleep through the notification.
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _writer.join();
    }
    if (_db != nullptr) sqlite3_close(_db);
}

// Replaces the current connection, so no Statement on the old one may be alive. On failure _db is
// null and queries find nothing. _openError keeps the first cause, so callers clear it before a
// fresh attempt.
int LocalGameService::open(bool forWriting) {
    if (_db != nullptr) sqlite3_close(_db);
    _db = nullptr;
    _writable = false;
    int flags = SQLITE_OPEN_READONLY;
    std::string name = _dbPath;
    if (forWriting) {
        eng::FileUtils::getInstance()->createDirectory(_dbPath.substr(0, _dbPath.find_last_of('/')));
        eng::sqlitestore::preparePrivateFile(_dbPath);
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else if (!eng::sqlitestore::hasJournal(_dbPath)) {
        // A folder that cannot take the journal files is still read, as an unchanging file.
        flags |= SQLITE_OPEN_URI;
        // Only without a journal, because an immutable open would ignore the changes a journal has
        // still to undo or apply.
        name = eng::sqlitestore::immutableUri(_dbPath);
    }
    int rc = sqlite3_open_v2(name.c_str(), &_db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(_db, 1);
        sqlite3_busy_timeout(_db, 200);
        // Opening reads little or nothing of the file, so damage first shows in this check.
        rc = checkIntegrity();
    }
    // SQLite opens a file it may not write read-only without saying so.
    if (rc == SQLITE_OK && forWriting && sqlite3_db_readonly(_db, "main") == 1) rc = SQLITE_READONLY;
    if (rc == SQLITE_OK && forWriting) rc = createSchema();
    if (rc != SQLITE_OK) {
        // The cause is read before the close, as it may come from the connection. A failed open
        // can still leave a handle that has to be closed.
        if (_openError.empty()) _openError = eng::sqlitestore::describe(_db, rc, _dbPath);
        sqlite3_close(_db);
        _db = nullptr;
        return rc;
    }
    _writable = forWriting;
    return SQLITE_OK;
}

// Only a file SQLite finds damaged is moved aside (to a name of its own, never deleted); one that
// cannot be written now (a full disk, a read-only folder, a lock) stays as it is and is read.
void LocalGameService::openStore() {
    _openError.clear();
    const int rc = open(true);
    if (rc == SQLITE_OK) return;
    const std::string cause = _openError;
    const std::string folder = eng::sqlitestore::folderOf(_dbPath);
    if (!eng::sqlitestore::isDamage(rc)) {
        _openError.clear();
        const bool readable = open(false) == SQLITE_OK;
        ENG_WARN(
            "game service store %s: cannot write in the folder %s (%s); %s, trying again at the next score",
            _dbPath.c_str(), folder.c_str(), cause.c_str(),
            readable ? "its scores are read" : "it cannot be read either");
        return;
    }
    std::string error;
    const std::string aside = eng::sqlitestore::moveAside(_dbPath, error);
    if (aside.empty()) {
        // writable() refuses from here on, so this object does not open the damaged file for
        // writing again.
        _mayWrite = false;
        ENG_ERROR(
            "game service store %s is damaged (%s) and cannot be moved aside (%s); it is left as it is and "
            "scores are not kept",
            _dbPath.c_str(), cause.c_str(), error.c_str());
        return;
    }
    _openError.clear();
    if (open(true) == SQLITE_OK)
        ENG_WARN("game service store %s was damaged (%s); moved aside to %s", _dbPath.c_str(), cause.c_str(),
                 aside.c_str());
    else
        ENG_ERROR(
            "game service store %s was damaged (%s); moved aside to %s, and a new one cannot be created "
            "(%s); trying again at the next score",
            _dbPath.c_str(), cause.c_str(), aside.c_str(), _openError.c_str());
}

// Call it before preparing a statement, since it may replace _db. When writing fails, the store is
// reopened for reading, because open(true) has already closed the earlier connection.
bool LocalGameService::writable() {
    if (_writable) return true;
    if (!_mayWrite) return false;
    _openError.clear();
    if (open(true) == SQLITE_OK) return true;
    open(false);
    return false;
}

// quick_check answers with the single row "ok" for a sound file and with a description of the
// problem otherwise, which is turned into SQLITE_CORRUPT so that the caller sees an ordinary error
// code.
int LocalGameService::checkIntegrity() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string verdict = text ? text : "";
        rc = SQLITE_OK;
        if (verdict != "ok") {
            _openError = "integrity check: " + verdict;
            rc = SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// Runs at each open for writing. IF NOT EXISTS leaves existing tables alone, so editing a column
// here does not change a store that already has the table.
int LocalGameService::createSchema() {
    // One transaction: a new store costs one commit to disk (its journal, folder and file synced
    // once), not one for each table and the index.
    const char* schema = "BEGIN;"
                         "CREATE TABLE IF NOT EXISTS scores ("
                         "  id INTEGER PRIMARY KEY,"
                         "  leaderboard TEXT NOT NULL,"
                         "  score INTEGER NOT NULL,"
                         "  posted_at INTEGER NOT NULL);"
                         "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, score DESC);"
                         "CREATE TABLE IF NOT EXISTS achievements ("
                         "  id TEXT PRIMARY KEY,"
                         "  percent INTEGER NOT NULL,"
                         "  unlocked_at INTEGER);"
                         "COMMIT;";
    const int rc = sqlite3_exec(_db, schema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(_db))
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void LocalGameService::login() {
    _loggedIn = true;
    ENG_LOG("game service: logged in (local)");
}

void LocalGameService::logout() {
    _loggedIn = false;
    ENG_LOG("game service: logged out");
}

// The time is taken here and not on the writer, so waiting in the queue does not shift it. The
// first call starts the writer; if that fails, the score is written on the caller's thread and the
// next call tries to start one again.
void LocalGameService::postScore(const std::string& leaderboardId, int score) {
    const int64_t postedAt = _options.clock();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_writer.joinable()) {
            try {
                _writer = std::thread([this] { writerLoop(); });
            } catch (const std::system_error&) {
                // No thread to be had (the process's limit): nothing is queued for a writer that
                // never comes, or every later call would wait for it.
            }
        }
        if (_writer.joinable())
            _posts.push_back(
                [this, leaderboardId, score, postedAt] { writeScore(leaderboardId, score, postedAt); });
    }
    if (!_writer.joinable()) {
        writeScore(leaderboardId, score, postedAt);
        settle(); // logs it if it failed
        return;
    }
    _changed.notify_all();
}

// Runs the posts in the order queued. An empty queue after the wait means _stopping is set, so
// scores still queued are written before the thread ends.
void LocalGameService::writerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_posts.empty(); });
        if (_posts.empty()) return;
        std::function<void()> post = std::move(_posts.front());
        _posts.pop_front();
        // Set before the lock is released: the queue may now be empty, and settle() must still see
        // that a score is being written.
        _writing = true;
        // Unlocked so that postScore() is not held up by the write. writeScore() also locks _mutex
        // to report a failure and would deadlock otherwise.
        lock.unlock();
        post();
        lock.lock();
        _writing = false;
        _changed.notify_all();
    }
}

// With no writer thread the queue is empty and this returns at once. The failures are swapped out
// under the lock and logged after it, so each is logged once.
void LocalGameService::settle() const {
    std::vector<std::string> failures;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _posts.empty() && !_writing; });
        failures.swap(_failures);
    }
    for (const std::string& failure : failures)
        ENG_ERROR("%s", failure.c_str());
}

void LocalGameService::writeScore(const std::string& leaderboardId, int score, int64_t postedAt) {
    const auto failed = [&](const std::string& why) {
        std::lock_guard<std::mutex> lock(_mutex);
        _failures.push_back("game service: score " + std::to_string(score) + " not recorded: " + why);
    };
    if (!writable()) {
        failed(_dbPath + " cannot be written");
        return;
    }
    // The score and the trim below go to disk in one commit: each commit of this store syncs its
    // journal and its file, and the game over that posts the score is a single frame.
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // BEGIN IMMEDIATE asks for the write lock at once, so a busy store fails here, before a
        // row is inserted.
        failed(sqlite3_errmsg(_db));
        return;
    }
    const auto fail = [&] {
        // The message is read first, since a ROLLBACK would replace it.
        failed(sqlite3_errmsg(_db));
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    {
        Statement insert(_db, "INSERT INTO scores (leaderboard, score, posted_at) VALUES (?1, ?2, ?3)");
        if (insert.bind(1, leaderboardId).bind(2, int64_t{score}).bind(3, postedAt).step() != SQLITE_DONE) {
            fail();
            return;
        }
        // Only the best scores and the latest rounds are shown; keep the file small however long
        // the game is played. A trim that fails keeps the score all the same.
        Statement trim(_db, "DELETE FROM scores WHERE leaderboard = ?1 AND id NOT IN ("
                            "SELECT id FROM scores WHERE leaderboard = ?1 "
                            "ORDER BY score DESC, posted_at ASC, id ASC LIMIT ?2) AND id NOT IN ("
                            "SELECT id FROM scores WHERE leaderboard = ?1 ORDER BY id DESC LIMIT ?3)");
        // What stays is the union of the 100 best and the 100 latest, so at most 200 rows for a
        // leaderboard. A new record is in both lists; an old, low score is in neither and goes.
        trim.bind(1, leaderboardId).bind(2, int64_t{kKeptScores}).bind(3, int64_t{kKeptRounds}).step();
    }
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

void LocalGameService::postAchievement(const std::string& achievementId, int percent) {
    settle();
    if (!_loggedIn) {
        ENG_LOG("game service: not logged in, achievement not recorded");
        return;
    }
    percent = std::clamp(percent, 0, 100);
    // An id without a row gives -1, so even a first post of 0 percent is stored. With 40 stored, a
    // post of 30 ends below, and with 100 stored so does a second 100, which keeps the first
    // unlock time.
    const int before = achievementPercent(achievementId);
    if (before >= percent) return; // progress never goes back
    const bool unlocks = percent >= 100;
    if (!writable()) {
        ENG_ERROR("game service: achievement not recorded: %s cannot be written", _dbPath.c_str());
        return;
    }
    Statement upsert(_db, "INSERT INTO achievements (id, percent, unlocked_at) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (id) DO UPDATE SET percent = excluded.percent, "
                          "unlocked_at = excluded.unlocked_at");
    upsert.bind(1, achievementId).bind(2, int64_t{percent});
    // An unbound parameter is NULL, so an unfinished achievement has no unlock time.
    if (unlocks) upsert.bind(3, _options.clock());
    if (upsert.step() != SQLITE_DONE) {
        ENG_ERROR("game service: achievement not recorded: %s", _db ? sqlite3_errmsg(_db) : "no store");
        return;
    }
    // Called only after the row is stored; if the write failed, the next post of 100 tries again
    // and reports then.
    if (unlocks) _options.achievementUnlocked(achievementId);
}

int LocalGameService::achievementPercent(const std::string& achievementId) const {
    settle();
    Statement query(_db, "SELECT percent FROM achievements WHERE id = ?1");
    query.bind(1, achievementId);
    return query.step() == SQLITE_ROW ? static_cast<int>(query.integer(0)) : -1;
}

// Of equal scores the earlier comes first. The trim in writeScore() sorts the same way, so the
// rows it keeps are those at the head of this list.
std::vector<ScoreEntry> LocalGameService::bestScores(const std::string& leaderboardId, int limit) const {
    settle();
    std::vector<ScoreEntry> result;
    Statement query(_db, "SELECT score, posted_at FROM scores WHERE leaderboard = ?1 "
                         "ORDER BY score DESC, posted_at ASC, id ASC LIMIT ?2");
    query.bind(1, leaderboardId).bind(2, int64_t{limit});
    while (query.step() == SQLITE_ROW)
        result.push_back({static_cast<int>(query.integer(0)), query.integer(1), {}});
    return result;
}

// Sorted by id and not by time, so a clock that is set back does not reorder the rounds. A new id
// is one above the highest, and the trim keeps the highest.
std::vector<ScoreEntry> LocalGameService::latestRounds(const std::string& leaderboardId, int limit) const {
    settle();
    std::vector<ScoreEntry> result;
    Statement query(_db,
                    "SELECT score, posted_at FROM scores WHERE leaderboard = ?1 ORDER BY id DESC LIMIT ?2");
    query.bind(1, leaderboardId).bind(2, int64_t{limit});
    while (query.step() == SQLITE_ROW)
        result.push_back({static_cast<int>(query.integer(0)), query.integer(1), {}});
    return result;
}

std::vector<AchievementEntry> LocalGameService::unlockedAchievements() const {
    settle();
    std::vector<AchievementEntry> result;
    Statement query(_db, "SELECT id, unlocked_at FROM achievements WHERE percent >= 100 "
                         "ORDER BY unlocked_at ASC, id ASC");
    while (query.step() == SQLITE_ROW)
        result.push_back({query.text(0), query.integer(1)});
    return result;
}

// The page is a snapshot, written anew at each call. True means that the opener was started, not
// that the page was seen.
bool LocalGameService::showLeaderboard(const std::string& leaderboardId) {
    settle();
    std::string title = vnd::Config::getInstance()->getAppTitle();
    if (title.empty()) title = "Leaderboard";
    const std::string page =
        renderLeaderboardPage(title, leaderboardId, bestScores(leaderboardId, kShownScores),
                              _options.rounds ? _options.rounds() : latestRounds(leaderboardId, kKeptRounds),
                              unlockedAchievements());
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
