#pragma once
// The colour theme: named sections of "key = colour" lines; lookups read the active section.
#include "vnd/IniReader.h"

#include <string>

namespace vnd {

class Theme {
public:
    // A colour with float components in 0 … 1.
    struct Color {
        float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

        Color() = default;
        Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
        // "#rgb", "rgb", "#rrggbb" or "rrggbb" in hexadecimal digits of either case; alpha is 1.
        // Any other text is not a colour and reads as white.
        explicit Color(const std::string& text);

        bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    };

    static Theme* getSharedTheme();

    void loadFromIni(const std::string& text) { reader.loadFromString(text); }
    void setActiveTheme(const std::string& name) { activeTheme = name; }
    const std::string& getActiveTheme() const { return activeTheme; }
    // White when the active section or the key is missing or the value is empty.
    Color getColorForKey(const std::string& key) const;

    std::string activeTheme;
    IniReader reader;

    // The game uses the shared instance; a separate one is for reading other texts and tests.
    Theme() = default;

private:
    static Theme* _sharedInstance;
};

} // namespace vnd
