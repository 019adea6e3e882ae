#include "vnd/Localization.h"

#include "vnd/StringUtils.h"

std::map<std::string, std::string> Localization::mapKeyLanguage;

std::string Localization::get(const std::string& key) {
    auto it = mapKeyLanguage.find(key);
    if (it == mapKeyLanguage.end() || it->second.empty()) return key;
    return it->second;
}

void Localization::addStrings(const std::string& text) {
    std::string rest = text;
    vnd::str_replace(rest, "\\n", "\n");
    while (parseString(rest, mapKeyLanguage)) {
    }
}

bool Localization::parseString(std::string& text, std::map<std::string, std::string>& table) {
    // Cuts everything up to and including the next `c`; false when there is none.
    auto dropThrough = [&text](char c) {
        const size_t pos = text.find(c);
        if (pos == std::string::npos) return false;
        text.erase(0, pos + 1);
        return true;
    };
    // Takes the text up to the next `c`, dropping it and `c`; false when there is no `c`.
    auto takeUntil = [&text](char c, std::string& out) {
        const size_t pos = text.find(c);
        if (pos == std::string::npos) return false;
        out = text.substr(0, pos);
        text.erase(0, pos + 1);
        return true;
    };

    std::string key, value;
    if (!dropThrough('"') || !takeUntil('"', key) || !dropThrough('=') || !dropThrough('"') ||
        !takeUntil('"', value))
        return false;
    table.emplace(std::move(key), std::move(value));
    return true;
}

void Localization::clear() {
    mapKeyLanguage.clear();
}
