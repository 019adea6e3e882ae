#pragma once
// Text in a TrueType font at a size, laid out into lines ("\n" and an optional wrapping width),
// aligned, drawn from a glyph atlas per font and size (one texture, so one label is one batch).
// A font that cannot be loaded falls back to a system font, so a label never disappears.
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include <string>
#include <vector>

namespace eng {

class FontAtlas;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

class Label : public Node {
public:
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // A font by family name from the system (fontconfig); any installed sans font if not found.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return _config; }
    void setSystemFontName(const std::string& name);
    void setSystemFontSize(float size);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlignment, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // 0 = no wrapping.
    void setMaxLineWidth(float width);
    void setWidth(float width) { setMaxLineWidth(width); }
    // A fixed box (0 × 0 = fit the text); text wraps at its width.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    // Distance between baselines in points (0 = the font's own).
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _kerning; }
    // Number of laid-out lines.
    int getStringNumLines() const;

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    // True when a fallback font is in use because the requested one could not be loaded.
    bool isUsingFallbackFont() const { return _fallback; }

    // Lays the text out; every setter calls it, so the content size is always that of the text.
    void updateContent();
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Label();
    friend struct Creator;
    bool initWithFont(const TTFConfig& config, const std::string& systemFontName, const std::string& text,
                      const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment,
                      float maxLineWidth);
    // The steps of updateContent: the font's atlas, the text broken into lines of code points, and
    // the glyph quads placed in the box (which it returns as the content size).
    using Lines = std::vector<std::vector<uint32_t>>;
    FontAtlas* loadFont();
    float lineWidth(FontAtlas* atlas, const std::vector<uint32_t>& line) const;
    Lines breakLines(FontAtlas* atlas, const std::vector<uint32_t>& text) const;
    Size placeGlyphs(FontAtlas* atlas, const Lines& lines);
    struct Layout;
    Layout* _layout = nullptr;
    TTFConfig _config;
    std::string _systemFontName;
    std::string _text;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _maxLineWidth = 0;
    Size _dimensions;
    float _lineHeight = 0;
    float _kerning = 0;
    bool _dirty = true;
    bool _fallback = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace eng
