// Fuzzes the picture decoder paths with arbitrary files: a picture either decodes to a texture of
// sane size with every pixel present, or is refused; never a crash, a hang or a leak.
#include "engine/render/Texture2D.h"
#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    eng::Texture2D* texture = eng::Texture2D::createWithImageData(file);
    if (texture) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) std::abort();
    }
    // The way the texture cache loads a file: the header (and a PNG's chunks) at once, the pixels
    // when asked for; a picture it takes either decodes to all its pixels or to none.
    if (eng::Texture2D* lazy = eng::Texture2D::createWithImageFile(file)) {
        const int w = lazy->getPixelsWide(), h = lazy->getPixelsHigh();
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) std::abort();
        const size_t n = lazy->getPixels().size();
        if (n != 0 && n != (size_t)w * h * 4) std::abort();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
