#pragma once
// Reader for ini-style text: "[name]" section headers and "key = value" lines, ";" starts a
// comment anywhere on a line. Sections keep their file order; later loads append.
#include <deque>
#include <string>
#include <unordered_map>

namespace vnd {

class IniReader {
public:
    class Section {
    public:
        explicit Section(std::string sectionName) : name(std::move(sectionName)) {}

        // Empty when the key is absent.
        std::string getValue(const std::string& key) const;
        // atoi of the value: leading digits, 0 when absent or not a number.
        int getValueAsInt(const std::string& key) const;
        // strtod of the value: 0.0 when absent or not a number.
        double getValueAsDouble(const std::string& key) const;
        float getValueAsFloat(const std::string& key) const;

        std::string name;
        std::unordered_map<std::string, std::string> values;
    };

    // Parses the whole text and appends its sections; nothing is ever removed.
    void loadFromString(const std::string& text);
    // The first section of exactly this name, or null.
    Section* getSection(const std::string& name);
    const Section* getSection(const std::string& name) const;

    // A deque so that pointers handed out by getSection stay valid across later loads.
    std::deque<Section> sections;
};

} // namespace vnd
