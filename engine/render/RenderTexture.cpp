#include "engine/render/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/render/GLSupport.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Sprite.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace eng {

struct RenderTexture::Impl {
    struct Save {
        std::string path;
        bool withAlpha;
        std::function<void(RenderTexture*, const std::string&)> callback;
    };
    std::vector<Save> saves;
    bool began = false;
    bool clear = false;
    float clearColor[4] = {0, 0, 0, 0};
    unsigned fboGeneration = 0;
    GLint previousFbo = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
};

RenderTexture* RenderTexture::create(int pixelsWide, int pixelsHigh) {
    return createInitializedWith<RenderTexture>(
        [&](RenderTexture& target) { return target.initWithSize(pixelsWide, pixelsHigh); });
}

bool RenderTexture::initWithSize(int w, int h) {
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    Node::init();
    _impl = new Impl();
    _pixelsWide = w;
    _pixelsHigh = h;
    // The target itself is made when first drawn into, so a render texture can exist headless.
    _texture = Texture2D::createRenderTarget(w, h);
    _texture->retain();
    _sprite = Sprite::createWithTexture(_texture);
    _sprite->retain();
    // GL targets hold their rows from the bottom up.
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    setContentSize(Size((float)w, (float)h));
    return true;
}

RenderTexture::~RenderTexture() {
    if (_fbo && gl::isReady() && _impl && _impl->fboGeneration == gl::generation()) {
        GLuint f = _fbo;
        glDeleteFramebuffers(1, &f);
    }
    if (_sprite) _sprite->release();
    if (_texture) _texture->release();
    delete _impl;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (!_impl->began) return;
    _impl->clear = true;
    _impl->clearColor[0] = r;
    _impl->clearColor[1] = g;
    _impl->clearColor[2] = b;
    _impl->clearColor[3] = a;
}

void RenderTexture::begin() {
    if (!gl::isReady() || _impl->began) return;
    _impl->began = true;
    _impl->clear = false;
    Renderer::getInstance()->pushGroup();
}

void RenderTexture::visitNode(Node* node) {
    if (!node || !_impl->began) return;
    AffineTransform parent =
        node->getParent() ? node->getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY;
    node->visit(Renderer::getInstance(), parent, 0);
}

void RenderTexture::end() {
    if (!_impl->began) return;
    _impl->began = false;
    Renderer* renderer = Renderer::getInstance();
    Impl* m = _impl;
    auto before = [this, m, renderer] {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m->previousFbo);
        glGetIntegerv(GL_VIEWPORT, m->previousViewport);
        if (!_fbo || m->fboGeneration != gl::generation()) {
            GLuint f = 0;
            glGenFramebuffers(1, &f);
            _fbo = f;
            m->fboGeneration = gl::generation();
            GLuint tex = _texture->getName();
            glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                ENG_ERROR("render texture: %d x %d target is not complete", _pixelsWide, _pixelsHigh);
            // A new target starts transparent.
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glViewport(0, 0, _pixelsWide, _pixelsHigh);
        const bool ownPoints = _pointsShown.width > 0 && _pointsShown.height > 0;
        renderer->setProjection(ownPoints ? _pointsShown : Size((float)_pixelsWide, (float)_pixelsHigh),
                                false);
        if (m->clear) {
            glClearColor(m->clearColor[0], m->clearColor[1], m->clearColor[2], m->clearColor[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    };
    auto after = [m] {
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)m->previousFbo);
        glViewport(m->previousViewport[0], m->previousViewport[1], m->previousViewport[2],
                   m->previousViewport[3]);
    };
    renderer->popGroup(before, after);
}

bool RenderTexture::holdsDrawing() const {
    return gl::isReady() && _fbo && _impl->fboGeneration == gl::generation();
}

bool RenderTexture::isAvailable() {
    return gl::isReady();
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) const {
    rgba.clear();
    if (!gl::isReady() || !_fbo || _impl->fboGeneration != gl::generation()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    std::vector<uint8_t> raw((size_t)_pixelsWide * _pixelsHigh * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _pixelsWide, _pixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    // Rows from the top, as pictures are stored.
    rgba.resize(raw.size());
    const size_t row = (size_t)_pixelsWide * 4;
    for (int y = 0; y < _pixelsHigh; ++y)
        std::memcpy(&rgba[(size_t)y * row], &raw[(size_t)(_pixelsHigh - 1 - y) * row], row);
    return true;
}

namespace {
// A plain file name (or sub-path) inside the writable directory ending in ".png".
bool acceptableName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    for (auto& ch : ext)
        ch = (char)std::tolower((unsigned char)ch);
    if (ext != ".png") return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return name.find('\0') == std::string::npos;
}
} // namespace

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha,
                               std::function<void(RenderTexture*, const std::string&)> callback,
                               bool inBackground) {
    if (!gl::isReady() || !acceptableName(fileName)) return false;
    const std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
    if (inBackground) {
        // Read back at once: what the target holds was drawn just now, before anything of the
        // frame, so the read waits for that drawing alone, never for a frame in flight (which,
        // read after a frame's draws are queued, it would wait for whole).
        std::vector<uint8_t> rgba;
        if (readPixels(rgba)) {
            saveInBackground(std::move(rgba), path, withAlpha, std::move(callback));
            return true;
        }
        // No drawing to read: told with the other requests, after the next frame.
    }
    const bool first = _impl->saves.empty();
    _impl->saves.push_back({path, withAlpha, std::move(callback)});
    if (!first) return true; // the pending read-back writes this one too
    _saving = true;
    // Written once the next frame has been drawn. When no frame is coming (no renderer attached
    // to the director, no running scene, animation stopped) the next update writes it instead.
    // Each hook keeps the target alive until it has run or been dropped.
    RefPtr<RenderTexture> self(this);
    Renderer::getInstance()->performAfterFrame([self] { self->writePendingSaves(); });
    Director::getInstance()->getScheduler()->performFunctionInNextFrame([self] {
        Director* d = Director::getInstance();
        const bool frameComing = gl::isReady() && d->getRenderBackend() == Renderer::getInstance() &&
                                 d->getRunningScene() && d->isAnimating();
        if (!frameComing) self->writePendingSaves();
    });
    return true;
}

namespace {

// Straight colour (a PNG's) from the target's premultiplied pixels, encoded and written whole.
bool encodeAndWrite(const std::vector<uint8_t>& rgba, int w, int h, bool withAlpha, const std::string& path) {
    std::vector<uint8_t> px;
    const int comps = withAlpha ? 4 : 3;
    px.reserve((size_t)w * h * comps);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            unsigned v = rgba[i + c];
            if (withAlpha && a > 0 && a < 255) v = std::min(255u, (v * 255 + a / 2) / a);
            px.push_back((uint8_t)v);
        }
        if (withAlpha) px.push_back((uint8_t)a);
    }
    std::vector<uint8_t> png;
    return image::encodePNG(px.data(), w, h, comps, png) &&
           FileUtils::getInstance()->writeDataToFile(png, path);
}

// What the worker writes back: it holds nothing of the engine's, so that the worker's copy, which
// may be the last to go, never releases a node or a texture off the main thread.
struct BackgroundSaveResult {
    std::atomic<bool> done{false};
    bool ok = false;
};

// A background save's outcome, and who is told of it on the main thread.
struct BackgroundSave {
    std::shared_ptr<BackgroundSaveResult> result = std::make_shared<BackgroundSaveResult>();
    RefPtr<RenderTexture> target;
    std::string path;
    std::function<void(RenderTexture*, const std::string&)> callback;
};

std::vector<std::shared_ptr<BackgroundSave>>& backgroundSaves() {
    static auto* saves = new std::vector<std::shared_ptr<BackgroundSave>>();
    return *saves;
}

// Tells the callbacks of the saves that are written (all of them, waiting, when `wait`); true
// while some are still being written.
bool deliverBackgroundSaves(bool wait) {
    auto& saves = backgroundSaves();
    for (size_t i = 0; i < saves.size();) {
        std::shared_ptr<BackgroundSave> save = saves[i];
        while (wait && !save->result->done.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!save->result->done.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        saves.erase(saves.begin() + (long)i);
        const bool ok = save->result->ok;
        if (!ok) ENG_ERROR("render texture: could not write '%s'", save->path.c_str());
        if (save->callback) save->callback(save->target.get(), ok ? save->path : std::string());
    }
    return !saves.empty();
}

void checkBackgroundSavesNextFrame() {
    Director::getInstance()->getScheduler()->performFunctionInNextFrame([] {
        if (deliverBackgroundSaves(false)) checkBackgroundSavesNextFrame();
    });
}

} // namespace

void RenderTexture::finishBackgroundSaves() {
    deliverBackgroundSaves(true);
}

void RenderTexture::saveInBackground(std::vector<uint8_t> rgba, const std::string& path, bool withAlpha,
                                     std::function<void(RenderTexture*, const std::string&)> callback) {
    auto save = std::make_shared<BackgroundSave>();
    save->target = RefPtr<RenderTexture>(this);
    save->path = path;
    save->callback = std::move(callback);
    if (backgroundSaves().empty()) checkBackgroundSavesNextFrame();
    backgroundSaves().push_back(save);
    // The worker gets copies only: the pixels, the size, the path.
    PictureDecoder::runInBackground(
        [result = save->result, rgba = std::move(rgba), w = _pixelsWide, h = _pixelsHigh, withAlpha, path] {
            result->ok = encodeAndWrite(rgba, w, h, withAlpha, path);
            result->done.store(true, std::memory_order_release);
        });
}

void RenderTexture::writePendingSaves() {
    if (_impl->saves.empty()) return;
    std::vector<Impl::Save> saves;
    saves.swap(_impl->saves);
    _saving = false;
    std::vector<uint8_t> rgba;
    const bool havePixels = readPixels(rgba);
    for (auto& s : saves) {
        const bool ok = havePixels && encodeAndWrite(rgba, _pixelsWide, _pixelsHigh, s.withAlpha, s.path);
        if (!ok) ENG_ERROR("render texture: could not write '%s'", s.path.c_str());
        if (s.callback) s.callback(this, ok ? s.path : std::string());
    }
}

} // namespace eng
