#include "vnd/ThemeColor.h"

#include "vnd/Theme.h"

#include <cstdint>

namespace {
uint8_t toByte(float component) {
    // Truncation, keeping the low 8 bits; a theme colour is always within 0 … 1, so the clamp
    // only keeps a hand-built out-of-range colour from being undefined behaviour.
    float scaled = component * 255.f;
    if (!(scaled >= 0.f)) scaled = 0.f;
    if (scaled > 4294967040.f) // largest float below 2^32
        scaled = 4294967040.f;
    return static_cast<uint8_t>(static_cast<uint32_t>(scaled) & 0xFFu);
}
} // namespace

eng::Color3B ThemeColor(const std::string& key) {
    const vnd::Theme::Color c = vnd::Theme::getSharedTheme()->getColorForKey(key);
    return eng::Color3B(toByte(c.r), toByte(c.g), toByte(c.b));
}
