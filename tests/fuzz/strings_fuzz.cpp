// Arbitrary text through the trim and replace helpers and the strings-table reader.
#include "vnd/Localization.h"
#include "vnd/StringUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string s = text;
    vnd::trim(s);
    if (!s.empty()) {
        const auto front = static_cast<unsigned char>(s.front());
        const auto back = static_cast<unsigned char>(s.back());
        if (front < 0x21 || front > 0x7E || back < 0x21 || back > 0x7E) std::abort();
    }

    // Pattern and replacement taken from the input itself, replacement longer than the pattern.
    const size_t cut = size / 3;
    const std::string from = text.substr(0, cut % 4);
    std::string replaced = text.substr(cut);
    vnd::str_replace(replaced, from, from + from);
    if (!from.empty() && replaced.size() < text.size() - cut) std::abort();

    std::string rest = text;
    std::map<std::string, std::string> table;
    size_t entries = 0;
    while (Localization::parseString(rest, table)) {
        if (++entries > size) std::abort(); // every entry consumes at least four quotes and an "="
    }

    Localization::clear();
    Localization::addStrings(text);
    for (const auto& [key, value] : Localization::mapKeyLanguage)
        (void)Localization::get(key);
    Localization::clear();
    return 0;
}
