#include "engine/render/Texture2D.h"

#include "engine/app/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/GLSupport.h"
#include "engine/render/ImageIO.h"

#include <GLES2/gl2.h>

namespace eng {

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    auto* t = new Texture2D();
    t->_pixels.assign(rgba, rgba + (size_t)pixelsWide * pixelsHigh * 4);
    t->_pixelsWide = pixelsWide;
    t->_pixelsHigh = pixelsHigh;
    t->_premultiplied = premultiplied;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithImageData(const std::vector<uint8_t>& fileData) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!image::decode(fileData.data(), fileData.size(), rgba, w, h)) return nullptr;
    // Premultiplied at load so that filtering and blending never bleed dark fringes.
    gl::premultiplyRGBA(rgba);
    auto* t = new Texture2D();
    t->_pixels = std::move(rgba);
    t->_pixelsWide = w;
    t->_pixelsHigh = h;
    t->_premultiplied = true;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createRenderTarget(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    auto* t = new Texture2D();
    t->_pixelsWide = pixelsWide;
    t->_pixelsHigh = pixelsHigh;
    t->_premultiplied = true;
    t->_renderTarget = true;
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    if (_name && gl::isReady() && _glGeneration == gl::generation()) {
        GLuint n = _name;
        glDeleteTextures(1, &n);
    }
}

void Texture2D::updateWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return;
    _pixels.assign(rgba, rgba + (size_t)pixelsWide * pixelsHigh * 4);
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelsDirty = true;
}

void Texture2D::setAntiAliasTexParameters() {
    if (!_antiAlias) _paramsDirty = true;
    _antiAlias = true;
}

void Texture2D::setAliasTexParameters() {
    if (_antiAlias) _paramsDirty = true;
    _antiAlias = false;
}

bool Texture2D::upload() {
    // Pixels are dropped after an upload to save memory; after a context loss a file picture is
    // decoded again from its path.
    if (!_renderTarget && _pixels.empty() && !_path.empty()) {
        auto data = FileUtils::getInstance()->getDataFromFile(_path);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (image::decode(data.data(), data.size(), rgba, w, h) && w == _pixelsWide && h == _pixelsHigh) {
            if (_premultiplied) gl::premultiplyRGBA(rgba);
            _pixels = std::move(rgba);
        }
    }
    if (!_renderTarget && _pixels.empty()) return false;
    GLuint n = _name;
    if (!n) glGenTextures(1, &n);
    if (!n) return false;
    _name = n;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, n);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _pixelsWide, _pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _renderTarget ? nullptr : _pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _paramsDirty = true;
    _glGeneration = gl::generation();
    _pixelsDirty = false;
    if (!_renderTarget) {
        _pixels.clear();
        _pixels.shrink_to_fit();
    }
    return true;
}

unsigned Texture2D::getName() {
    if (!gl::isReady()) return 0;
    if (_glGeneration != gl::generation()) {
        // A name from an earlier context means nothing in this one.
        _name = 0;
        if (!upload()) return 0;
    } else if (_pixelsDirty) {
        upload();
    }
    if (_paramsDirty) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _name);
        GLint f = _antiAlias ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        _paramsDirty = false;
    }
    return _name;
}

} // namespace eng
