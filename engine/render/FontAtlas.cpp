#include "engine/render/FontAtlas.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FontFile.h"
#include "engine/render/GLSupport.h"
#include "engine/render/Texture2D.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <tuple>

extern char** environ;

namespace eng {

struct FontAtlas::FontData {
    std::vector<uint8_t> bytes;
    FontFile file;
    stbtt_fontinfo info{};
    // The glyph stb_truetype finds for a character, limited to the glyphs the font has.
    int glyphIndex(uint32_t codepoint) const {
        if (codepoint > 0x10FFFF) return 0;
        int index = stbtt_FindGlyphIndex(&info, (int)codepoint);
        return index >= 0 && index < file.numGlyphs() ? index : 0;
    }
};

namespace {

constexpr int ATLAS_WIDTH = 512;
constexpr int ATLAS_MAX_HEIGHT = 4096;

// Both live to the end of the process: atlas textures must not be released during static
// destruction, when the GL library may already be gone.
std::map<std::string, std::shared_ptr<FontAtlas::FontData>>& fontFiles() {
    static auto* files = new std::map<std::string, std::shared_ptr<FontAtlas::FontData>>();
    return *files;
}

std::map<std::tuple<std::string, int>, std::unique_ptr<FontAtlas>>& atlases() {
    static auto* all = new std::map<std::tuple<std::string, int>, std::unique_ptr<FontAtlas>>();
    return *all;
}

// nullptr when the file is missing or not a font stb_truetype can read safely (logged once per
// path). The file is checked before stb_truetype sees it: stb_truetype itself checks no bounds.
std::shared_ptr<FontAtlas::FontData> loadFont(const std::string& path) {
    auto& files = fontFiles();
    auto it = files.find(path);
    if (it != files.end()) return it->second;
    std::shared_ptr<FontAtlas::FontData> font;
    auto data = FileUtils::getInstance()->getDataFromFile(path);
    std::string why = "missing or unreadable";
    if (!data.empty()) {
        font = std::make_shared<FontAtlas::FontData>();
        font->bytes = std::move(data);
        if (!font->file.open(font->bytes.data(), font->bytes.size(), why)) {
            font.reset();
        } else if (!stbtt_InitFont(&font->info, font->bytes.data(), font->file.fontStart())) {
            why = "not a font stb_truetype reads";
            font.reset();
        }
    }
    if (!font) ENG_WARN("font: cannot use '%s' (%s)", path.c_str(), why.c_str());
    files[path] = font;
    return font;
}

// Runs `fc-match -f %{file} <family>` without a shell; "" when fontconfig is not there. A browser
// has no processes and no system fonts: only the fonts the game ships.
#ifdef __EMSCRIPTEN__
std::string runFcMatch(const std::string&) {
    return "";
}
#else
std::string runFcMatch(const std::string& family) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string pattern = family.empty() ? std::string("sans") : family;
    char arg0[] = "fc-match", arg1[] = "-f", arg2[] = "%{file}";
    std::vector<char> arg3(pattern.begin(), pattern.end());
    arg3.push_back('\0');
    char* argv[] = {arg0, arg1, arg2, arg3.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096)
            out.append(buf, (size_t)n);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    close(fds[0]);
    return out;
}
#endif

const std::string& fallbackFontFile() {
    static std::string path = [] {
        static const char* known[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/TTF/DejaVuSans.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
            "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        };
        for (const char* p : known)
            if (access(p, R_OK) == 0) return std::string(p);
        return runFcMatch("sans");
    }();
    return path;
}

} // namespace

std::string FontAtlas::systemFontFile(const std::string& family) {
    static std::map<std::string, std::string> resolved;
    auto it = resolved.find(family);
    if (it != resolved.end()) return it->second;
    std::string file = runFcMatch(family);
    if (!file.empty() && access(file.c_str(), R_OK) != 0) file.clear();
    resolved[family] = file;
    return file;
}

FontAtlas* FontAtlas::get(const std::string& fontPath, float sizePoints, float contentScale, bool* fallback) {
    if (fallback) *fallback = false;
    if (!(sizePoints > 0) || !std::isfinite(sizePoints)) sizePoints = 12;
    if (!(contentScale > 0) || !std::isfinite(contentScale)) contentScale = 1;
    int pixelSize = (int)std::lround(std::min(sizePoints * contentScale, 1024.f));
    if (pixelSize < 1) pixelSize = 1;

    std::string path = fontPath;
    std::shared_ptr<FontData> font = path.empty() ? nullptr : loadFont(path);
    if (!font) {
        if (fallback) *fallback = true;
        path = fallbackFontFile();
        font = path.empty() ? nullptr : loadFont(path);
        if (!font) return nullptr;
    }
    auto key = std::make_tuple(path, pixelSize);
    auto& all = atlases();
    auto it = all.find(key);
    if (it != all.end()) return it->second.get();

    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->_font = font;
    atlas->_contentScale = (float)pixelSize / sizePoints;
    atlas->_pixelScale = stbtt_ScaleForMappingEmToPixels(&font->info, (float)pixelSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &asc, &desc, &gap);
    float toPoints = atlas->_pixelScale / atlas->_contentScale;
    atlas->_ascent = asc * toPoints;
    atlas->_descent = desc * toPoints;
    atlas->_lineHeight = (asc - desc + gap) * toPoints;
    // Wide enough for the largest glyph of the size, so that no glyph is ever left out.
    atlas->_width = ATLAS_WIDTH;
    while (atlas->_width < pixelSize * 2 + 2 && atlas->_width < ATLAS_MAX_HEIGHT)
        atlas->_width *= 2;
    atlas->_height = std::max(64, std::min(ATLAS_MAX_HEIGHT, pixelSize * 4));
    atlas->_coverage.assign((size_t)atlas->_width * atlas->_height, 0);
    FontAtlas* raw = atlas.get();
    all[key] = std::move(atlas);
    return raw;
}

namespace {

// The characters labels may show, by size. Text (banners, notices, buttons, overlays) is set in
// small sizes: all of printable ASCII, which the game's English texts keep to. The big sizes show
// scores and counters: digits and their signs; their words ("Game Over", "Phase") come with the
// labels made at start-up. A big atlas holding all of ASCII would be megabytes of texture.
constexpr int kTextPixels = 32;
const std::string& preparedCharacters(int pixelSize) {
    static const std::string text = [] {
        std::string s;
        for (char c = 32; c < 127; ++c)
            s += c;
        return s;
    }();
    static const std::string numbers = "0123456789+-%.,:/ ";
    return pixelSize <= kTextPixels ? text : numbers;
}

} // namespace

bool FontAtlas::prepareSome(double budgetMs) {
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::duration<double, std::milli>(budgetMs);
    bool left = false;
    for (auto& [key, atlas] : atlases()) {
        const std::string& characters = preparedCharacters(std::get<1>(key));
        while (atlas->_prepared < characters.size()) {
            if (std::chrono::steady_clock::now() - start >= budget) return true;
            atlas->glyph((unsigned char)characters[atlas->_prepared++]);
        }
        left = left || atlas->_prepared < characters.size();
    }
    return left;
}

void FontAtlas::purgeAll() {
    atlases().clear();
    fontFiles().clear();
}

void FontAtlas::purgeFont(const std::string& fontPath) {
    auto& all = atlases();
    for (auto it = all.begin(); it != all.end();)
        it = std::get<0>(it->first) == fontPath ? all.erase(it) : std::next(it);
    fontFiles().erase(fontPath);
}

FontAtlas::~FontAtlas() {
    if (_texture) _texture->release();
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
    if (w + 2 > _width) return false;
    if (_penX + w + 1 > _width) {
        _penX = 1;
        _penY += _rowHeight + 1;
        _rowHeight = 0;
    }
    while (_penY + h + 1 > _height) {
        if (_height >= ATLAS_MAX_HEIGHT) return false;
        // Growing downwards keeps every placed glyph at its pixel position.
        _height = std::min(ATLAS_MAX_HEIGHT, _height * 2);
        _coverage.resize((size_t)_width * _height, 0);
    }
    x = _penX;
    y = _penY;
    _penX += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    return true;
}

const Glyph& FontAtlas::glyph(uint32_t codepoint) {
    auto it = _glyphs.find(codepoint);
    if (it != _glyphs.end()) return it->second;
    Glyph g;
    const stbtt_fontinfo* info = &_font->info;
    int index = _font->glyphIndex(codepoint);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
    float toPoints = _pixelScale / _contentScale;
    g.advance = advance * toPoints;
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, _pixelScale, _pixelScale, &bx0, &by0, &bx1, &by1);
    int w = bx1 - bx0, h = by1 - by0;
    int x = 0, y = 0;
    if (w > 0 && h > 0 && place(w, h, x, y)) {
        stbtt_MakeGlyphBitmap(info, &_coverage[(size_t)y * _width + x], w, h, _width, _pixelScale,
                              _pixelScale, index);
        g.ax = x;
        g.ay = y;
        g.aw = w;
        g.ah = h;
        if (!_dirty || _dirtyTop >= _dirtyBottom) {
            _dirtyTop = y;
            _dirtyBottom = y + h;
        } else {
            _dirtyTop = std::min(_dirtyTop, y);
            _dirtyBottom = std::max(_dirtyBottom, y + h);
        }
        // stb's box is y down from the baseline; ours is y up.
        g.x0 = bx0 / _contentScale;
        g.x1 = bx1 / _contentScale;
        g.y0 = -by1 / _contentScale;
        g.y1 = -by0 / _contentScale;
        _dirty = true;
    }
    return _glyphs.emplace(codepoint, g).first->second;
}

float FontAtlas::kerning(uint32_t left, uint32_t right) const {
    if (!_font->info.kern && !_font->info.gpos) return 0;
    int k = _font->file.kerning(_font->glyphIndex(left), _font->glyphIndex(right));
    return k * _pixelScale / _contentScale;
}

Texture2D* FontAtlas::texture() {
    if (!gl::isReady()) return nullptr;
    if (_texture && !_dirty && _textureGeneration == gl::generation()) return _texture;
    // Premultiplied white with the coverage as alpha: the vertex colour tints it. Glyphs added to
    // an atlas already in GL go up as the rows they changed; a grown or new atlas goes up whole.
    auto toRGBA = [this](int top, int bottom) {
        std::vector<uint8_t> rgba((size_t)_width * (bottom - top) * 4);
        const uint8_t* coverage = _coverage.data() + (size_t)top * _width;
        for (size_t i = 0, n = (size_t)_width * (bottom - top); i < n; ++i) {
            uint8_t c = coverage[i];
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = c;
        }
        return rgba;
    };
    const bool rowsOnly = _texture && _textureGeneration == gl::generation() && _textureHeight == _height &&
                          _dirtyTop < _dirtyBottom && _texture->isUploaded();
    if (rowsOnly) {
        const std::vector<uint8_t> rgba = toRGBA(_dirtyTop, _dirtyBottom);
        _texture->updateRows(rgba.data(), _dirtyTop, _dirtyBottom - _dirtyTop);
    } else if (!_texture) {
        const std::vector<uint8_t> rgba = toRGBA(0, _height);
        _texture = Texture2D::createWithPixels(rgba.data(), _width, _height, true);
        if (!_texture) return nullptr;
        _texture->retain();
    } else if (_dirty || _textureHeight != _height || _textureGeneration != gl::generation()) {
        const std::vector<uint8_t> rgba = toRGBA(0, _height);
        _texture->updateWithPixels(rgba.data(), _width, _height);
    }
    _textureHeight = _height;
    _dirty = false;
    _dirtyTop = _dirtyBottom = 0;
    _textureGeneration = gl::generation();
    return _texture;
}

} // namespace eng
