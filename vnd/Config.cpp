/*
 * Parses configuration text with the reader and copies its "general" section into a flat table
 * that answers key lookups.
 */
#include "vnd/Config.h"
#include "engine/base/Singletons.h"

namespace vnd {

Config* Config::_instance = nullptr;

Config* Config::getInstance() {
    return eng::Singletons::get(_instance);
}

void Config::parseString(const std::string& text) {
    reader.loadFromString(text);
    const IniReader::Section* general = reader.getSection("general");
    // Leaving here keeps the title and version as they were, at first the defaults set in the
    // class.
    if (general == nullptr) return;
    for (const auto& [key, value] : general->values)
        values.emplace(key, value);
    appTitle = general->getValue("appTitle");
    version = general->getValue("version");
}

std::string Config::getValueForKey(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

} // namespace vnd
