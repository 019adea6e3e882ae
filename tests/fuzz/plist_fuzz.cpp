// Fuzzes the sprite-sheet reader with arbitrary plist text: it must never crash, hang or leak,
// and whatever it accepts must be frames with finite, non-negative sizes.
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::SpriteFrameCache::FrameInfo> frames;
    std::string texture;
    if (!eng::SpriteFrameCache::parsePlist(text, frames, texture)) return 0;
    for (const auto& f : frames) {
        // A frame that made it through must be usable as a rectangle of a texture.
        if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.w) || !std::isfinite(f.h) ||
            f.w < 0 || f.h < 0)
            std::abort();
    }
    return 0;
}
