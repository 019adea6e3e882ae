#pragma once
// Asset files by relative path ("assets/...") under the assets root, and the writable directory.
// Absolute paths are used as they are.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The environment variable that names the assets root: <NAME>_ASSETS, the game's name
    // (eng::getApplicationName, below: <name>) upper-cased.
    static std::string getAssetsVariable();

    // Folder that holds "assets/". Default: <NAME>_ASSETS from the environment, else the folder of
    // the executable (or one of its parents) that has an "assets" folder, else the installed place
    // <exe dir>/../share/<name>, else the source tree the program was built from.
    void setAssetsRoot(const std::string& dir);
    const std::string& getAssetsRoot() const { return _assetsRoot; }
    // True while the root is the last fallback, the source tree: an installed game that lands here
    // has lost its own assets.
    bool isAssetsRootSourceTree() const { return _assetsFromSourceTree; }

    // Absolute path for a relative asset path (or the path itself when absolute); "" if missing.
    std::string fullPathForFilename(const std::string& path) const;
    bool isFileExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // Whole file; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& path) const;
    std::vector<uint8_t> getDataFromFile(const std::string& path) const;

    // Writable directory with a trailing '/': --data-dir, else $XDG_DATA_HOME/<name>, else
    // ~/.local/share/<name>; created with mode 0700 on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Atomic whole-file writes: temporary file in the same folder, fsync, rename, fsync of the folder.
    // One writer of a given file at a time: a completed write takes away every other temporary of
    // that file (those that killed writes left behind).
    bool writeStringToFile(const std::string& content, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    // Told the path after every completed whole-file write and removal: a platform whose files
    // live in memory until copied to lasting storage (the browser) copies them then.
    using ChangeListener = std::function<void(const std::string& fullPath)>;
    void setChangeListener(ChangeListener listener) { _changeListener = std::move(listener); }
    bool createDirectory(const std::string& fullPath) const;

private:
    FileUtils();
    friend class Singletons;
    std::string _assetsRoot;
    bool _assetsFromSourceTree = false;
    mutable std::string _writablePath;
    ChangeListener _changeListener;
};

} // namespace eng
