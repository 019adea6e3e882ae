/*
 * Splits ini-style text into lines and files each key under the section header last seen, then
 * finds sections and values by exact name. A missing key reads as an empty string, which the
 * number getters turn into zero.
 */
#include "vnd/IniReader.h"

#include "vnd/StringUtils.h"

#include <cstdlib>

namespace vnd {

std::string IniReader::Section::getValue(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

int IniReader::Section::getValueAsInt(const std::string& key) const {
    return std::atoi(getValue(key).c_str());
}

double IniReader::Section::getValueAsDouble(const std::string& key) const {
    return std::strtod(getValue(key).c_str(), nullptr);
}

float IniReader::Section::getValueAsFloat(const std::string& key) const {
    return static_cast<float>(getValueAsDouble(key));
}

void IniReader::loadFromString(const std::string& text) {
    // Every load starts outside any section, even when earlier loads created some.
    Section* current = nullptr;
    size_t start = 0;
    // After the last line start is size() + 1, which ends the loop. Text ending in a line break
    // just yields one more empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;

        // The cut comes before any other parsing, so a value cannot contain a semicolon: "a = b;c"
        // stores "b".
        const size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        if (line.empty()) continue;

        if (line[0] == '[') {
            const size_t close = line.find(']', 1);
            if (close != std::string::npos) {
                std::string name = line.substr(1, close - 1);
                // A repeated header appends a second section of the same name, while getSection
                // keeps returning the first.
                sections.emplace_back(trim(name));
                current = &sections.back();
                continue;
            }
        }

        const size_t eq = line.find('=');
        if (eq == std::string::npos || current == nullptr) continue;
        // Only the first equals sign splits, so "a = b=c" stores "b=c" under "a".
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        trim(key);
        trim(value);
        // Done after trimming, because trim would strip a real line break from the end of the
        // value.
        str_replace(value, "\\n", "\n");
        // Within one section a repeated key takes the last value.
        current->values[key] = value;
    }
}

IniReader::Section* IniReader::getSection(const std::string& name) {
    for (auto& section : sections)
        if (section.name == name) return &section;
    return nullptr;
}

const IniReader::Section* IniReader::getSection(const std::string& name) const {
    return const_cast<IniReader*>(this)->getSection(name);
}

} // namespace vnd
