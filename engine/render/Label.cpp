/*
 * Turns a string into glyph quads in node space once, then draws those stored quads each frame.
 * Setters that affect the layout store their value and run updateContent, which gets the atlas,
 * decodes the text, breaks it into lines and places the quads in a box that becomes the content
 * size. Colour, opacity and blending are read in draw, so changing them needs no new layout. Line
 * breaking and alignment share lineWidth, and placeGlyphs has to advance by the same sums or the
 * text would drift from its measured width.
 */
#include "engine/render/Label.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <cmath>

namespace eng {

// What updateContent leaves for draw. The atlas rectangles stay in pixels and are divided by the
// atlas size only when drawn; scratch keeps its allocation between draws.
struct Label::Layout {
    struct GlyphQuad {
        float x0, y0, x1, y1; // node space, points
        int ax, ay, aw, ah;   // atlas pixels
    };
    FontAtlas* atlas = nullptr;
    std::vector<GlyphQuad> quads;
    std::vector<V2F_C4B_T2F_Quad> scratch;
    int lines = 0;
};

namespace {

// UTF-8 to code points; malformed bytes become U+FFFD instead of being dropped silently.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        // The lead byte's top bits give the sequence length: 0xE2 >> 4 is 14, so three bytes. 0
        // marks a stray continuation byte or an invalid lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Checking the length against the end first keeps the loop below inside the string. Only
        // one byte is skipped, so the rest is examined afresh: a final E2 82 gives two U+FFFD.
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits and each continuation byte adds six more: E2 82 AC goes
        // 0x2, 0x82, 0x20AC.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Surrogates and values above U+10FFFF are not characters, even when their bytes are well
        // formed.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Falls back to 1 without a view or with a scale that is not positive, so the atlas is never
// requested at a zero or negative scale.
float contentScale() {
    GLView* view = Director::getInstance()->getOpenGLView();
    float s = view ? view->getContentScale() : 1.f;
    return s > 0 ? s : 1.f;
}

} // namespace

Label::Label() : _layout(new Layout()) {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Label::~Label() {
    delete _layout;
}

Label* Label::create() {
    return createInitializedWith<Label>([](Label& l) {
        return l.initWithFont(TTFConfig(), "", "", Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP, 0);
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createInitializedWith<Label>([&](Label& l) {
        return l.initWithFont(TTFConfig(fontFilePath, fontSize), "", text, dimensions, hAlignment, vAlignment,
                              0);
    });
}

// The box stays zero here, because a box width would take precedence over maxLineWidth when
// wrapping. A negative width becomes 0, meaning no wrapping.
Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    return createInitializedWith<Label>([&](Label& l) {
        return l.initWithFont(config, "", text, Size::ZERO, hAlignment, TextVAlignment::TOP,
                              (float)std::max(0, maxLineWidth));
    });
}

// An empty family name becomes "sans", since loadFont reads an empty name as a request for the
// font file.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    return createInitializedWith<Label>([&](Label& l) {
        return l.initWithFont(TTFConfig("", fontSize), fontName.empty() ? std::string("sans") : fontName,
                              text, dimensions, hAlignment, vAlignment, 0);
    });
}

// Every field is stored before the single updateContent call, so creation lays the text out once.
bool Label::initWithFont(const TTFConfig& config, const std::string& systemFontName, const std::string& text,
                         const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment,
                         float maxLineWidth) {
    if (!init()) return false;
    _config = config;
    _systemFontName = systemFontName;
    _text = text;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _maxLineWidth = maxLineWidth;
    updateContent();
    return true;
}

// The family name is cleared because loadFont prefers it to the file. False means a fallback font
// is in use; the new config is kept all the same.
bool Label::setTTFConfig(const TTFConfig& config) {
    _config = config;
    _systemFontName.clear();
    updateContent();
    return !_fallback;
}

void Label::setSystemFontName(const std::string& name) {
    _systemFontName = name.empty() ? std::string("sans") : name;
    _config.fontFilePath.clear();
    updateContent();
}

void Label::setSystemFontSize(float size) {
    _config.fontSize = size;
    updateContent();
}

void Label::setString(const std::string& text) {
    // _dirty holds only until the first layout; after that, setting the same text costs one
    // comparison.
    if (text == _text && !_dirty) return;
    _text = text;
    updateContent();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlignment = h;
    _vAlignment = v;
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    _maxLineWidth = width > 0 ? width : 0;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    updateContent();
}

void Label::setLineHeight(float height) {
    _lineHeight = height > 0 ? height : 0;
    updateContent();
}

// A height set by the caller wins; otherwise the font's own, or 0 while no atlas is loaded.
float Label::getLineHeight() const {
    if (_lineHeight > 0) return _lineHeight;
    return _layout->atlas ? _layout->atlas->lineHeight() : 0.f;
}

void Label::setAdditionalKerning(float space) {
    _kerning = space;
    updateContent();
}

int Label::getStringNumLines() const {
    return _layout->lines;
}

// The old quads go first, so if no atlas can be had the label draws nothing and takes the size of
// its fixed box.
void Label::updateContent() {
    _dirty = false;
    _layout->quads.clear();
    _layout->lines = 0;
    FontAtlas* atlas = loadFont();
    if (!atlas) {
        setContentSize(_dimensions);
        return;
    }
    const std::vector<uint32_t> text = decodeUtf8(_text);
    const Lines lines = breakLines(atlas, text);
    // breakLines returns one empty line for empty text. The count reports 0, but placeGlyphs still
    // gets that line and sizes the box by it.
    _layout->lines = text.empty() ? 0 : (int)lines.size();
    setContentSize(placeGlyphs(atlas, lines));
}

FontAtlas* Label::loadFont() {
    // A system family by name, else the TrueType file; the fallback keeps text visible.
    const std::string path =
        _systemFontName.empty() ? _config.fontFilePath : FontAtlas::systemFontFile(_systemFontName);
    bool fallback = false;
    _layout->atlas = FontAtlas::get(path, _config.fontSize, contentScale(), &fallback);
    _fallback = fallback;
    return _layout->atlas;
}

// Trailing spaces are left out, so right-aligned and centred lines are placed by their visible
// end. Kerning goes between neighbours only: three glyphs have two gaps.
float Label::lineWidth(FontAtlas* atlas, const std::vector<uint32_t>& line) const {
    size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ')
        --end;
    float w = 0;
    for (size_t i = 0; i < end; ++i) {
        w += atlas->glyph(line[i]).advance;
        if (i + 1 < end) w += atlas->kerning(line[i], line[i + 1]) + _kerning;
    }
    return w;
}

Label::Lines Label::breakLines(FontAtlas* atlas, const std::vector<uint32_t>& text) const {
    // "\n" always breaks; a line wider than the wrapping width breaks at its last space.
    const float wrapWidth = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    // Starting with one line keeps lines.back() valid and the result non-empty, which placeGlyphs
    // needs when it computes lines.size() - 1.
    Lines lines(1);
    for (uint32_t cp : text) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        if (cp == '\r') continue;
        std::vector<uint32_t>& line = lines.back();
        line.push_back(cp);
        // A space never causes a break, as it is not measured at the line's end. A single code
        // point stays even when wider than the limit, since moving it on would not make it fit.
        if (wrapWidth <= 0 || cp == ' ' || line.size() == 1 || lineWidth(atlas, line) <= wrapWidth) continue;
        // Too wide: move the last word to a new line, or split a word longer than the line.
        size_t space = line.size();
        // Finds the start of the last word. If the d of "ab cd" overflows, space is 3: "cd" moves
        // on and "ab " is trimmed to "ab".
        while (space > 0 && line[space - 1] != ' ')
            --space;
        std::vector<uint32_t> rest;
        if (space > 0) {
            rest.assign(line.begin() + (long)space, line.end());
            line.resize(space);
        } else {
            // Without a space to break at, only the code point that overflowed moves on.
            rest.push_back(cp);
            line.pop_back();
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // This has to come last: growing the vector may move its elements and leave the reference
        // line dangling.
        lines.push_back(std::move(rest));
    }
    return lines;
}

// Works with y up from the bottom-left corner of the box. A fixed side is used as given and text
// may overflow it; a free side is the text's size rounded up.
Size Label::placeGlyphs(FontAtlas* atlas, const Lines& lines) {
    const float lineSpacing = getLineHeight();
    // The descent is signed, negative below the baseline: ascent 10 and descent -3 give 13.
    const float fontHeight = atlas->ascent() - atlas->descent();
    std::vector<float> widths;
    float maxWidth = 0;
    for (const auto& line : lines) {
        widths.push_back(lineWidth(atlas, line));
        maxWidth = std::max(maxWidth, widths.back());
    }
    // An empty label still stands one line tall, so callers can size things by it.
    const float textHeight = (float)(lines.size() - 1) * lineSpacing + fontHeight;
    const float boxWidth = _dimensions.width > 0 ? _dimensions.width : std::ceil(maxWidth);
    const float boxHeight = _dimensions.height > 0 ? _dimensions.height : std::ceil(textHeight);

    // The y of the text's top edge. For a box 100 high and text 40 high it is 100 for TOP, 70 for
    // CENTER (30 free above and below) and 40 for BOTTOM.
    float textTop = boxHeight;
    if (_vAlignment == TextVAlignment::CENTER)
        textTop = (boxHeight + textHeight) * 0.5f;
    else if (_vAlignment == TextVAlignment::BOTTOM)
        textTop = textHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float x = 0;
        if (_hAlignment == TextHAlignment::CENTER)
            x = (boxWidth - widths[li]) * 0.5f;
        else if (_hAlignment == TextHAlignment::RIGHT)
            x = boxWidth - widths[li];
        const float baseline = textTop - atlas->ascent() - (float)li * lineSpacing;
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = atlas->glyph(line[i]);
            // A glyph without a picture in the atlas, such as a space, gets no quad but still
            // moves the pen.
            if (g.aw > 0)
                _layout->quads.push_back(
                    {x + g.x0, baseline + g.y0, x + g.x1, baseline + g.y1, g.ax, g.ay, g.aw, g.ah});
            x += g.advance;
            if (i + 1 < line.size()) x += atlas->kerning(line[i], line[i + 1]) + _kerning;
        }
    }
    return Size(boxWidth, boxHeight);
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    Layout& L = *_layout;
    if (!renderer || !L.atlas || L.quads.empty()) return;
    Texture2D* tex = L.atlas->texture();
    if (!tex) return;
    const float aw = (float)L.atlas->atlasWidth(), ah = (float)L.atlas->atlasHeight();
    const float a = (_textColor.a / 255.f) * (_displayedOpacity / 255.f);
    if (a <= 0) return;
    const bool premultiply = _blendFunc.src == BlendFunc::ONE;
    // When the blend source factor is ONE the colour must already carry the alpha: white at alpha
    // 128 is sent as 128, 128, 128, 128, and otherwise as 255, 255, 255, 128.
    const float k = premultiply ? a : 1.f;
    Color4B c((uint8_t)(_textColor.r * _displayedColor.r / 255.f * k + 0.5f),
              (uint8_t)(_textColor.g * _displayedColor.g / 255.f * k + 0.5f),
              (uint8_t)(_textColor.b * _displayedColor.b / 255.f * k + 0.5f), (uint8_t)(a * 255.f + 0.5f));
    L.scratch.resize(L.quads.size());
    for (size_t i = 0; i < L.quads.size(); ++i) {
        const auto& g = L.quads[i];
        V2F_C4B_T2F_Quad& q = L.scratch[i];
        // Atlas rows run downwards while node y runs upwards, so the bottom corners take v1, the
        // larger v.
        const float u0 = g.ax / aw, u1 = (g.ax + g.aw) / aw, v0 = g.ay / ah, v1 = (g.ay + g.ah) / ah;
        q.bl = {transform.apply(Vec2(g.x0, g.y0)), c, u0, v1};
        q.br = {transform.apply(Vec2(g.x1, g.y0)), c, u1, v1};
        q.tl = {transform.apply(Vec2(g.x0, g.y1)), c, u0, v0};
        q.tr = {transform.apply(Vec2(g.x1, g.y1)), c, u1, v0};
    }
    renderer->addQuads(_globalZOrder, tex, nullptr, _blendFunc, L.scratch.data(), L.scratch.size());
}

} // namespace eng
