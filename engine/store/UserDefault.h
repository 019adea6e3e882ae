#pragma once
// The persisted key-value settings store (SQLite in the writable directory). Writes go into an
// open transaction; flush commits them. A process killed at any moment leaves the store as of
// the last completed flush. A store that cannot be opened or read is moved aside, logged once,
// and the store starts empty.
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
