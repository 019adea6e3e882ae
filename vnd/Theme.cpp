/*
 * Turns theme text into colours: a key is looked up in the active section, and its value is parsed
 * as hexadecimal digits into floats. Each failed step falls back to white, so callers get no
 * error.
 */
#include "vnd/Theme.h"
#include "engine/base/Singletons.h"

namespace vnd {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

Theme::Color::Color(const std::string& text) {
    std::string hex = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
    // Doubles each digit of the short form, so "f80" becomes "ff8800".
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6) return; // not a colour: stays white
    int component[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return;
        // "80" gives 8 * 16 + 0 = 128, stored below as about 0.502. The members are set only after
        // all six digits pass, so one bad digit can't leave a half-parsed colour.
        component[i] = hi * 16 + lo;
    }
    r = static_cast<float>(component[0] / 255.0);
    g = static_cast<float>(component[1] / 255.0);
    b = static_cast<float>(component[2] / 255.0);
    a = 1.f;
}

Theme* Theme::_sharedInstance = nullptr;

Theme* Theme::getSharedTheme() {
    return eng::Singletons::get(_sharedInstance);
}

Theme::Color Theme::getColorForKey(const std::string& key) const {
    const IniReader::Section* section = reader.getSection(activeTheme);
    if (section == nullptr) return Color();
    const std::string value = section->getValue(key);
    if (value.empty()) return Color();
    return Color(value);
}

} // namespace vnd
