/*
 * Puts a layer between SQLite and its default VFS. install() copies the real VFS, swaps in its own
 * xOpen and registers the copy as the default, and each file opened through it then gets a method
 * table that forwards to the real file. While setDiskFull() holds the flag on, writes, growing
 * truncates and size hints are answered SQLITE_FULL and counted instead of forwarded. Syncs are
 * counted under the calling thread's id and then passed on. The state is shared by the whole
 * process, hence the atomics and the mutex around the sync map.
 */
#include "tests/support/FaultVfs.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace lumora_test {

namespace {

std::atomic<bool> g_full{false};
std::atomic<int> g_refused{0};
// Null until install() has run, which also makes it the mark that the layer is in place.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
std::mutex g_syncsMutex;
std::map<std::thread::id, int> g_syncs;

// The `base` member must stay first: SQLite only knows a sqlite3_file*, and real() casts that
// pointer back to this struct.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

int refuse() {
    ++g_refused;
    return SQLITE_FULL;
}

int xClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    if (g_full) return refuse();
    return real(f)->pMethods->xWrite(real(f), buf, amt, off);
}
// Shrinking still works on a full disk; only a size beyond the present one is refused. With 4096
// bytes in the file, 8192 is refused and 0 goes through. If the size can't be read, the real file
// decides.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_int64 now = 0;
    if (g_full && real(f)->pMethods->xFileSize(real(f), &now) == SQLITE_OK && size > now) return refuse();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    {
        // The inner block drops the lock before the real sync, so a slow disk doesn't hold up
        // other threads that want to count or read.
        std::lock_guard<std::mutex> lock(g_syncsMutex);
        ++g_syncs[std::this_thread::get_id()];
    }
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file ahead of its writes is a write too.
    if (g_full && op == SQLITE_FCNTL_SIZE_HINT) return refuse();
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, amt, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory and fetch entries are there to be called.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<FaultFile*>(f);
    // SQLite calls xClose after an open, even a failed one, whenever pMethods is set, so it starts
    // out null and is filled in only when the real file has methods to forward to.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // The real VFS is passed rather than the wrapper, so the real xOpen works on its own object.
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // The real file's methods are of version 3 (the unix VFS's); its close is owed once it has any.
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

} // namespace

void FaultVfs::install() {
    // A second run would find the wrapper as the default VFS, and xOpen would then forward to
    // itself without end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    std::memcpy(&g_vfs, g_real, sizeof g_vfs);
    g_vfs.zName = "lumora-fault";
    // SQLite allocates this many bytes per open file: room for the wrapper and, right behind it,
    // the real VFS's own file object.
    g_vfs.szOsFile = (int)sizeof(FaultFile) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    g_vfs.pNext = nullptr;
    sqlite3_vfs_register(&g_vfs, 1);
}

void FaultVfs::setDiskFull(bool full) {
    g_full = full;
}

int FaultVfs::refusedWrites() {
    return g_refused;
}

// Uses find() rather than operator[], so asking about a thread that never synced gives 0 without
// adding an entry.
int FaultVfs::syncsOn(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(g_syncsMutex);
    auto it = g_syncs.find(thread);
    return it == g_syncs.end() ? 0 : it->second;
}

} // namespace lumora_test
