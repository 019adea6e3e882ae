/*
 * Saves pictures and exported files into the user's pictures folder. Both operations read the
 * whole source first, then settle and create the folder, then look for a free name, and only then
 * write, so a failure before that leaves no new file. A share writes a picture and a note under
 * one stem and asks the opener to show the picture; an export writes a single file and opens
 * nothing. An empty returned path means failure.
 */
#include "desktop/services/DesktopShare.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "vnd/WebAddress.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace desktop {

using vnd::printableForLog;

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// mkdir -p with the usual mode of a user folder.
bool makeDirectories(const std::string& path) {
    if (path.empty() || isDirectory(path)) return !path.empty();
    // Starts at 1 so that the leading slash is not taken for an empty first part: "/a/b" makes
    // "/a" and then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            // EEXIST is let through because another process may make the folder between the test
            // and mkdir. If a plain file has the name instead, the final isDirectory check fails.
            if (!isDirectory(part) && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return isDirectory(path);
}

// One character is always kept, so "/" stays the root, while "/a//" becomes "/a".
std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string localTimestamp() {
    const time_t now = time(nullptr);
    struct tm local {};
    // This word stays as the stamp if the local time cannot be had; otherwise it is replaced by
    // one like 20240131-090507.
    char buf[32] = "picture";
    if (localtime_r(&now, &local) != nullptr) strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    struct stat st {};
    // Only regular files are read; a folder or a pipe is turned away before it is opened.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Stream buffer iterators take each byte as it is, where formatted reading would skip
    // whitespace bytes.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

std::string resolvePicturesDir(const std::function<const char*(const char*)>& getEnv,
                               const std::function<std::string(const std::vector<std::string>&)>& run) {
    const char* homeEnv = getEnv("HOME");
    // A HOME that is unset or relative counts as no home at all.
    const std::string home = withoutTrailingSlashes(homeEnv && homeEnv[0] == '/' ? homeEnv : "");

    if (const char* xdg = getEnv("XDG_PICTURES_DIR"); xdg && xdg[0] != '\0') {
        // With home "/home/u", "$HOME/Pics" loses its first 5 characters and becomes
        // "/home/u/Pics".
        std::string dir = xdg;
        // As written in user-dirs.dirs, the home folder may stand as "$HOME".
        if (dir.rfind("$HOME", 0) == 0 && !home.empty()) dir = home + dir.substr(5);
        // A value that is still relative is passed over, and the search goes on with xdg-user-dir.
        if (dir[0] == '/') return withoutTrailingSlashes(dir);
    }

    std::string answer = run({"xdg-user-dir", "PICTURES"});
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    // xdg-user-dir answers the home folder itself when no pictures folder is configured.
    if (!answer.empty() && answer[0] == '/' && answer.find('\n') == std::string::npos &&
        withoutTrailingSlashes(answer) != home)
        return withoutTrailingSlashes(answer);

    // Empty tells the callers that there is no folder to use, and they give up.
    return home.empty() ? std::string() : home + "/Pictures";
}

std::string resolvePicturesDir() {
    return resolvePicturesDir([](const char* name) { return static_cast<const char*>(getenv(name)); },
                              [](const std::vector<std::string>& argv) { return runAndCapture(argv); });
}

// Fills in the callables once, so the methods can call them untested. An empty picturesDir stays
// empty, which is what makes each share look the folder up afresh.
DesktopShare::DesktopShare(Options options) : _options(std::move(options)) {
    if (!_options.spawner) _options.spawner = spawnOpener;
    if (!_options.timestamp) _options.timestamp = localTimestamp;
}

std::string DesktopShare::share(const std::string& text, const std::string& link,
                                const std::string& imagePath) {
    std::vector<uint8_t> picture;
    // An empty picture counts as unreadable, so no blank file is saved.
    if (!readFile(imagePath, picture) || picture.empty()) {
        ENG_ERROR("share failed: cannot read the picture %s", printableForLog(imagePath).c_str());
        return "";
    }

    const std::string dir = _options.picturesDir.empty() ? resolvePicturesDir() : _options.picturesDir;
    if (dir.empty() || dir[0] != '/' || !makeDirectories(dir)) {
        ENG_ERROR("share failed: no pictures folder (%s)", printableForLog(dir).c_str());
        return "";
    }

    // A fresh name for every share, so earlier pictures are never overwritten.
    const std::string stem = withoutTrailingSlashes(dir) + "/lumora-score-" + _options.timestamp();
    // Both names must be free, since picture and note share the stem. If either "S.png" or "S.txt"
    // exists, "S-2" is tried, then "S-3".
    std::string base = stem;
    for (int n = 2; exists(base + ".png") || exists(base + ".txt"); ++n)
        base = stem + "-" + std::to_string(n);
    const std::string picturePath = base + ".png";
    const std::string notePath = base + ".txt";

    auto* files = eng::FileUtils::getInstance();
    if (!files->writeDataToFile(picture, picturePath)) {
        ENG_ERROR("share failed: cannot write %s", picturePath.c_str());
        return "";
    }
    // Text "T" with link "L" gives two lines, T and L; without a link the note is T alone. Either
    // way it ends in a newline.
    std::string note = text;
    if (!link.empty()) note += "\n" + link;
    note += "\n";
    if (!files->writeStringToFile(note, notePath)) {
        ENG_ERROR("share failed: cannot write %s", notePath.c_str());
        // Takes the picture back, so that a failed share does not leave one without its note.
        files->removeFile(picturePath);
        return "";
    }
    if (!_options.spawner({"xdg-open", picturePath})) {
        // The files are in place; only showing them failed.
        ENG_ERROR("share: saved %s but cannot open it", picturePath.c_str());
        return picturePath;
    }
    ENG_LOG("share: saved %s and %s", picturePath.c_str(), notePath.c_str());
    return picturePath;
}

std::string DesktopShare::exportFile(const std::string& path, const std::string& name) {
    // Refusing a leading dot also means that the last dot, if there is one, has a name before it,
    // so the stem below is never empty.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        ENG_ERROR("export failed: %s is no file name", printableForLog(name).c_str());
        return "";
    }
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes) || bytes.empty()) {
        ENG_ERROR("export failed: cannot read %s", printableForLog(path).c_str());
        return "";
    }
    const std::string dir = _options.picturesDir.empty() ? resolvePicturesDir() : _options.picturesDir;
    if (dir.empty() || dir[0] != '/' || !makeDirectories(dir)) {
        ENG_ERROR("export failed: no pictures folder (%s)", printableForLog(dir).c_str());
        return "";
    }
    // Splits at the last dot: "a.b.dat" gives "a.b" and ".dat", and when taken becomes
    // "a.b-2.dat". Without a dot, npos makes substr take the whole name and the extension is
    // empty.
    const size_t dot = name.rfind('.');
    const std::string stem = withoutTrailingSlashes(dir) + "/" + name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::string target = stem + extension;
    for (int n = 2; exists(target); ++n)
        target = stem + "-" + std::to_string(n) + extension;
    if (!eng::FileUtils::getInstance()->writeDataToFile(bytes, target)) {
        ENG_ERROR("export failed: cannot write %s", target.c_str());
        return "";
    }
    ENG_LOG("export: saved %s", target.c_str());
    return target;
}

} // namespace desktop
