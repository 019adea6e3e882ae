/*
 * Helpers used around opening a store's SQLite file: private creation before it, then sorting and
 * wording a failed result code. A file that cannot be written may still be read through the
 * immutable URI, while a damaged one is renamed to free its path. They keep no state between
 * calls.
 */
#include "engine/store/SqliteStoreFile.h"

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::sqlitestore {

namespace {

// lstat does not follow links, so a dangling symlink still counts as a taken name.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void makePrivate(const std::string& path) {
    struct stat st {};
    // Regular files only, since chmod would follow a symlink to its target. Mode 0644 becomes
    // 0600.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        chmod(path.c_str(), st.st_mode & 0700);
}

} // namespace

bool isDamage(int rc) {
    // Extended codes carry the primary one in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string describe(sqlite3* db, int rc, const std::string& path) {
    // The handle's message fits only its latest error; for a code the caller chose itself, the
    // generic text is used.
    std::string cause = db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system != 0) cause += std::string(": ") + strerror(system);
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs && (int)path.size() >= vfs->mxPathname)
        cause += ", the path (" + std::to_string(path.size()) +
                 " characters) is longer than SQLite's limit of " + std::to_string(vfs->mxPathname - 1);
    return cause;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void preparePrivateFile(const std::string& path) {
    if (!exists(path)) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        makePrivate(path + suffix);
}

bool hasJournal(const std::string& path) {
    struct stat st {};
    return stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

std::string moveAside(const std::string& path, std::string& error) {
    const std::string stamp = path + ".corrupt-" + std::to_string((long long)time(nullptr));
    std::string target = stamp;
    // Both names must be free because rename silently replaces an existing target. A second move
    // within the same second gets "-1".
    for (int n = 1; exists(target) || exists(target + "-wal"); ++n)
        target = stamp + "-" + std::to_string(n);
    if (rename(path.c_str(), target.c_str()) != 0) {
        error = strerror(errno);
        return "";
    }
    // A journal left beside a new store would be read into it: it goes with its file, or the file
    // comes back.
    if (exists(path + "-wal") && rename((path + "-wal").c_str(), (target + "-wal").c_str()) != 0) {
        error = std::string("its journal: ") + strerror(errno);
        if (rename(target.c_str(), path.c_str()) != 0)
            error += "; the store is kept as " + target + ", its journal as " + path + "-wal";
        return "";
    }
    unlink((path + "-shm").c_str());
    return target;
}

std::string immutableUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Unsigned, so bytes above 127 stay valid for isalnum and as indexes into hex. A '?' in the
    // path would start the query, so "/a b?" becomes "file:/a%20b%3F?immutable=1".
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += (char)c;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

} // namespace eng::sqlitestore
