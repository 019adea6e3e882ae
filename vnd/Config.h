#pragma once
// The application's configuration: title, version and the free key/value pairs of the "general"
// section of the configuration text shipped with the game.
#include "vnd/IniReader.h"

#include <string>
#include <unordered_map>

namespace vnd {

class Config {
public:
    static Config* getInstance();

    // Loads the text and applies its "general" section. Keys already known keep their value;
    // without a "general" section nothing changes.
    void parseString(const std::string& text);

    std::string getAppTitle() const { return appTitle; }
    std::string getVersionString() const { return version; }
    // Empty when the key is absent.
    std::string getValueForKey(const std::string& key) const;

    std::string appTitle = "Vendel";
    std::string version = "1.0e";
    std::unordered_map<std::string, std::string> values;
    IniReader reader;

    // The game uses the shared instance; a separate one is for reading other texts and tests.
    Config() = default;

private:
    static Config* _instance;
};

} // namespace vnd
