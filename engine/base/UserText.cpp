#include "engine/base/UserText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace eng {

bool parseWholeNumber(const std::string& text, long long lo, long long hi, long long& out) {
    // strtoll would skip leading space and stop at an embedded NUL; neither is a number here.
    if (text.empty() || std::isspace((unsigned char)text[0]) || text.find('\0') != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseFiniteFloat(const std::string& text, float& out) {
    if (text.empty() || std::isspace((unsigned char)text[0]) || text.find('\0') != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string quoteToken(const std::string& token) {
    size_t n = std::min(token.size(), kQuotedBytes);
    // Do not cut a UTF-8 sequence in two: back off over its continuation bytes.
    if (n < token.size())
        while (n > 0 && ((unsigned char)token[n] & 0xC0) == 0x80)
            --n;
    std::string q = "\"";
    for (size_t i = 0; i < n; ++i)
        q += (unsigned char)token[i] < 0x20 || token[i] == 0x7F ? '?' : token[i];
    return q + (n < token.size() ? "...\"" : "\"");
}

} // namespace eng
