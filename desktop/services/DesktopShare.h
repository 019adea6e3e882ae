#pragma once
// The desktop's share function: the picture is copied into the user's pictures folder with the
// text and link in a .txt beside it, and the picture is opened with the desktop's opener. Files
// exported (replays) go to the same folder.
#include "desktop/services/ProcessLauncher.h"

#include <functional>
#include <string>

namespace desktop {

// Where pictures go: $XDG_PICTURES_DIR when it is an absolute path, else the answer of
// `xdg-user-dir PICTURES` unless that is just the home folder, else ~/Pictures. `getEnv` and
// `run` stand in for getenv and runAndCapture in tests.
std::string resolvePicturesDir(const std::function<const char*(const char*)>& getEnv,
                               const std::function<std::string(const std::vector<std::string>&)>& run);
std::string resolvePicturesDir();

class DesktopShare {
public:
    struct Options {
        Spawner spawner;                        // default: spawnOpener
        std::string picturesDir;                // default: resolvePicturesDir() at each share
        std::function<std::string()> timestamp; // file name stamp; default: local time
    };
    explicit DesktopShare(Options options);

    // Returns the saved picture's path, or "" when something failed (each failure is logged).
    std::string share(const std::string& text, const std::string& link, const std::string& imagePath);
    // Copies a file (a replay) into the pictures folder as `name`, beside the shared pictures (a
    // "-2", "-3" … before the extension when the name is taken). Returns the copy's path, or ""
    // when something failed (logged). A name with a folder in it is refused.
    std::string exportFile(const std::string& path, const std::string& name);

private:
    Options _options;
};

} // namespace desktop
