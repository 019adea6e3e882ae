#include "vnd/StringUtils.h"

namespace vnd {

namespace {
// Locale-independent isgraph: bytes above 0x7E count as invisible whatever the C locale says.
bool isVisible(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x21 && u <= 0x7E;
}
} // namespace

std::string& ltrim(std::string& s) {
    size_t i = 0;
    while (i < s.size() && !isVisible(s[i]))
        ++i;
    s.erase(0, i);
    return s;
}

std::string& rtrim(std::string& s) {
    size_t n = s.size();
    while (n > 0 && !isVisible(s[n - 1]))
        --n;
    s.erase(n);
    return s;
}

std::string& trim(std::string& s) {
    return ltrim(rtrim(s));
}

std::string& str_replace(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match everywhere forever.
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

} // namespace vnd
