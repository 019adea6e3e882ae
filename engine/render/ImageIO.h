#pragma once
// Internal picture coding: decoding any stb_image format to RGBA8 and encoding PNG.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng::image {

// Decoded RGBA8 pixels, rows from the top, in the decoder's own buffer (no copy is made).
struct Pixels {
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> data;
    int width = 0, height = 0;
};

// The size a picture's header gives, without decoding it; false for data no decoder would take,
// a picture too large (as below), or a PNG that is not whole (a chunk runs past the end, or no
// image data before IEND: a file cut short is refused here, before anything is decoded).
bool readSize(const uint8_t* data, size_t size, int& width, int& height);
// Whether the data is a PNG (by its signature).
bool isPNG(const uint8_t* data, size_t size);
// Decodes into `out`; colour multiplied by alpha when `premultiply`. False as decode() below. A PNG
// of 8-bit RGB or RGBA rows without filters in stored deflate blocks is copied into place; any
// other picture goes to stb_image.
bool decodePixels(const uint8_t* data, size_t size, bool premultiply, Pixels& out);
// Halves a picture across its width, its height or both, each new pixel the rounded mean of the
// two (or four) it replaces: what linear filtering takes from the whole picture when it is drawn
// at exactly half its size. A side of odd length is left whole. False when out of memory.
bool halve(Pixels& pixels, bool acrossWidth, bool acrossHeight);

// RGBA8, rows from the top; false for undecodable data or a picture too large to be sensible
// (more than 8192 pixels a side or 16 megapixels).
bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);
// PNG of RGBA8 (components 4) or RGB8 (components 3) pixels, rows from the top.
bool encodePNG(const uint8_t* pixels, int width, int height, int components, std::vector<uint8_t>& out);

} // namespace eng::image
