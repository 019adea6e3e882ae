#pragma once
// Internal to the drawing code: whether a GL context is attached, and which one. GL objects made
// for an earlier context are stale and are made again on their next use.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::gl {

// True while a renderer exists, i.e. a GL context is current on this thread.
bool isReady();
// Changes every time a renderer attaches to a (possibly new) context.
unsigned generation();
void attach();
void detach();

// Multiplies colour by alpha in place (RGBA8).
inline void premultiplyRGBA(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        rgba[i] = (uint8_t)((rgba[i] * a + 127) / 255);
        rgba[i + 1] = (uint8_t)((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = (uint8_t)((rgba[i + 2] * a + 127) / 255);
    }
}

} // namespace eng::gl
