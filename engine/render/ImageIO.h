#pragma once
// Internal picture coding: decoding any stb_image format to RGBA8 and encoding PNG.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::image {

// RGBA8, rows from the top; false for undecodable data or a picture too large to be sensible
// (more than 8192 pixels a side or 16 megapixels).
bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);
// PNG of RGBA8 (components 4) or RGB8 (components 3) pixels, rows from the top.
bool encodePNG(const uint8_t* pixels, int width, int height, int components, std::vector<uint8_t>& out);

} // namespace eng::image
