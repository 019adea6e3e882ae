#include "engine/render/ImageIO.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <climits>
#include <cstring>

namespace eng::image {

namespace {
// Larger pictures are refused rather than allocated: no asset of the game comes near this (the
// largest is 1080 × 1920), and 16 megapixels are already 64 MB of RGBA.
constexpr int MAX_SIDE = 8192;
constexpr long MAX_PIXELS = 16L << 20;
} // namespace

bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    width = height = 0;
    if (!data || size == 0 || size > (size_t)INT_MAX) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, (int)size, &w, &h, &n)) return false;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE || (long)w * h > MAX_PIXELS) return false;
    unsigned char* px = stbi_load_from_memory(data, (int)size, &w, &h, &n, 4);
    if (!px) return false;
    rgba.assign(px, px + (size_t)w * h * 4);
    stbi_image_free(px);
    width = w;
    height = h;
    return true;
}

bool encodePNG(const uint8_t* pixels, int width, int height, int components, std::vector<uint8_t>& out) {
    out.clear();
    if (!pixels || width <= 0 || height <= 0 || (components != 3 && components != 4)) return false;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* b = static_cast<const uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    int ok = stbi_write_png_to_func(sink, &out, width, height, components, pixels, width * components);
    return ok != 0 && !out.empty();
}

} // namespace eng::image
