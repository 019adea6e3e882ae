#include "engine/store/UserDefault.h"

#include "engine/store/FileUtils.h"
#include "engine/store/SqliteStoreFile.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

const char* const kTable = "settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// How the store's file opens: for writing, for reading only, or (a folder that cannot take the
// journal files) read as an unchanging file.
enum class Mode { ReadWrite, ReadOnly, Immutable };
enum class Status { Ok, Damaged, Unavailable };

struct Opened {
    sqlite3* db = nullptr;
    Status status = Status::Unavailable;
    std::string cause;
};

bool exec(sqlite3* db, const char* sql, int* rc = nullptr) {
    const int result = db ? sqlite3_exec(db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
    if (rc) *rc = result;
    return result == SQLITE_OK;
}

// The file must be new or hold exactly the table this store creates: another layout (a table
// without the unique key, triggers, views, indexes) would not behave as this key-value store.
// Sets `foreign` when it holds another; returns SQLite's code for the read.
int checkSchema(sqlite3* db, bool& foreign, bool& hasTable) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    auto text = [st](int column) {
        const unsigned char* t = sqlite3_column_text(st, column);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int tables = 0;
    foreign = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (text(0) == "table" && text(1) == "settings" && text(2) == std::string("CREATE TABLE ") + kTable)
            ++tables;
        else
            foreign = true;
    }
    sqlite3_finalize(st);
    foreign = foreign || tables > 1;
    hasTable = tables == 1;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Proves every page of the file can be read: the integrity check, then a full scan of the table.
// Sets `damage` to the check's own words when it fails.
int checkIntegrity(sqlite3* db, bool hasTable, std::string& damage) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
        if (verdict != "ok") damage = "integrity check: " + verdict;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK || !damage.empty() || !hasTable) return rc;
    exec(db, "SELECT count(*), sum(length(key)), sum(length(value)) FROM settings", &rc);
    return rc;
}

// Opens `file` and proves that it is a readable store. Damaged only on SQLite's verdict on the
// file; the handle is left open only when Ok.
Opened openStore(const std::string& file, Mode mode) {
    Opened r;
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = file;
    if (mode == Mode::ReadWrite) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        sqlitestore::preparePrivateFile(file);
    } else {
        flags |= SQLITE_OPEN_READONLY;
    }
    if (mode == Mode::Immutable) {
        flags |= SQLITE_OPEN_URI;
        name = sqlitestore::immutableUri(file);
    }
    auto fail = [&](int rc) {
        r.status = sqlitestore::isDamage(rc) ? Status::Damaged : Status::Unavailable;
        r.cause = sqlitestore::describe(r.db, rc, file);
        sqlite3_close_v2(r.db);
        r.db = nullptr;
        return r;
    };
    int rc = sqlite3_open_v2(name.c_str(), &r.db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(r.db, 1);
    sqlite3_busy_timeout(r.db, 2000);
    // Everything is checked by reading only, so that a file that fails is kept as it was.
    bool foreign = false, hasTable = false;
    std::string damage;
    if (!exec(r.db, "PRAGMA trusted_schema=OFF", &rc) ||
        (rc = checkSchema(r.db, foreign, hasTable)) != SQLITE_OK)
        return fail(rc);
    if (foreign) damage = "it holds tables other than the settings";
    if (damage.empty() && (rc = checkIntegrity(r.db, hasTable, damage)) != SQLITE_OK) return fail(rc);
    if (!damage.empty()) {
        fail(SQLITE_CORRUPT);
        r.cause = damage;
        return r;
    }
    // SQLite opens a file it may not write read-only without saying so.
    if (mode == Mode::ReadWrite && sqlite3_db_readonly(r.db, "main") == 1) return fail(SQLITE_READONLY);
    if (mode == Mode::ReadWrite) {
        const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kTable;
        if (!exec(r.db, "PRAGMA journal_mode=WAL", &rc) || !exec(r.db, "PRAGMA synchronous=NORMAL", &rc) ||
            !exec(r.db, create.c_str(), &rc))
            return fail(rc);
    }
    r.status = Status::Ok;
    return r;
}

} // namespace

// Values set since the last completed save wait in memory (a table of an in-memory database, so
// they read back exactly as stored ones do) and go to the file in one transaction at flush. A flush
// that cannot write keeps them, and the next one tries again.
struct UserDefault::Impl {
    sqlite3* db = nullptr; // the store's file; null when it could not be opened
    bool writable = false; // `db` was opened for writing
    // False when the file on disk was not read (or is damaged and could not be moved aside):
    // nothing of this session is written over values it never saw.
    bool mayWrite = true;
    bool reported = false; // the store's trouble has been logged (once, until a save succeeds)
    bool dirty = false;    // values wait in `pending`
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    sqlite3* mem = nullptr;
    sqlite3_stmt* pendingSelect = nullptr;
    sqlite3_stmt* pendingSet = nullptr;
    sqlite3_stmt* pendingAll = nullptr;
    // The overlay's values, in a table of the same database: sets go there while it is on.
    sqlite3_stmt* overlaySelect = nullptr;
    sqlite3_stmt* overlaySet = nullptr;
    bool overlay = false;
    // The statement holding the row the last find found.
    sqlite3_stmt* current = nullptr;
    std::string path;

    Impl() {
        if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                SQLITE_OK &&
            exec(mem, "CREATE TABLE pending(key TEXT PRIMARY KEY NOT NULL, value, present INTEGER NOT NULL) "
                      "WITHOUT ROWID")) {
            sqlite3_prepare_v2(mem, "SELECT value, present FROM pending WHERE key=?1", -1, &pendingSelect,
                               nullptr);
            sqlite3_prepare_v2(mem, "INSERT OR REPLACE INTO pending(key, value, present) VALUES(?1, ?2, ?3)",
                               -1, &pendingSet, nullptr);
            sqlite3_prepare_v2(mem, "SELECT key, value, present FROM pending", -1, &pendingAll, nullptr);
        }
        if (mem && exec(mem, "CREATE TABLE overlay(key TEXT PRIMARY KEY NOT NULL, value, present INTEGER NOT "
                             "NULL) WITHOUT ROWID")) {
            sqlite3_prepare_v2(mem, "SELECT value, present FROM overlay WHERE key=?1", -1, &overlaySelect,
                               nullptr);
            sqlite3_prepare_v2(mem, "INSERT OR REPLACE INTO overlay(key, value, present) VALUES(?1, ?2, ?3)",
                               -1, &overlaySet, nullptr);
        }
    }

    ~Impl() {
        closeFile();
        sqlite3_finalize(pendingSelect);
        sqlite3_finalize(pendingSet);
        sqlite3_finalize(pendingAll);
        sqlite3_finalize(overlaySelect);
        sqlite3_finalize(overlaySet);
        sqlite3_close_v2(mem);
    }

    void closeFile() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        select = upsert = remove = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        writable = false;
    }

    // Takes an opened file as the store's.
    void adopt(Opened& opened, bool forWriting) {
        closeFile();
        db = opened.db;
        opened.db = nullptr;
        writable = forWriting;
        // A read-only file without the table (a new, empty one) reads as empty.
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key=?1", -1, &select, nullptr) !=
            SQLITE_OK)
            select = nullptr;
        if (forWriting) {
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &upsert,
                               nullptr);
            sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key=?1", -1, &remove, nullptr);
        }
    }

    std::string folder() const { return sqlitestore::folderOf(path); }

    void open(const std::string& file) {
        path = file;
        const bool existed = fileExists(file);
        Opened r = openStore(file, Mode::ReadWrite);
        if (r.status == Status::Ok) {
            adopt(r, true);
            if (!existed) ENG_LOG("settings store %s is new; starting from the defaults", file.c_str());
            return;
        }
        if (r.status == Status::Unavailable && fileExists(file)) {
            // The file is there but cannot be written now: read what it holds.
            Opened ro = openStore(file, Mode::ReadOnly);
            if (ro.status == Status::Unavailable && !sqlitestore::hasJournal(file))
                ro = openStore(file, Mode::Immutable);
            if (ro.status == Status::Ok) {
                adopt(ro, false);
                reported = true;
                ENG_WARN(
                    "settings store %s: cannot write in the folder %s (%s); read it, playing on with the "
                    "settings in memory and trying to save them again at the next save",
                    file.c_str(), folder().c_str(), r.cause.c_str());
                return;
            }
            if (ro.status == Status::Unavailable) {
                mayWrite = false;
                reported = true;
                ENG_WARN(
                    "settings store %s in the folder %s cannot be read (%s); it is left as it is and this "
                    "session's settings are kept in memory only",
                    file.c_str(), folder().c_str(), r.cause.c_str());
                return;
            }
            r = std::move(ro);
        }
        if (r.status == Status::Unavailable) {
            reported = true;
            ENG_WARN(
                "settings store %s cannot be created in the folder %s (%s); playing on with the settings in "
                "memory and trying to save them again at the next save",
                file.c_str(), folder().c_str(), r.cause.c_str());
            return;
        }
        // Damaged: kept aside for inspection, and a new store in its place.
        std::string error;
        const std::string target = sqlitestore::moveAside(file, error);
        reported = true;
        if (target.empty()) {
            mayWrite = false;
            ENG_WARN(
                "settings store %s is damaged (%s) and cannot be moved aside (%s); it is left as it is and "
                "this session's settings are kept in memory only",
                file.c_str(), r.cause.c_str(), error.c_str());
            return;
        }
        Opened fresh = openStore(file, Mode::ReadWrite);
        if (fresh.status == Status::Ok) {
            adopt(fresh, true);
            ENG_WARN("settings store %s was damaged (%s); moved aside to %s, starting from the defaults",
                     file.c_str(), r.cause.c_str(), target.c_str());
            return;
        }
        ENG_WARN(
            "settings store %s was damaged (%s); moved aside to %s, and a new one cannot be created in the "
            "folder %s (%s): playing on with the settings in memory and trying to save them again at the "
            "next save",
            file.c_str(), r.cause.c_str(), target.c_str(), folder().c_str(), fresh.cause.c_str());
    }

    // Steps the pending value or the stored one for the key; returns the value's storage class or
    // SQLITE_NULL when absent. The value is then read from `current`.
    int find(const std::string& key) {
        current = nullptr;
        if (overlay && overlaySelect) {
            sqlite3_reset(overlaySelect);
            sqlite3_bind_text(overlaySelect, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(overlaySelect) == SQLITE_ROW) {
                if (sqlite3_column_int(overlaySelect, 1) == 0) return SQLITE_NULL; // deleted
                current = overlaySelect;
                return sqlite3_column_type(overlaySelect, 0);
            }
        }
        if (dirty && pendingSelect) {
            sqlite3_reset(pendingSelect);
            sqlite3_bind_text(pendingSelect, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(pendingSelect) == SQLITE_ROW) {
                if (sqlite3_column_int(pendingSelect, 1) == 0) return SQLITE_NULL; // deleted
                current = pendingSelect;
                return sqlite3_column_type(pendingSelect, 0);
            }
        }
        if (!select) return SQLITE_NULL;
        sqlite3_reset(select);
        sqlite3_bind_text(select, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(select) != SQLITE_ROW) return SQLITE_NULL;
        current = select;
        return sqlite3_column_type(select, 0);
    }

    void done() {
        for (sqlite3_stmt* st : {overlaySelect, pendingSelect, select}) {
            if (!st) continue;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        current = nullptr;
    }

    // `bindValue` binds parameter 2, or nothing for a deleted key.
    template <class Bind> void set(const std::string& key, bool present, Bind bindValue) {
        sqlite3_stmt* st = overlay ? overlaySet : pendingSet;
        if (!st) return;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
        bindValue(st);
        sqlite3_bind_int(st, 3, present ? 1 : 0);
        if (sqlite3_step(st) == SQLITE_DONE) {
            if (!overlay) dirty = true;
        } else {
            ENG_WARN("cannot keep setting %s: %s", key.c_str(), sqlite3_errmsg(mem));
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }

    void report(const std::string& cause) {
        if (reported) return;
        reported = true;
        ENG_WARN(
            "cannot save settings to %s in the folder %s (%s); playing on with the settings in memory and "
            "trying again at the next save",
            path.c_str(), folder().c_str(), cause.c_str());
    }

    // Writes every pending value in one transaction; false (and nothing written) when it fails.
    bool commitPending(std::string& cause) {
        int rc = SQLITE_OK;
        if (!exec(db, "BEGIN IMMEDIATE", &rc)) {
            cause = sqlitestore::describe(db, rc, path);
            return false;
        }
        sqlite3_reset(pendingAll);
        while (rc == SQLITE_OK && sqlite3_step(pendingAll) == SQLITE_ROW) {
            sqlite3_stmt* st = sqlite3_column_int(pendingAll, 2) ? upsert : remove;
            sqlite3_reset(st);
            sqlite3_bind_value(st, 1, sqlite3_column_value(pendingAll, 0));
            if (st == upsert) sqlite3_bind_value(st, 2, sqlite3_column_value(pendingAll, 1));
            const int step = sqlite3_step(st);
            if (step != SQLITE_DONE) rc = step;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        sqlite3_reset(pendingAll);
        if (rc == SQLITE_OK) exec(db, "COMMIT", &rc);
        if (rc != SQLITE_OK) {
            cause = sqlitestore::describe(db, rc, path);
            if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
            return false;
        }
        return true;
    }

    void flush() {
        if (!dirty || !mayWrite) return;
        if (!writable) {
            Opened r = openStore(path, Mode::ReadWrite);
            if (r.status != Status::Ok) {
                report(r.cause);
                return;
            }
            adopt(r, true);
        }
        std::string cause;
        if (!upsert || !remove || !commitPending(cause)) {
            report(cause.empty() ? std::string(sqlite3_errmsg(db)) : cause);
            return;
        }
        exec(mem, "DELETE FROM pending");
        dirty = false;
        if (reported) ENG_LOG("settings saved to %s again", path.c_str());
        reported = false;
    }
};

const char* const UserDefault::kDefaultFileName = "settings.sqlite";

UserDefault::UserDefault() : _impl(new Impl) {
    _impl->open(getStorePath());
}

UserDefault::~UserDefault() {
    delete _impl;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    int type = _impl->find(key);
    bool value = defaultValue;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        value = sqlite3_column_double(_impl->current, 0) != 0.0;
    else if (type == SQLITE_TEXT) {
        const unsigned char* raw = sqlite3_column_text(_impl->current, 0);
        std::string text = raw ? reinterpret_cast<const char*>(raw) : "";
        value = text == "true" || (text != "false" && atof(text.c_str()) != 0.0);
    }
    _impl->done();
    return value;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    int type = _impl->find(key);
    int value =
        type == SQLITE_NULL || type == SQLITE_BLOB ? defaultValue : sqlite3_column_int(_impl->current, 0);
    _impl->done();
    return value;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return (float)getDoubleForKey(key, defaultValue);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    int type = _impl->find(key);
    double value =
        type == SQLITE_NULL || type == SQLITE_BLOB ? defaultValue : sqlite3_column_double(_impl->current, 0);
    _impl->done();
    return value;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    int type = _impl->find(key);
    std::string value = defaultValue;
    if (type != SQLITE_NULL) {
        const unsigned char* text = sqlite3_column_text(_impl->current, 0);
        int size = sqlite3_column_bytes(_impl->current, 0);
        value = text ? std::string(reinterpret_cast<const char*>(text), (size_t)size) : defaultValue;
    }
    _impl->done();
    return value;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    _impl->set(key, true, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    _impl->set(key, true, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    _impl->set(key, true, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    _impl->set(key, true, [&value](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), (int)value.size(), SQLITE_TRANSIENT);
    });
}

void UserDefault::deleteValueForKey(const std::string& key) {
    _impl->set(key, false, [](sqlite3_stmt*) {});
}

void UserDefault::flush() {
    _impl->flush();
}

void UserDefault::beginOverlay() {
    _impl->overlay = _impl->overlaySet != nullptr;
    if (!_impl->overlay) ENG_WARN("settings store: no overlay could be made");
}

void UserDefault::endOverlay() {
    if (_impl->mem) exec(_impl->mem, "DELETE FROM overlay");
    _impl->overlay = false;
}

bool UserDefault::hasOverlay() const {
    return _impl->overlay;
}

} // namespace eng
