// The settings store as one small key-value file in the writable directory, for platforms without
// SQLite (the browser, where the folder lives on IndexedDB). Same rules as the SQLite store: writes
// are pending until flush, which replaces the whole file atomically (temporary file, rename), so a
// process killed or a page reloaded at any moment leaves the last completed flush. A file that
// does not read back whole (bad header, damaged record, wrong checksum) is moved aside (to a name of
// its own, never deleted) with one log line and the store starts empty; one that cannot be read or
// written now stays as it is, the values wait in memory and the next flush tries again.
//
// Format: a header line, one record per value (type letter, key and value lengths, then the key
// and the value bytes and a newline), and an end line with the record count and an FNV-1a hash of
// everything before it.
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

const char kHeader[] = "lumora-settings 1\n";
constexpr size_t kMaxLength = 64u << 20; // no value or store is anywhere near this

bool fileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

uint64_t fnv1a(const std::string& bytes, size_t length) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= (uint8_t)bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

struct Value {
    enum class Type : char { Integer = 'i', Real = 'r', Text = 't' };
    Type type = Type::Text;
    long long integer = 0;
    double real = 0;
    std::string text;

    static Value ofInteger(long long v) { return Value{Type::Integer, v, 0, {}}; }
    static Value ofReal(double v) { return Value{Type::Real, 0, v, {}}; }
    static Value ofText(std::string v) { return Value{Type::Text, 0, 0, std::move(v)}; }

    // The stored form of the value: integers in decimal, reals so that they read back exactly.
    std::string encode() const {
        char buf[40];
        if (type == Type::Integer)
            std::snprintf(buf, sizeof buf, "%lld", integer);
        else if (type == Type::Real)
            std::snprintf(buf, sizeof buf, "%.17g", real);
        else
            return text;
        return buf;
    }
    static std::optional<Value> decode(char type, std::string bytes) {
        char* end = nullptr;
        switch ((Type)type) {
        case Type::Integer: {
            long long v = std::strtoll(bytes.c_str(), &end, 10);
            if (bytes.empty() || *end) return std::nullopt;
            return ofInteger(v);
        }
        case Type::Real: {
            double v = std::strtod(bytes.c_str(), &end);
            if (bytes.empty() || *end) return std::nullopt;
            return ofReal(v);
        }
        case Type::Text:
            return ofText(std::move(bytes));
        }
        return std::nullopt;
    }

    // Reading a value as another type converts it as the SQLite store does.
    double asReal() const {
        if (type == Type::Integer) return (double)integer;
        if (type == Type::Real) return real;
        return std::strtod(text.c_str(), nullptr);
    }
    int asInt() const {
        if (type == Type::Integer) return (int)integer;
        const double v = asReal();
        if (!(v == v)) return 0;
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483648.0) return -2147483647 - 1;
        return (int)v;
    }
    std::string asText() const {
        if (type != Type::Real) return encode();
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", real);
        std::string s = buf;
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        return s;
    }
};

using Values = std::map<std::string, Value>;

std::string serialize(const Values& values) {
    std::string out = kHeader;
    for (const auto& [key, value] : values) {
        const std::string bytes = value.encode();
        out += (char)value.type;
        out += std::to_string(key.size()) + " " + std::to_string(bytes.size()) + "\n";
        out += key;
        out += bytes;
        out += '\n';
    }
    char end[64];
    std::snprintf(end, sizeof end, "end %zu %016llx\n", values.size(),
                  (unsigned long long)fnv1a(out, out.size()));
    return out + end;
}

// Reads a whole store; false when it is not one, or not whole.
bool parse(const std::string& in, Values& values) {
    values.clear();
    const size_t header = sizeof kHeader - 1;
    if (in.compare(0, header, kHeader) != 0) return false;
    size_t at = header;
    for (;;) {
        const size_t eol = in.find('\n', at);
        if (eol == std::string::npos) return false;
        const std::string line = in.substr(at, eol - at);
        if (line.compare(0, 4, "end ") == 0) {
            size_t count = 0;
            unsigned long long hash = 0;
            char extra = 0;
            return std::sscanf(line.c_str() + 4, "%zu %16llx%c", &count, &hash, &extra) == 2 &&
                   count == values.size() && hash == fnv1a(in, at) && eol + 1 == in.size();
        }
        size_t keyLength = 0, valueLength = 0;
        char extra = 0;
        if (line.size() < 4 ||
            std::sscanf(line.c_str() + 1, "%zu %zu%c", &keyLength, &valueLength, &extra) != 2 ||
            keyLength > kMaxLength || valueLength > kMaxLength)
            return false;
        const size_t body = eol + 1;
        if (body + keyLength + valueLength + 1 > in.size() || in[body + keyLength + valueLength] != '\n')
            return false;
        std::optional<Value> value = Value::decode(line[0], in.substr(body + keyLength, valueLength));
        if (!value || !values.emplace(in.substr(body, keyLength), std::move(*value)).second) return false;
        at = body + keyLength + valueLength + 1;
    }
}

// Reads the whole file; false (errno set) when it cannot be read, which is not damage.
bool readStore(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !ferror(f);
    const int error = errno;
    fclose(f);
    errno = error;
    return ok;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

struct UserDefault::Impl {
    std::string path;
    Values committed;
    std::map<std::string, std::optional<Value>> pending; // nullopt: deleted
    // `committed` holds values a failed flush could not write: the next flush writes them.
    bool unsaved = false;
    // False when the file was not read (or is damaged and could not be moved aside): nothing of
    // this session is written over values it never saw.
    bool mayWrite = true;
    bool reported = false; // the store's trouble has been logged (once, until a flush succeeds)
    // Values set while an overlay is on: above everything else, never flushed.
    std::map<std::string, std::optional<Value>> overlay;
    bool overlayOn = false;

    std::optional<Value>& slot(const std::string& key) { return overlayOn ? overlay[key] : pending[key]; }

    void open(const std::string& file) {
        path = file;
        if (!fileExists(file)) return;
        std::string bytes;
        if (!readStore(file, bytes)) {
            // Not damage (no permission, an I/O error): the file stays as it is.
            mayWrite = false;
            reported = true;
            ENG_WARN("settings store %s in the folder %s cannot be read (%s); it is left as it is and this "
                     "session's settings are kept in memory only",
                     file.c_str(), folderOf(file).c_str(), strerror(errno));
            return;
        }
        if (parse(bytes, committed)) return;
        committed.clear();
        const std::string stamp = file + ".corrupt-" + std::to_string((long long)time(nullptr));
        std::string target = stamp;
        for (int n = 1; fileExists(target); ++n)
            target = stamp + "-" + std::to_string(n);
        reported = true;
        if (rename(file.c_str(), target.c_str()) != 0) {
            // Kept where it is, never deleted.
            mayWrite = false;
            ENG_WARN(
                "settings store %s could not be read and cannot be moved aside (%s); it is left as it is "
                "and this session's settings are kept in memory only",
                file.c_str(), strerror(errno));
            return;
        }
        ENG_WARN("settings store %s could not be read; moved aside to %s and starting empty", file.c_str(),
                 target.c_str());
    }

    const Value* find(const std::string& key) const {
        if (overlayOn) {
            auto o = overlay.find(key);
            if (o != overlay.end()) return o->second ? &*o->second : nullptr;
        }
        auto p = pending.find(key);
        if (p != pending.end()) return p->second ? &*p->second : nullptr;
        auto c = committed.find(key);
        return c != committed.end() ? &c->second : nullptr;
    }
};

const char* const UserDefault::kDefaultFileName = "settings.store";

UserDefault::UserDefault() : _impl(new Impl) {
    _impl->open(getStorePath());
}

UserDefault::~UserDefault() {
    delete _impl;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = _impl->find(key);
    if (!v) return defaultValue;
    if (v->type != Value::Type::Text) return v->asReal() != 0.0;
    return v->text == "true" || (v->text != "false" && std::atof(v->text.c_str()) != 0.0);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = _impl->find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return (float)getDoubleForKey(key, defaultValue);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* v = _impl->find(key);
    return v ? v->asReal() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = _impl->find(key);
    return v ? v->asText() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    _impl->slot(key) = Value::ofInteger(value ? 1 : 0);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    _impl->slot(key) = Value::ofInteger(value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    _impl->slot(key) = Value::ofReal(value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    _impl->slot(key) = Value::ofText(value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    _impl->slot(key) = std::nullopt;
}

void UserDefault::flush() {
    if (_impl->pending.empty() && !_impl->unsaved) return;
    Values next = _impl->committed;
    for (auto& [key, value] : _impl->pending) {
        if (value)
            next[key] = std::move(*value);
        else
            next.erase(key);
    }
    _impl->pending.clear();
    _impl->committed = std::move(next);
    _impl->unsaved = true;
    if (!_impl->mayWrite) return;
    // A store that cannot be written (no folder, full storage) keeps the session's values in
    // memory, so the game still runs, and the next flush writes them all.
    if (!FileUtils::getInstance()->writeStringToFile(serialize(_impl->committed), _impl->path)) {
        if (!_impl->reported)
            ENG_WARN(
                "cannot save settings to %s in the folder %s; playing on with the settings in memory and "
                "trying again at the next save",
                _impl->path.c_str(), folderOf(_impl->path).c_str());
        _impl->reported = true;
        return;
    }
    _impl->unsaved = false;
    if (_impl->reported) ENG_LOG("settings saved to %s again", _impl->path.c_str());
    _impl->reported = false;
}

void UserDefault::beginOverlay() {
    _impl->overlayOn = true;
}

void UserDefault::endOverlay() {
    _impl->overlay.clear();
    _impl->overlayOn = false;
}

bool UserDefault::hasOverlay() const {
    return _impl->overlayOn;
}

} // namespace eng
