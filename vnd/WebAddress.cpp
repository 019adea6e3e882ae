/*
 * Checks web addresses by their bytes and scheme without fully parsing them, and prepares outside
 * text for log lines.
 */
#include "vnd/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace vnd {

namespace {
// Only `s` is lowered, so `prefix` must already be lower case. The cast matters because
// std::tolower is undefined for negative char values.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}
} // namespace

bool isOpenableWebAddress(const std::string& url) {
    if (url.size() > 2048) return false;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    size_t hostStart;
    if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    // A host must follow: "https://" alone or "https:///path" names no server.
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

std::string printableForLog(const std::string& text, size_t maxLength) {
    std::string out;
    out.reserve(std::min(text.size(), maxLength) + 3);
    for (const char c : text) {
        // Tested before appending, so dots appear only when text is left over: with a limit of 4,
        // "abcd" stays whole and "abcde" becomes "abcd...".
        if (out.size() >= maxLength) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return out;
}

} // namespace vnd
