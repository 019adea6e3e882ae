#include "engine/store/UserDefault.h"

#include "engine/store/FileUtils.h"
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

} // namespace

struct UserDefault::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool inTransaction = false;
    std::string path;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        select = upsert = remove = nullptr;
        // Closing with an open transaction rolls it back: what was not flushed is dropped.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        inTransaction = false;
    }

    bool exec(const char* sql) { return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Opens the file and proves that it is a readable store; false leaves nothing open.
    bool tryOpen(const std::string& file) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            close();
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        // Everything is checked by reading only, so that a file that fails is kept as it was.
        const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kTable;
        bool ok = exec("PRAGMA trusted_schema=OFF") && hasOwnSchema() && integrityCheck() &&
                  exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") &&
                  exec(create.c_str()) && prepare();
        if (!ok) close();
        return ok;
    }

    // The file must be new or hold exactly the table this store creates: another layout (a table
    // without the unique key, triggers, views, indexes) would not behave as this key-value store.
    bool hasOwnSchema() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr) !=
            SQLITE_OK)
            return false;
        auto text = [st](int column) {
            const unsigned char* t = sqlite3_column_text(st, column);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        bool ok = true;
        int tables = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (text(0) == "table" && text(1) == "settings" &&
                text(2) == std::string("CREATE TABLE ") + kTable)
                ++tables;
            else
                ok = false;
        }
        sqlite3_finalize(st);
        return ok && rc == SQLITE_DONE && tables <= 1;
    }

    bool integrityCheck() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return false;
        bool ok = sqlite3_step(st) == SQLITE_ROW;
        if (ok) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
        }
        sqlite3_finalize(st);
        // A full scan proves the table's pages can be read, not only the schema.
        return ok &&
               (isEmpty() || exec("SELECT count(*), sum(length(key)), sum(length(value)) FROM settings"));
    }

    bool isEmpty() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK)
            return false;
        bool empty = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
        sqlite3_finalize(st);
        return empty;
    }

    bool prepare() {
        return sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key=?1", -1, &select, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                                  &upsert, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key=?1", -1, &remove, nullptr) == SQLITE_OK;
    }

    // Renames a store that cannot be used (and its journal files) out of the way, keeping it for
    // inspection.
    void moveAside(const std::string& file) {
        std::string target = file + ".corrupt-" + std::to_string((long long)time(nullptr));
        for (int n = 1; fileExists(target); ++n)
            target = file + ".corrupt-" + std::to_string((long long)time(nullptr)) + "-" + std::to_string(n);
        if (fileExists(file) && rename(file.c_str(), target.c_str()) != 0) unlink(file.c_str());
        if (fileExists(file + "-wal") && rename((file + "-wal").c_str(), (target + "-wal").c_str()) != 0)
            unlink((file + "-wal").c_str());
        unlink((file + "-shm").c_str());
        ENG_WARN("settings store %s could not be read; moved aside to %s and starting empty", file.c_str(),
                 target.c_str());
    }

    void open(const std::string& file) {
        path = file;
        const bool isNew = file != ":memory:" && !fileExists(file);
        if (tryOpen(file)) {
            if (isNew) ENG_LOG("settings store %s is new; starting from the defaults", file.c_str());
            return;
        }
        if (fileExists(file) || fileExists(file + "-wal")) {
            moveAside(file);
            if (tryOpen(file)) return;
        }
        // Nothing on disk can be used (e.g. an unwritable folder): keep the session's settings in
        // memory so the game still runs.
        ENG_WARN("settings store %s cannot be created; settings will not be kept", file.c_str());
        tryOpen(":memory:");
    }

    bool begin() {
        if (inTransaction) return true;
        inTransaction = exec("BEGIN");
        return inTransaction;
    }

    // Steps `select` for the key; returns the value's storage class or SQLITE_NULL when absent.
    int find(const std::string& key) {
        if (!select) return SQLITE_NULL;
        sqlite3_reset(select);
        sqlite3_bind_text(select, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(select) != SQLITE_ROW) return SQLITE_NULL;
        return sqlite3_column_type(select, 0);
    }

    void done() {
        if (select) {
            sqlite3_reset(select);
            sqlite3_clear_bindings(select);
        }
    }

    template <class Bind> void write(const std::string& key, Bind bindValue) {
        if (!upsert || !begin()) return;
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
        bindValue(upsert);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            ENG_WARN("cannot store setting %s: %s", key.c_str(), sqlite3_errmsg(db));
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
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
        value = sqlite3_column_double(_impl->select, 0) != 0.0;
    else if (type == SQLITE_TEXT) {
        const unsigned char* raw = sqlite3_column_text(_impl->select, 0);
        std::string text = raw ? reinterpret_cast<const char*>(raw) : "";
        value = text == "true" || (text != "false" && atof(text.c_str()) != 0.0);
    }
    _impl->done();
    return value;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    int type = _impl->find(key);
    int value =
        type == SQLITE_NULL || type == SQLITE_BLOB ? defaultValue : sqlite3_column_int(_impl->select, 0);
    _impl->done();
    return value;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return (float)getDoubleForKey(key, defaultValue);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    int type = _impl->find(key);
    double value =
        type == SQLITE_NULL || type == SQLITE_BLOB ? defaultValue : sqlite3_column_double(_impl->select, 0);
    _impl->done();
    return value;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    int type = _impl->find(key);
    std::string value = defaultValue;
    if (type != SQLITE_NULL) {
        const unsigned char* text = sqlite3_column_text(_impl->select, 0);
        int size = sqlite3_column_bytes(_impl->select, 0);
        value = text ? std::string(reinterpret_cast<const char*>(text), (size_t)size) : defaultValue;
    }
    _impl->done();
    return value;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    _impl->write(key, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    _impl->write(key, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    _impl->write(key, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    _impl->write(key, [&value](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), (int)value.size(), SQLITE_TRANSIENT);
    });
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (!_impl->remove || !_impl->begin()) return;
    sqlite3_reset(_impl->remove);
    sqlite3_bind_text(_impl->remove, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
    sqlite3_step(_impl->remove);
    sqlite3_reset(_impl->remove);
    sqlite3_clear_bindings(_impl->remove);
}

void UserDefault::flush() {
    if (!_impl->inTransaction) return;
    if (!_impl->exec("COMMIT")) {
        ENG_WARN("cannot save settings to %s: %s", _impl->path.c_str(), sqlite3_errmsg(_impl->db));
        _impl->exec("ROLLBACK");
    }
    _impl->inTransaction = false;
}

} // namespace eng
