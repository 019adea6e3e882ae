// Fuzzes the font loader with arbitrary font files: the check in front of stb_truetype must refuse
// whatever stb_truetype would read outside of, and a label laid out over a font it accepts (glyphs
// rasterised into the atlas, every pair kerned, lines wrapped) must never crash, hang or leak.
#include "engine/Engine.h"
#include "engine/render/FontAtlas.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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
    return 0;
}
