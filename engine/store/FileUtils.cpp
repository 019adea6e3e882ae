#include "engine/store/FileUtils.h"
#include "engine/base/AppName.h"
#include "engine/base/Singletons.h"

#include "engine/base/Log.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef LUMORA_SOURCE_ASSETS_ROOT
#define LUMORA_SOURCE_ASSETS_ROOT "."
#endif

namespace eng {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where the assets are when nothing names them, in this order: the folder of the running
// executable, or one of its parents (up to three levels up), that holds an "assets" folder (a build
// tree inside the source tree); then <exe dir>/../share/<name>, where `cmake --install` puts them.
// "" when neither has one.
std::string assetsRootNearExecutable() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    const std::string exeDir = parentOf(buf);
    std::string dir = exeDir;
    for (int level = 0; level <= 3; ++level) {
        if (isDirectory(dir + "/assets")) return dir;
        if (dir == "/") break;
        dir = parentOf(dir);
    }
    const std::string installed =
        (exeDir == "/" ? std::string() : parentOf(exeDir)) + "/share/" + getApplicationName();
    if (isDirectory(installed + "/assets")) return installed;
    return "";
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// A write killed between its temporary file and the rename leaves the temporary behind, and a
// game killed now and then would gather them without end: each completed write of a file takes
// away the ones earlier writes of that same file left.
void removeLeftTemporaries(const std::string& dir, const std::string& name) {
    DIR* folder = opendir(dir.c_str());
    if (!folder) return;
    const std::string start = "." + name + ".tmp-";
    std::vector<std::string> left;
    while (const dirent* entry = readdir(folder)) {
        const std::string file = entry->d_name;
        // mkstemp's six letters, nothing more.
        if (file.size() == start.size() + 6 && file.compare(0, start.size(), start) == 0)
            left.push_back(file);
    }
    closedir(folder);
    for (const std::string& file : left)
        unlink((dir + "/" + file).c_str());
}

// The end of a failed write's log line: a write that fails (a full disk among the causes) never
// touches the file it would have replaced.
const char* whatStays(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? "; the previous file is kept" : "; no file was there before";
}

bool writeFileAtomically(const void* data, size_t size, const std::string& fullPath) {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    std::string dir = parentOf(fullPath);
    std::string name = fullPath.substr(fullPath.find_last_of('/') + 1);
    // A dot-prefixed temporary in the same folder, so the rename never crosses file systems.
    std::string prefix = fullPath.find('/') == std::string::npos ? std::string() : dir + "/";
    std::string tmpl = prefix + "." + name + ".tmp-XXXXXX";
    std::vector<char> tmpPath(tmpl.begin(), tmpl.end());
    tmpPath.push_back('\0');
    int fd = mkstemp(tmpPath.data());
    if (fd < 0) {
        const int error = errno;
        ENG_WARN("cannot create a temporary file for %s: %s%s", fullPath.c_str(), strerror(error),
                 whatStays(fullPath));
        return false;
    }
    bool ok = writeAll(fd, data, size) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(tmpPath.data(), fullPath.c_str()) != 0) ok = false;
    if (!ok) {
        const int error = errno;
        unlink(tmpPath.data());
        ENG_WARN("cannot write %s: %s%s", fullPath.c_str(), strerror(error), whatStays(fullPath));
        return false;
    }
    removeLeftTemporaries(dir, name);
    // Makes the rename (and the removals) durable.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

// Read straight into a buffer of the file's size: a picture's bytes are touched once, not grown
// piece by piece and copied again.
template <class Buffer> bool readWholeFile(const std::string& path, Buffer& out) {
    out.clear();
    if (path.empty() || !isRegularFile(path)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // One byte more than the file holds, so that its end is seen without growing the buffer.
    out.resize(fstat(fd, &st) == 0 && st.st_size > 0 ? (size_t)st.st_size + 1 : 65536);
    size_t have = 0;
    bool ok = true;
    for (;;) {
        if (have == out.size()) out.resize(out.size() * 2);
        const ssize_t n = read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        have += (size_t)n;
    }
    close(fd);
    out.resize(ok ? have : 0);
    return ok;
}

bool makeDirectories(const std::string& path, mode_t mode) {
    std::string dir = withoutTrailingSlash(path);
    if (dir.empty()) return false;
    if (isDirectory(dir)) return true;
    std::string parent = parentOf(dir);
    if (parent != dir && !isDirectory(parent) && !makeDirectories(parent, mode)) return false;
    if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return false;
    return isDirectory(dir);
}

// With LUMORA_OPENED_FILES naming a file, every asset read is appended to it as its path under
// the assets root, one a line: the fault test learns from a real run which files the game opens.
void noteAssetRead(const std::string& root, const std::string& path) {
    static const char* list = getenv("LUMORA_OPENED_FILES");
    if (!list || !*list || path.empty()) return;
    std::string relative = path;
    if (path[0] == '/') {
        if (path.compare(0, root.size() + 1, root + "/") != 0) return; // not an asset
        relative = path.substr(root.size() + 1);
    }
    if (FILE* f = fopen(list, "a")) {
        fprintf(f, "%s\n", relative.c_str());
        fclose(f);
    }
}

} // namespace

std::string FileUtils::getAssetsVariable() {
    std::string variable;
    for (char c : getApplicationName())
        variable += std::isalnum((unsigned char)c) ? (char)std::toupper((unsigned char)c) : '_';
    return variable + "_ASSETS";
}

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = nullptr;
    return Singletons::get(instance);
}

FileUtils::FileUtils() {
    const char* env = getenv(getAssetsVariable().c_str());
    if (env && *env) {
        _assetsRoot = withoutTrailingSlash(env);
        return;
    }
    _assetsRoot = assetsRootNearExecutable();
    if (_assetsRoot.empty()) {
        _assetsRoot = withoutTrailingSlash(LUMORA_SOURCE_ASSETS_ROOT);
        _assetsFromSourceTree = true;
    }
}

void FileUtils::setAssetsRoot(const std::string& dir) {
    _assetsRoot = withoutTrailingSlash(dir);
    _assetsFromSourceTree = false;
}

std::string FileUtils::fullPathForFilename(const std::string& path) const {
    if (path.empty()) return "";
    std::string full = isAbsolutePath(path) ? path : _assetsRoot + "/" + path;
    struct stat st {};
    return stat(full.c_str(), &st) == 0 ? full : "";
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    return !full.empty() && isRegularFile(full);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    noteAssetRead(_assetsRoot, path);
    std::string text;
    readWholeFile(fullPathForFilename(path), text);
    return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path) const {
    noteAssetRead(_assetsRoot, path);
    std::vector<uint8_t> bytes;
    readWholeFile(fullPathForFilename(path), bytes);
    return bytes;
}

std::string FileUtils::getWritablePath() const {
    if (_writablePath.empty()) {
        std::string base;
        const char* xdg = getenv("XDG_DATA_HOME");
        if (xdg && xdg[0] == '/') {
            base = withoutTrailingSlash(xdg) + "/" + getApplicationName();
        } else {
            const char* home = getenv("HOME");
            base = std::string(home && *home ? withoutTrailingSlash(home) : "/tmp") + "/.local/share/" +
                   getApplicationName();
        }
        _writablePath = base + "/";
    }
    if (!isDirectory(_writablePath) && !makeDirectories(_writablePath, 0700))
        ENG_WARN("cannot create the data folder %s: %s", _writablePath.c_str(), strerror(errno));
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        _writablePath.clear();
        return;
    }
    _writablePath = withoutTrailingSlash(dir);
    if (_writablePath != "/") _writablePath += "/";
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const {
    const bool ok = writeFileAtomically(content.data(), content.size(), fullPath);
    if (ok && _changeListener) _changeListener(fullPath);
    return ok;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    const bool ok = writeFileAtomically(data.data(), data.size(), fullPath);
    if (ok && _changeListener) _changeListener(fullPath);
    return ok;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    const bool ok = unlink(fullPath.c_str()) == 0;
    if (ok && _changeListener) _changeListener(fullPath);
    return ok;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
    return makeDirectories(fullPath, 0700);
}

} // namespace eng
