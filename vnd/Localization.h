#pragma once
// Key-to-text table that every interface text passes through. With no strings loaded, a key is
// its own text.
#include <map>
#include <string>

class Localization {
public:
    // The stored text when present and not empty, else the key itself.
    static std::string get(const std::string& key);
    // Merges a strings text of entries "key" = "value" (anything outside the quotes between
    // entries is skipped); a key already present keeps its earlier text.
    static void addStrings(const std::string& text);
    // Takes one entry from the front of `text` (shortening it) into `table`; false when no
    // complete entry remains.
    static bool parseString(std::string& text, std::map<std::string, std::string>& table);
    static void clear();

    static std::map<std::string, std::string> mapKeyLanguage;
};
