// Fuzzes the font loader with arbitrary font files: the check in front of stb_truetype must refuse
// whatever stb_truetype would read outside of, and a label laid out over a font it accepts (glyphs
// rasterised into the atlas, every pair kerned, lines wrapped) must never crash, hang or leak.
// A damaged character map can send any character to any glyph, so glyphs spread over the whole
// font are also outlined and rasterised directly, whatever the text maps to.
#include "engine/Engine.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/FontFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The font reaches the loader as a file, the way the game's fonts do.
const std::string& fontPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/lumora-font-fuzz-" + std::to_string(getpid()) + ".ttf";
    }();
    return path;
}

// Kerning pairs, wrapped words, accents, a character beyond the basic plane and one no font has.
const char* kText = "AVATAR Wave To. Ty, fi 0123456789\nVAST yoyo \xC3\xA9\xC3\xBC\xE2\x82\xAC "
                    "\xF0\x9F\x98\x80 \xEF\xBF\xBF";

// Outlines and rasterises up to 48 glyphs spread evenly over the font.
void drawSpreadGlyphs(const uint8_t* data, size_t size) {
    eng::FontFile file;
    std::string why;
    if (!file.open(data, size, why)) return;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data, file.fontStart())) return;
    const int step = file.numGlyphs() / 48 + 1;
    // The calls and limits of the glyph atlas: a box too large for the atlas is never drawn.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 16);
    std::vector<unsigned char> pixels;
    for (int g = 0; g < file.numGlyphs(); g += step) {
        stbtt_vertex* vertices = nullptr;
        stbtt_GetGlyphShape(&info, g, &vertices);
        stbtt_FreeShape(&info, vertices);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0 || w > 510 || h > 4096) continue;
        pixels.assign((size_t)w * h, 0);
        stbtt_MakeGlyphBitmap(&info, pixels.data(), w, h, w, scale, scale, g);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    std::atexit([] { unlink(fontPath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fontPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    eng::FontAtlas::purgeFont(path);

    bool fallback = true;
    eng::FontAtlas* atlas = eng::FontAtlas::get(path, 24, 1, &fallback);
    if (atlas && !fallback) {
        for (float points : {24.f, 7.f}) {
            eng::Label* label = eng::Label::createWithTTF(kText, path, points, eng::Size(150, 0));
            const eng::Size s = label->getContentSize();
            if (!std::isfinite(s.width) || !std::isfinite(s.height) || label->isUsingFallbackFont())
                std::abort();
        }
    }
    eng::AutoreleasePool::getInstance()->clear();
    eng::FontAtlas::purgeFont(path);
    drawSpreadGlyphs(data, size);
    return 0;
}
