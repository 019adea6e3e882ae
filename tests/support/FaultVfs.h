#pragma once
// A SQLite VFS over the system's default one that a test can make fail: every write (and every
// growth of a file) then answers SQLITE_FULL, as a full disk does. Installed as the default VFS,
// so the code under test opens its files through it unchanged. Reads are never touched. It counts
// the syncs each thread asked for.
#include <thread>

namespace lumora_test {

class FaultVfs {
public:
    // Registers the VFS as SQLite's default (once; later calls do nothing).
    static void install();
    static void setDiskFull(bool full);
    // Writes refused since install.
    static int refusedWrites();
    // Files synced by that thread since install.
    static int syncsOn(std::thread::id thread);
};

// Sets the disk full for the scope's life.
class DiskFull {
public:
    DiskFull() { FaultVfs::setDiskFull(true); }
    ~DiskFull() { FaultVfs::setDiskFull(false); }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
};

} // namespace lumora_test
