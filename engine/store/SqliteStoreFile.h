#pragma once
// What the SQLite stores (the settings store, the desktop game service's) share about their file:
// telling a damaged file from one that only cannot be used now, saying why in words, creating the
// file private, and moving a damaged file aside without ever losing it.
//
// Only SQLite's own verdict on the file (not a database, corrupt, a failed integrity check) is
// damage; everything else (a full disk, a read-only file or folder, a busy or locked file, journal
// files that cannot be made, a path too long, an I/O error) is a place that cannot be used now,
// and the file stays exactly as it is.
#include <string>

struct sqlite3;

namespace eng::sqlitestore {

// True when `rc` (primary or extended) says the file itself is damaged.
bool isDamage(int rc);

// Why `rc` happened on `path`, for the log: SQLite's message, the system's error when there is
// one, and SQLite's path limit when the path passes it. `db` may be null.
std::string describe(sqlite3* db, int rc, const std::string& path);

// The folder of `path`, for the log.
std::string folderOf(const std::string& path);

// Creates `path` empty with mode 0600 when it does not exist (an empty file is an empty
// database; SQLite gives its -wal and -shm files the database's mode), and takes the group's and
// others' bits off the file and its journal files when they have any.
void preparePrivateFile(const std::string& path);

// True when `path`-wal exists and is not empty: a read that ignores it would miss saved values.
bool hasJournal(const std::string& path);

// Renames the damaged `path` (and its -wal) to a name no other kept copy has
// (`path`.corrupt-<time>[-n]) and removes its -shm (only an index). Returns the new name, or ""
// with `error` set when the file could not be moved: then nothing was moved, and nothing deleted.
std::string moveAside(const std::string& path, std::string& error);

// `path` as an SQLite URI opening the file read-only and immutable (no locks, no -shm): the way to
// read a store in a folder that cannot take the journal files.
std::string immutableUri(const std::string& path);

} // namespace eng::sqlitestore
