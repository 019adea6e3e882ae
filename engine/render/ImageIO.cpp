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

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace eng::image {

namespace {
// Larger pictures are refused rather than allocated: no asset of the game comes near this (the
// largest is 1080 × 1920), and 16 megapixels are already 64 MB of RGBA.
constexpr int MAX_SIDE = 8192;
constexpr long MAX_PIXELS = 16L << 20;
} // namespace

void Pixels::Free::operator()(uint8_t* p) const {
    stbi_image_free(p);
}

bool isPNG(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

namespace {

bool pngIsWhole(const uint8_t* data, size_t size) {
    size_t at = 8;
    bool imageData = false;
    while (size - at >= 12) {
        const uint32_t length = (uint32_t)data[at] << 24 | (uint32_t)data[at + 1] << 16 |
                                (uint32_t)data[at + 2] << 8 | (uint32_t)data[at + 3];
        if (length > size - at - 12) return false;
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) imageData = true;
        if (std::memcmp(type, "IEND", 4) == 0) return imageData;
        at += 12 + (size_t)length;
    }
    return false;
}

bool sizeIsSensible(int w, int h) {
    return w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE && (long)w * h <= MAX_PIXELS;
}

// What is checked before anything is decoded: data a decoder takes, a sensible size, and for a PNG
// every chunk inside the file. stb_image grows its buffer to what a chunk claims before it reads
// it: a claim past the file's end must not reach it.
bool headerIsSound(const uint8_t* data, size_t size, int& w, int& h, int& n) {
    if (!data || size == 0 || size > (size_t)INT_MAX) return false;
    if (!stbi_info_from_memory(data, (int)size, &w, &h, &n) || !sizeIsSensible(w, h)) return false;
    return !isPNG(data, size) || pngIsWhole(data, size);
}

// Each colour times its alpha, rounded: (c * a + 127) / 255 exactly, by shifts instead of a
// division. Sheets are mostly fully opaque or fully transparent pixels, which cost a test each.
void premultiplyAlpha(uint8_t* px, size_t pixels) {
    for (uint8_t* p = px; p != px + pixels * 4; p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned t = p[c] * a + 128;
            p[c] = (uint8_t)((t + (t >> 8)) >> 8);
        }
    }
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// The bytes of a PNG's image data chunks, one after the other.
class ImageDataStream {
public:
    ImageDataStream(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    // Copies the next n bytes to dst; false when the image data ends first.
    bool read(uint8_t* dst, size_t n) {
        while (n > 0) {
            if (_left == 0 && !nextChunk()) return false;
            const size_t k = std::min(n, _left);
            std::memcpy(dst, _at, k);
            dst += k;
            _at += k;
            _left -= k;
            n -= k;
        }
        return true;
    }

private:
    bool nextChunk() {
        while (_size - _next >= 12) {
            const uint32_t length = bigEndian32(_data + _next);
            if (length > _size - _next - 12) return false;
            const uint8_t* type = _data + _next + 4;
            const uint8_t* body = _data + _next + 8;
            _next += 12 + (size_t)length;
            if (std::memcmp(type, "IEND", 4) == 0) return false;
            if (std::memcmp(type, "IDAT", 4) == 0 && length > 0) {
                _at = body;
                _left = length;
                return true;
            }
        }
        return false;
    }

    const uint8_t* _data;
    size_t _size;
    size_t _next = 8;
    const uint8_t* _at = nullptr;
    size_t _left = 0;
};

// The bytes a zlib stream of stored (uncompressed) deflate blocks holds; fails on any other block.
class StoredBlocks {
public:
    explicit StoredBlocks(ImageDataStream& in) : _in(in) {}
    bool start() {
        uint8_t header[2];
        // Deflate, no preset dictionary, a sound check value.
        return _in.read(header, 2) && (header[0] & 0x0f) == 8 && (header[1] & 0x20) == 0 &&
               (header[0] * 256 + header[1]) % 31 == 0;
    }
    bool read(uint8_t* dst, size_t n) {
        while (n > 0) {
            if (_blockLeft == 0) {
                uint8_t h[5];
                if (_last || !_in.read(h, 5) || ((h[0] >> 1) & 3) != 0) return false;
                const unsigned length = h[1] | h[2] << 8, check = h[3] | h[4] << 8;
                if ((length ^ check) != 0xffff) return false;
                _last = h[0] & 1;
                _blockLeft = length;
                continue;
            }
            const size_t k = std::min(n, _blockLeft);
            if (!_in.read(dst, k)) return false;
            dst += k;
            _blockLeft -= k;
            n -= k;
        }
        return true;
    }

private:
    ImageDataStream& _in;
    size_t _blockLeft = 0;
    bool _last = false;
};

// The game's title pictures are PNGs of 8-bit RGB or RGBA rows without filters in stored deflate
// blocks: decoding one is copying its rows into place, with no inflating and no buffer between.
// False for any other PNG (the caller then hands it to stb_image), and for one that breaks the
// pattern anywhere.
uint8_t* decodeStoredRows(const uint8_t* data, size_t size, int w, int h, int& channels) {
    if (size < 33 || bigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return nullptr;
    const uint8_t depth = data[24], colour = data[25];
    if (depth != 8 || (colour != 2 && colour != 6) || data[26] != 0 || data[27] != 0 || data[28] != 0)
        return nullptr;
    channels = colour == 6 ? 4 : 3;
    ImageDataStream stream(data, size);
    StoredBlocks rows(stream);
    if (!rows.start()) return nullptr;
    auto* out = static_cast<uint8_t*>(STBI_MALLOC((size_t)w * h * 4));
    if (!out) return nullptr;
    const size_t stride = (size_t)w * channels;
    std::vector<uint8_t> rgb(channels == 3 ? stride : 0);
    for (int y = 0; y < h; ++y) {
        uint8_t filter = 0;
        uint8_t* dst = out + (size_t)y * w * 4;
        if (!rows.read(&filter, 1) || filter != 0 || !rows.read(channels == 4 ? dst : rgb.data(), stride)) {
            STBI_FREE(out);
            return nullptr;
        }
        if (channels == 3)
            for (int x = 0; x < w; ++x) {
                dst[x * 4] = rgb[x * 3];
                dst[x * 4 + 1] = rgb[x * 3 + 1];
                dst[x * 4 + 2] = rgb[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
    }
    return out;
}

} // namespace

bool readSize(const uint8_t* data, size_t size, int& width, int& height) {
    width = height = 0;
    int w = 0, h = 0, n = 0;
    if (!headerIsSound(data, size, w, h, n)) return false;
    width = w;
    height = h;
    return true;
}

bool decodePixels(const uint8_t* data, size_t size, bool premultiply, Pixels& out) {
    out = Pixels{};
    int w = 0, h = 0, n = 0;
    if (!headerIsSound(data, size, w, h, n)) return false;
    uint8_t* px = isPNG(data, size) ? decodeStoredRows(data, size, w, h, n) : nullptr;
    if (!px) px = stbi_load_from_memory(data, (int)size, &w, &h, &n, 4);
    if (!px) return false;
    out.data.reset(px);
    out.width = w;
    out.height = h;
    // Pictures without an alpha channel are opaque: nothing to multiply.
    if (premultiply && (n == 2 || n == 4)) premultiplyAlpha(px, (size_t)w * h);
    return true;
}

bool halve(Pixels& pixels, bool acrossWidth, bool acrossHeight) {
    const int w = pixels.width, h = pixels.height;
    const int fx = acrossWidth && w % 2 == 0 ? 2 : 1, fy = acrossHeight && h % 2 == 0 ? 2 : 1;
    if (!pixels.data || (fx == 1 && fy == 1)) return true;
    const int nw = w / fx, nh = h / fy;
    // Freed by Pixels::Free, as stb_image's own buffers are.
    auto* out = static_cast<uint8_t*>(STBI_MALLOC((size_t)nw * nh * 4));
    if (!out) return false;
    const uint8_t* src = pixels.data.get();
    const size_t stride = (size_t)w * 4;
    const unsigned n = (unsigned)(fx * fy), half = n / 2;
    for (int y = 0; y < nh; ++y) {
        const uint8_t* row = src + (size_t)y * fy * stride;
        const uint8_t* below = fy == 2 ? row + stride : nullptr;
        uint8_t* dst = out + (size_t)y * nw * 4;
        for (int x = 0; x < nw; ++x) {
            const size_t at = (size_t)x * fx * 4;
            for (int c = 0; c < 4; ++c) {
                unsigned sum = row[at + c];
                if (fx == 2) sum += row[at + 4 + c];
                if (below) {
                    sum += below[at + c];
                    if (fx == 2) sum += below[at + 4 + c];
                }
                dst[(size_t)x * 4 + c] = (uint8_t)((sum + half) / n);
            }
        }
    }
    pixels.data.reset(out);
    pixels.width = nw;
    pixels.height = nh;
    return true;
}

bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height) {
    width = height = 0;
    Pixels px;
    if (!decodePixels(data, size, false, px)) return false;
    rgba.assign(px.data.get(), px.data.get() + (size_t)px.width * px.height * 4);
    width = px.width;
    height = px.height;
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
