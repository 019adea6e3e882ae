#pragma once
// Internal to labels: a TrueType font at one pixel size with its glyph atlas. Glyphs are
// rasterised on demand into one growing picture, so every label of a font and size shares one
// texture and batches with the others. Metrics need no GL; the texture is made on first draw.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

struct Glyph {
    float advance = 0;                    // points
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // ink box from the pen on the baseline, points, y up
    int ax = 0, ay = 0, aw = 0, ah = 0;   // place in the atlas, pixels (aw == 0: no ink)
};

class FontAtlas {
public:
    // The shared atlas of a font file (an asset or absolute path) at a size in points, rasterised
    // at `contentScale` pixels per point. When the file cannot be used the system sans font is
    // taken and *fallback is set; nullptr only when no font at all can be loaded.
    static FontAtlas* get(const std::string& fontPath, float sizePoints, float contentScale, bool* fallback);
    // The file of an installed font family (fontconfig), or "" when there is none.
    static std::string systemFontFile(const std::string& family);
    static void purgeAll();
    // Rasterises, for about `budgetMs` of this frame, the characters labels can show at an atlas's
    // size (all printable ASCII for text sizes, digits and signs for the big ones) that an atlas
    // made so far has not drawn yet, so that a later label rarely finds a new glyph (nor its atlas
    // a new upload); the renderer calls it after each frame. False once every atlas is complete.
    static bool prepareSome(double budgetMs);
    // Forgets one font file and its atlases (a later get reads the file again).
    static void purgeFont(const std::string& fontPath);

    ~FontAtlas();
    const Glyph& glyph(uint32_t codepoint);
    float kerning(uint32_t left, uint32_t right) const;
    float ascent() const { return _ascent; }
    float descent() const { return _descent; } // negative: below the baseline
    float lineHeight() const { return _lineHeight; }
    int atlasWidth() const { return _width; }
    int atlasHeight() const { return _height; }
    // The atlas texture, refreshed with any glyph added since the last call.
    Texture2D* texture();

    struct FontData;

private:
    FontAtlas() = default;
    bool place(int w, int h, int& x, int& y);
    std::shared_ptr<FontData> _font;
    float _pixelScale = 1; // stbtt units to pixels
    float _contentScale = 1;
    float _ascent = 0, _descent = 0, _lineHeight = 0;
    std::map<uint32_t, Glyph> _glyphs;
    std::vector<uint8_t> _coverage; // one byte per pixel, rows from the top
    int _width = 0, _height = 0;
    int _penX = 1, _penY = 1, _rowHeight = 0;
    bool _dirty = true;
    int _dirtyTop = 0, _dirtyBottom = 0; // rows changed since the texture was last refreshed
    int _textureHeight = 0;              // the height the texture has in GL
    size_t _prepared = 0;                // characters of the prepared set looked at so far
    unsigned _textureGeneration = 0;
    Texture2D* _texture = nullptr; // retained
};

} // namespace eng
