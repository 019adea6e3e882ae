#pragma once
// Internal to the glyph atlas: a TrueType font file checked before stb_truetype reads it.
// stb_truetype trusts every offset and count inside a font, so a cut or damaged file makes it read
// outside the bytes. `open` walks everything the glyph loader reads (table directory, head, hhea,
// hmtx, maxp, the character map it picks, loca and every glyph outline) and refuses what would
// leave the file; the pair kerning, whose tables are too intricate to check up front, is read here
// with a bound on every access instead.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

class FontFile {
public:
    // True when stb_truetype can use the font at `data` (not copied: it must outlive this object);
    // else false and `why` says what is wrong in a few words.
    bool open(const uint8_t* data, size_t size, std::string& why);
    // Offset of the font inside the file (non-zero in a collection), for stbtt_InitFont.
    int fontStart() const { return (int)_start; }
    int numGlyphs() const { return _numGlyphs; }
    // Horizontal kerning of a glyph pair in font units: GPOS pair adjustment when the font has a
    // GPOS table, else the kern table (as stb_truetype chooses); 0 when absent or malformed.
    int kerning(int glyph1, int glyph2) const;

    struct Span {
        const uint8_t* p = nullptr;
        size_t n = 0;
    };

private:
    int gposKerning(int glyph1, int glyph2) const;
    int kernKerning(int glyph1, int glyph2) const;
    Span _file;
    size_t _start = 0;
    int _numGlyphs = 0;
    Span _gpos, _kern;
};

} // namespace eng
