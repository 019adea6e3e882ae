// Feeds arbitrary text to the ini reader, the configuration and the theme, then reads back
// everything that was parsed.
#include "vnd/Config.h"
#include "vnd/IniReader.h"
#include "vnd/Theme.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Runs one input through three parsers in turn and aborts when a result contradicts itself. The
// ini reader's look-ups must agree with its own section list, and that list then supplies the
// theme name and colour keys. The configuration look-up is only exercised, its result dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    vnd::IniReader reader;
    reader.loadFromString(text);
    reader.loadFromString(text);
    for (const auto& section : reader.sections) {
        if (reader.getSection(section.name) == nullptr) std::abort();
        for (const auto& [key, value] : section.values) {
            if (section.getValue(key) != value) std::abort();
            (void)section.getValueAsInt(key);
            (void)section.getValueAsFloat(key);
        }
    }

    vnd::Config config;
    config.parseString(text);
    (void)config.getValueForKey("googleID");

    vnd::Theme theme;
    theme.loadFromIni(text);
    theme.setActiveTheme(reader.sections.empty() ? "default" : reader.sections.front().name);
    if (!reader.sections.empty()) {
        for (const auto& [key, value] : reader.sections.front().values) {
            const vnd::Theme::Color c = theme.getColorForKey(key);
            // Negating the whole range test also catches NaN, since each comparison with NaN is
            // false; alpha must be exactly 1.
            if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a == 1))
                std::abort();
        }
    }
    return 0;
}
