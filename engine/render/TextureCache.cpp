#include "engine/render/TextureCache.h"
#include "engine/render/PictureDecoder.h"
#include "engine/base/Singletons.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace eng {

TextureCache* TextureCache::getInstance() {
    // Never destroyed: what it holds stays reachable to the end of the process instead of being
    // cut loose by static destruction.
    static TextureCache* instance = nullptr;
    return Singletons::getKept(instance, [] { instance->removeAllTextures(); });
}

namespace {
constexpr size_t kMaxAheadBytes = 4u << 20;

// One key per file, whichever way the path was written.
std::string keyFor(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}
} // namespace

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = keyFor(path);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto data = FileUtils::getInstance()->getDataFromFile(path);
    const bool missing = data.empty();
    // Decoded on a worker thread from here on; the first draw uploads it.
    Texture2D* tex = missing ? nullptr : Texture2D::createWithImageFile(std::move(data));
    if (!tex) {
        if (!_failed[key]) {
            _failed[key] = true;
            ENG_WARN("texture: cannot load picture '%s' (%s)", path.c_str(),
                     missing ? "missing or unreadable"
                             : "does not decode, or larger than 8192 pixels a side or 16 megapixels");
        }
        return nullptr;
    }
    _failed.erase(key);
    tex->setPath(key);
    tex->retain();
    _textures[key] = tex;
    _cacheChanged = true;
    return tex;
}

Texture2D* TextureCache::addImage(const std::string& path, const Size& mostDrawnSize) {
    // Held so that no worker starts on the picture before it knows how it is drawn.
    if (!_deferring) PictureDecoder::holdBackground(true);
    Texture2D* tex = addImage(path);
    if (tex && tex->getPixelsWide() > 0 && tex->getPixelsHigh() > 0)
        tex->setMostDrawnScale(mostDrawnSize.width / (float)tex->getPixelsWide(),
                               mostDrawnSize.height / (float)tex->getPixelsHigh());
    if (!_deferring) PictureDecoder::holdBackground(false);
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = _textures.find(path);
    if (it == _textures.end()) it = _textures.find(keyFor(path));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        if (it->second == texture) return;
        it->second->release();
    }
    texture->retain();
    _textures[key] = texture;
    _cacheChanged = true;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = _textures.find(path);
    if (it == _textures.end()) it = _textures.find(keyFor(path));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::removeTextureIfUnused(const std::string& path) {
    auto it = _textures.find(path);
    if (it == _textures.end()) it = _textures.find(keyFor(path));
    if (it == _textures.end() || it->second->getReferenceCount() != 1) return false;
    it->second->release();
    _textures.erase(it);
    return true;
}

size_t TextureCache::getDecodedBytes() const {
    size_t bytes = 0;
    for (const auto& [key, tex] : _textures)
        bytes += tex->getDecodedBytes();
    return bytes;
}

void TextureCache::deferDecodingToNextFrame() {
    _deferring = true;
    _drawnWhileDeferring = false;
    PictureDecoder::holdBackground(true);
}

int TextureCache::releaseIdle(unsigned idleFrames) {
    const unsigned now = Texture2D::getFrameCount();
    _cacheChanged = false;
    _firstDrawsSeen = Texture2D::getFirstDrawCount();
    _oldestDrawn = 0;
    int released = 0;
    for (auto& [key, tex] : _textures) {
        if (tex->isFromFile() && !tex->isHeldInGL() && tex->getLastDrawnFrame() != 0 &&
            now - tex->getLastDrawnFrame() > idleFrames && tex->getOwnBytesInGL() > 0 && tex->releaseFromGL())
            ++released;
        const unsigned drawn = tex->getLastDrawnFrame();
        if (drawn != 0 && (_oldestDrawn == 0 || drawn < _oldestDrawn)) _oldestDrawn = drawn;
    }
    return released;
}

bool TextureCache::idleWalkDue() const {
    return _cacheChanged || Texture2D::getFirstDrawCount() != _firstDrawsSeen ||
           (_oldestDrawn != 0 && Texture2D::getFrameCount() - _oldestDrawn > kIdleFrames);
}

bool TextureCache::releaseFromGL(const std::string& path) {
    Texture2D* tex = getTextureForKey(path);
    return tex && tex->releaseFromGL();
}

Texture2D* TextureCache::prepare(const std::string& path) {
    Texture2D* tex = addImage(path);
    if (tex && !tex->isUploaded() &&
        std::none_of(_prepared.begin(), _prepared.end(), [tex](const auto& t) { return t.get() == tex; }))
        _prepared.emplace_back(tex);
    return tex;
}

void TextureCache::frameShown() {
    if (!_deferring) return;
    _deferring = false;
    _drawnWhileDeferring = false;
    PictureDecoder::holdBackground(false);
}

bool TextureCache::uploadAhead(size_t maxBytes) {
    // Most frames draw again everything in GL: the walk over every texture waits until one may
    // have gone undrawn long enough.
    if (idleWalkDue()) releaseIdle(kIdleFrames);
    Texture2D::countFrame();
    if (_deferring) {
        // Drawn but not yet shown: the pictures wait until it is. Where nobody presents frames
        // (a scene driven without a window loop), they go at the end of the frame after.
        if (_drawnWhileDeferring)
            frameShown();
        else
            _drawnWhileDeferring = true;
        return false;
    }
    // Drawn meanwhile, or gone from the cache: nothing left to do for them.
    std::erase_if(_prepared, [](const RefPtr<Texture2D>& tex) {
        return tex->isUploaded() || tex->getReferenceCount() == 1;
    });
    for (const RefPtr<Texture2D>& tex : _prepared) {
        // The driver fills a texture's whole storage when it is made (5 ms or more for a screen-
        // sized picture here): such a picture goes up when it is first drawn.
        if ((size_t)tex->getStoredWide() * tex->getStoredHigh() * 4 > kMaxAheadBytes) continue;
        if (!tex->isReadyToUpload()) continue;
        tex->uploadPart(maxBytes);
        return true;
    }
    return false;
}

void TextureCache::removeAllTextures() {
    _prepared.clear();
    for (auto& [key, tex] : _textures)
        tex->release();
    _textures.clear();
    _failed.clear();
    // After the textures, whose pictures nobody will take now leave the waiting line with them.
    if (_deferring) frameShown();
}

} // namespace eng
