#include "engine/render/Texture2D.h"

#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "engine/base/Log.h"
#include "engine/render/GLSupport.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PictureDecoder.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace eng {

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    auto* t = new Texture2D();
    // Copies the caller's buffer. The cast comes first so that the product is computed in size_t:
    // 30000 x 30000 x 4 is 3.6 billion, too much for an int.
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

Texture2D* Texture2D::createWithImageFile(std::vector<uint8_t> fileData) {
    if (!image::isPNG(fileData.data(), fileData.size())) return createWithImageData(fileData);
    int w = 0, h = 0;
    if (!image::readSize(fileData.data(), fileData.size(), w, h)) return nullptr;
    auto* t = new Texture2D();
    t->_pixelsWide = w;
    t->_pixelsHigh = h;
    t->_premultiplied = true;
    t->_fromFile = true;
    // A run without a window draws nothing, and needs nothing decoded yet (logic-only runs, tests).
    GLView* view = Director::getInstance()->getOpenGLView();
    const bool drawing = gl::isReady() || (view && view->isOpenGLReady()) || GLView::hasPlatformViewMaker();
    t->_decodesInBackground = drawing;
    t->_pending = PictureDecoder::submit(std::move(fileData), drawing);
    t->autorelease();
    return t;
}

// Has no pixels on the CPU side: upload() only allocates storage for it, and does so again in a
// new context.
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

namespace {
size_t s_bytesInGL = 0;
unsigned s_bytesGeneration = 0; // the context s_bytesInGL counts
unsigned s_frame = 1;           // frames drawn so far, counted by countFrame
unsigned s_firstDraws = 0;      // draws of textures whose _lastDrawn was 0
// A side drawn at this scale or less (in screen pixels per picture pixel) is halved in GL.
constexpr float kHalvedAtMost = 0.5f + 1e-4f;

float screenPixelsPerPoint() {
    GLView* view = Director::getInstance()->getOpenGLView();
    const float scale = view ? view->getContentScale() : 1.f;
    return scale > 0 ? scale : 1.f;
}
// A context that went took every texture's storage with it.
void followContext() {
    if (s_bytesGeneration == gl::generation()) return;
    s_bytesGeneration = gl::generation();
    s_bytesInGL = 0;
}
} // namespace

size_t Texture2D::getBytesInGL() {
    followContext();
    return gl::isReady() ? s_bytesInGL : 0;
}

size_t Texture2D::getOwnBytesInGL() const {
    followContext();
    return gl::isReady() && _bytesGeneration == s_bytesGeneration ? _bytesInGL : 0;
}

void Texture2D::countFrame() {
    ++s_frame;
}

unsigned Texture2D::getFrameCount() {
    return s_frame;
}

unsigned Texture2D::getFirstDrawCount() {
    return s_firstDraws;
}

void Texture2D::wantedHalving(bool& acrossWidth, bool& acrossHeight) const {
    acrossWidth = acrossHeight = false;
    if (!_fromFile || _renderTarget || !_drawnScaleKnown) return;
    const float scale = screenPixelsPerPoint();
    acrossWidth = _drawnScaleX * scale <= kHalvedAtMost && _pixelsWide % 2 == 0;
    acrossHeight = _drawnScaleY * scale <= kHalvedAtMost && _pixelsHigh % 2 == 0;
}

std::string Texture2D::lowDensityPath(const std::string& path) {
    constexpr std::string_view kPng = ".png";
    if (path.size() <= kPng.size() || path.compare(path.size() - kPng.size(), kPng.size(), kPng) != 0)
        return {};
    return path.substr(0, path.size() - kPng.size()) + "@half.png";
}

bool Texture2D::submitDecoding(bool background) {
    bool w = false, h = false;
    wantedHalving(w, h);
    FileUtils* files = FileUtils::getInstance();
    if (w || h) {
        const std::string low = lowDensityPath(_path);
        if (!low.empty() && files->isFileExist(low)) {
            auto data = files->getDataFromFile(low);
            int lw = 0, lh = 0;
            // Taken only when it is the storage wanted; any other size is not this picture's.
            if (image::isPNG(data.data(), data.size()) && image::readSize(data.data(), data.size(), lw, lh) &&
                lw == getStoredWide() && lh == getStoredHigh()) {
                _pending = PictureDecoder::submit(std::move(data), background);
                _pendingLowDensity = true;
                _lowHalvedWidth = w;
                _lowHalvedHeight = h;
                return true;
            }
        }
    }
    auto data = files->getDataFromFile(_path);
    _pendingLowDensity = false;
    if (data.empty()) return false;
    _pending = PictureDecoder::submit(std::move(data), background, w, h);
    return true;
}

void Texture2D::setMostDrawnScale(float acrossWidth, float acrossHeight) {
    _drawnScaleX = acrossWidth > 0 ? acrossWidth : 1.f;
    _drawnScaleY = acrossHeight > 0 ? acrossHeight : 1.f;
    _drawnScaleKnown = true;
    if (!_pending) return;
    bool w = false, h = false;
    wantedHalving(w, h);
    if (_pendingLowDensity && w == _lowHalvedWidth && h == _lowHalvedHeight) return;
    const bool mayUseLow = (w || h) && _fromFile && !_path.empty();
    if ((mayUseLow || _pendingLowDensity) && !PictureDecoder::isDone(_pending)) {
        // Decoded again from whichever file now suits: the variant, or the picture itself.
        const std::shared_ptr<PictureJob> old = _pending;
        const bool oldLow = _pendingLowDensity;
        if (submitDecoding(_decodesInBackground)) {
            PictureDecoder::cancel(old);
            return;
        }
        _pending = old;
        _pendingLowDensity = oldLow;
    }
    // The variant's pixels are halved already; a screen that wants otherwise gets the picture
    // itself when the pixels are taken (fitDecoded).
    if (!_pendingLowDensity) PictureDecoder::setHalving(_pending, w, h);
}

int Texture2D::getStoredWide() const {
    bool w = false, h = false;
    wantedHalving(w, h);
    return w ? _pixelsWide / 2 : _pixelsWide;
}

int Texture2D::getStoredHigh() const {
    bool w = false, h = false;
    wantedHalving(w, h);
    return h ? _pixelsHigh / 2 : _pixelsHigh;
}

bool Texture2D::fitDecoded(image::Pixels& pixels) {
    if (!pixels.data) return false;
    const bool fullW = pixels.width == _pixelsWide, fullH = pixels.height == _pixelsHigh;
    const bool halfW = _pixelsWide % 2 == 0 && pixels.width * 2 == _pixelsWide;
    const bool halfH = _pixelsHigh % 2 == 0 && pixels.height * 2 == _pixelsHigh;
    if ((!fullW && !halfW) || (!fullH && !halfH)) return false;
    bool wantW = false, wantH = false;
    wantedHalving(wantW, wantH);
    if ((halfW && !wantW) || (halfH && !wantH)) {
        // Halved for a smaller screen than the one it now goes to: the whole picture again.
        auto data = FileUtils::getInstance()->getDataFromFile(_path);
        if (!image::decodePixels(data.data(), data.size(), _premultiplied, pixels) ||
            pixels.width != _pixelsWide || pixels.height != _pixelsHigh)
            return false;
        return fitDecoded(pixels);
    }
    // The worker had started before it was told: halved here.
    if ((wantW && fullW) || (wantH && fullH)) {
        if (!image::halve(pixels, wantW && fullW, wantH && fullH)) return false;
    }
    return true;
}

void Texture2D::setBytesInGL(size_t bytes) {
    followContext();
    if (_bytesGeneration == s_bytesGeneration) s_bytesInGL -= std::min(_bytesInGL, s_bytesInGL);
    _bytesInGL = bytes;
    _bytesGeneration = s_bytesGeneration;
    s_bytesInGL += bytes;
}

// A block of heap pages touched on a worker for a texture's storage in GL. Freed on the main
// thread just before the storage is made: with one heap for all threads (AppCore) the driver's
// allocation of the same size takes it, and none of its pages faults on the main thread.
struct WarmPages {
    std::mutex mutex;
    void* block = nullptr;
    bool done = false;      // the worker has touched it
    bool abandoned = false; // nobody waits for it: the worker frees it
};

namespace {
#ifdef __GLIBC__
// Below this a storage's faults cost little; above, each 4 KB page is a fault on first touch.
constexpr size_t kWarmPagesFrom = 1u << 20;
#endif

// Starts touching a block for a storage of `bytes` on a worker; nullptr where that gains nothing
// (no glibc heap shared with the driver, or a small storage).
std::shared_ptr<WarmPages> warmPagesFor(size_t bytes, int rows) {
#ifdef __GLIBC__
    if (bytes < kWarmPagesFrom) return nullptr;
    // The driver pads each row to 64 bytes and adds a header of its own: the block is a little
    // larger, so that its allocation fits in it, and no larger, so that of the heap's free blocks
    // it is the best fit for that allocation (a bigger free block elsewhere, whose pages may have
    // gone back to the system, would be passed over).
    const size_t size = bytes + (size_t)rows * 64 + (16u << 10);
    auto warm = std::make_shared<WarmPages>();
    PictureDecoder::runInBackground([warm, size] {
        void* block = std::malloc(size);
        // One write to each page faults it in (a memset of zeros may become a calloc, which
        // leaves fresh pages untouched).
        auto* bytes = static_cast<volatile unsigned char*>(block);
        for (size_t at = 0; block && at < size; at += 4096)
            bytes[at] = 1;
        std::lock_guard<std::mutex> lock(warm->mutex);
        if (warm->abandoned)
            std::free(block);
        else
            warm->block = block;
        warm->done = true;
    });
    return warm;
#else
    (void)bytes;
    (void)rows;
    return nullptr;
#endif
}

bool warmPagesReady(WarmPages& warm) {
    std::lock_guard<std::mutex> lock(warm.mutex);
    return warm.done;
}
} // namespace

void Texture2D::dropWarmPages() {
    _warming = false;
    if (!_warm) return;
    {
        std::lock_guard<std::mutex> lock(_warm->mutex);
        if (_warm->done)
            std::free(_warm->block);
        else
            _warm->abandoned = true;
        _warm->block = nullptr;
    }
    _warm.reset();
}

Texture2D::~Texture2D() {
    dropWarmPages();
    if (_pending) PictureDecoder::cancel(_pending);
    if (_name && gl::isReady() && _glGeneration == gl::generation()) {
        GLuint n = _name;
        glDeleteTextures(1, &n);
    }
    if (_bytesInGL) setBytesInGL(0);
}

// The size may change too, because the dirty flag makes getName() specify the whole texture again
// under the same name.
void Texture2D::updateWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return;
    _pixels.assign(rgba, rgba + (size_t)pixelsWide * pixelsHigh * 4);
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelsDirty = true;
}

bool Texture2D::isUploaded() const {
    return _name && gl::isReady() && _glGeneration == gl::generation() && !_pixelsDirty && !_partial;
}

void Texture2D::updateRows(const uint8_t* rgba, int top, int rows) {
    // Rows that do not fit are refused whole, not cut: with a height of 100, top 90 takes 10 rows
    // but not 11.
    if (!rgba || top < 0 || rows <= 0 || top + rows > _pixelsHigh) return;
    _pendingRows.push_back({top, rows, std::vector<uint8_t>(rgba, rgba + (size_t)_pixelsWide * rows * 4)});
}

void Texture2D::setAntiAliasTexParameters() {
    // Only a real change marks the parameters, so repeating the call costs no GL work.
    if (!_antiAlias) _paramsDirty = true;
    _antiAlias = true;
}

void Texture2D::setAliasTexParameters() {
    if (_antiAlias) _paramsDirty = true;
    _antiAlias = false;
}

size_t Texture2D::getDecodedBytes() const {
    const size_t own = _decoded.data ? (size_t)_decoded.width * _decoded.height * 4 : 0;
    return own + _pixels.size() + PictureDecoder::heldBytes(_pending);
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    // Finishing the decoding changes nothing the caller can see, so it is done on a const texture
    // too (textures are never made const).
    auto* self = const_cast<Texture2D*>(this);
    if (self->_pending && self->takeDecoded()) {
        image::Pixels whole;
        const image::Pixels* source = &_decoded;
        if (_decoded.width != _pixelsWide || _decoded.height != _pixelsHigh) {
            // Halved for GL: the caller gets the picture itself.
            auto data = FileUtils::getInstance()->getDataFromFile(_path);
            if (image::decodePixels(data.data(), data.size(), _premultiplied, whole) &&
                whole.width == _pixelsWide && whole.height == _pixelsHigh)
                source = &whole;
            else
                source = nullptr;
        }
        if (source) {
            const size_t n = (size_t)_pixelsWide * _pixelsHigh * 4;
            self->_pixels.assign(source->data.get(), source->data.get() + n);
        }
        self->_decoded = image::Pixels{};
    }
    return _pixels;
}

bool Texture2D::isReadyToUpload() const {
    return _partial || _warming || (_pending && PictureDecoder::isDone(_pending));
}

bool Texture2D::takeDecoded() {
    if (!_pending) return true;
    const std::shared_ptr<PictureJob> job = std::move(_pending);
    if (!PictureDecoder::take(job, _decoded) || !fitDecoded(_decoded)) {
        ENG_WARN("texture: picture '%s' does not decode; it is drawn as nothing", _path.c_str());
        _undecodable = true;
        _decoded = image::Pixels{};
        return false;
    }
    return true;
}

void Texture2D::warmStorageAhead() {
    if (_warm || !_fromFile || (_name && _glGeneration == gl::generation())) return;
    _warm = warmPagesFor((size_t)getStoredWide() * getStoredHigh() * 4, getStoredHigh());
}

bool Texture2D::upload() {
    // Let go of whatever happens below; freed just before the storage is made when it is.
    struct DropWarmPages {
        Texture2D* texture;
        ~DropWarmPages() { texture->dropWarmPages(); }
    } dropAtEnd{this};
    if (_undecodable || !takeDecoded()) return false;
    // A picture from a file goes from the decoder's buffer straight into GL. Pixels are not kept
    // after an upload, to save memory; after a context loss the file is decoded again.
    if (!_renderTarget && !_decoded.data && _pixels.empty() && !_path.empty()) {
        auto data = FileUtils::getInstance()->getDataFromFile(_path);
        if (!image::decodePixels(data.data(), data.size(), _premultiplied, _decoded) ||
            !(_fromFile ? fitDecoded(_decoded)
                        : _decoded.width == _pixelsWide && _decoded.height == _pixelsHigh))
            _decoded = image::Pixels{};
    }
    if (!_renderTarget && !_decoded.data && _pixels.empty()) return false;
    const uint8_t* source = _decoded.data ? _decoded.data.get() : _pixels.data();
    const int wide = _decoded.data ? _decoded.width : _pixelsWide;
    const int high = _decoded.data ? _decoded.height : _pixelsHigh;
    GLuint n = _name;
    if (!n) glGenTextures(1, &n);
    if (!n) return false;
    _name = n;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, n);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    dropWarmPages(); // its pages are what the driver's allocation takes next
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, wide, high, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _renderTarget ? nullptr : source);
    setBytesInGL((size_t)wide * high * 4);
    _halvedWidth = wide != _pixelsWide;
    _halvedHeight = high != _pixelsHigh;
    _beenInGL = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _paramsDirty = true;
    _glGeneration = gl::generation();
    _pixelsDirty = false;
    _partial = false;
    _decoded = image::Pixels{};
    if (!_renderTarget) {
        _pixels.clear();
        _pixels.shrink_to_fit();
    }
    return true;
}

bool Texture2D::uploadPart(size_t maxBytes) {
    if (!gl::isReady() || _undecodable) return false;
    bool warmingStarted = false; // by this call: its storage waits for a later one, however quick the worker
    if (_pending) {
        if (!takeDecoded()) return false;
        if (!_warm) {
            _warm = warmPagesFor((size_t)_decoded.width * _decoded.height * 4, _decoded.height);
            warmingStarted = _warm != nullptr;
        }
        _warming = true;
    }
    if (_warming) {
        // Wanted whole now (a draw): the storage is made at once, touched or not.
        if (_warm && maxBytes != SIZE_MAX && (warmingStarted || !warmPagesReady(*_warm))) return false;
        dropWarmPages();
        GLuint n = 0;
        glGenTextures(1, &n);
        if (!n) return false;
        _name = n;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, n);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _decoded.width, _decoded.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        setBytesInGL((size_t)_decoded.width * _decoded.height * 4);
        _halvedWidth = _decoded.width != _pixelsWide;
        _halvedHeight = _decoded.height != _pixelsHigh;
        _beenInGL = true;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _paramsDirty = true;
        _glGeneration = gl::generation();
        _uploadedRows = 0;
        _partial = true;
    }
    if (!_partial) return _glGeneration == gl::generation();
    // Rows uploaded into a context that has gone mean nothing: the next draw uploads it whole.
    if (_glGeneration != gl::generation()) return false;
    const int wide = _decoded.width, high = _decoded.height;
    const size_t rowBytes = (size_t)wide * 4;
    const int rows = (int)std::clamp<size_t>(maxBytes / rowBytes, 1, (size_t)(high - _uploadedRows));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _uploadedRows, wide, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    _decoded.data.get() + (size_t)_uploadedRows * rowBytes);
    _uploadedRows += rows;
    if (_uploadedRows < high) return false;
    _partial = false;
    _decoded = image::Pixels{};
    return true;
}

void Texture2D::reportNothingInGL() {
    if (_reportedNothing) return;
    _reportedNothing = true;
    ENG_ERROR("texture: picture '%s' drawn with nothing in GL",
              _path.empty() ? "(made in memory)" : _path.c_str());
}

bool Texture2D::releaseFromGL() {
    if (!_fromFile || _path.empty()) return false;
    if (_pending) return true; // not in GL: its decoding is on its way
    if (_name && gl::isReady() && _glGeneration == gl::generation()) {
        GLuint n = _name;
        glDeleteTextures(1, &n);
    }
    dropWarmPages();
    _name = 0;
    _glGeneration = 0;
    _lastDrawn = 0;
    _partial = false;
    _uploadedRows = 0;
    _pendingRows.clear();
    _decoded = image::Pixels{};
    if (_bytesInGL) setBytesInGL(0);
    submitDecoding(true);
    return true;
}

unsigned Texture2D::getName() {
    if (!gl::isReady()) return 0;
    if (_lastDrawn == 0) ++s_firstDraws;
    _lastDrawn = s_frame;
    if (_fromFile && _glGeneration == gl::generation() && _name && !_partial) {
        // The screen's pixels per point changed (a resized window) past what its storage suits.
        bool w = false, h = false;
        wantedHalving(w, h);
        if (w != _halvedWidth || h != _halvedHeight) {
            _decoded = image::Pixels{};
            upload();
        }
    }
    if (_glGeneration != gl::generation()) {
        // A name from an earlier context means nothing in this one.
        _name = 0;
        if (!upload()) return 0;
    } else if (_partial) {
        uploadPart(SIZE_MAX);
    } else if (_pixelsDirty) {
        upload();
    } else if (!_pendingRows.empty()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const Rows& r : _pendingRows)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r.top, _pixelsWide, r.count, GL_RGBA, GL_UNSIGNED_BYTE,
                            r.rgba.data());
    }
    _pendingRows.clear();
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
