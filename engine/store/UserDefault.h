#pragma once
// The persisted key-value settings store (SQLite in the writable directory, files 0600). Values set
// wait in memory; flush writes them in one transaction. A process killed at any moment leaves the
// store as of the last completed flush. Only a file SQLite finds damaged (not a database, corrupt,
// a failed integrity check) is moved aside (to a name of its own, never deleted), logged once, and
// the store starts empty. A store that only cannot be used now (a full disk, a read-only file or
// folder, a lock, a path too long) stays as it is: what can be read is read, the game plays on
// with the values in memory, one line says why, and each flush tries to write again: the first
// that succeeds saves everything set since.
#include <string>

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Closes the store (committing nothing that was not flushed); the next getInstance reopens it.
    static void destroyInstance();
    // File the store uses; default "<writable path>/settings.sqlite" (the browser's: settings.store).
    // Takes effect at the next open.
    static void setStorePath(const std::string& path);
    static std::string getStorePath();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Commits every value set since the last flush in one transaction.
    void flush();

    // While an overlay is on, values set (and deleted) stay in memory above the store: they read
    // back as usual, a flush writes none of them, and ending the overlay drops them all, so the
    // store is what it was before. For a round played on someone else's settings (a replay
    // watched inside the game). Values set before it began keep waiting for their flush.
    void beginOverlay();
    void endOverlay();
    bool hasOverlay() const;

private:
    // The store's own file name in the writable directory ("settings.sqlite" or "settings.store").
    static const char* const kDefaultFileName;
    UserDefault();
    ~UserDefault();
    friend class Singletons;
    struct Impl;
    Impl* _impl;
};

} // namespace eng
