/*
 * Draws a rectangle of a texture as one quad, with its corners already in world coordinates, and
 * queues it with the renderer. The init variants all end in initWithTexture, which resets flips,
 * trim offset, blend choice and frame; a sprite frame is then applied on top by setSpriteFrame.
 * Setters only store state, and draw works out positions, texture coordinates and colours from it
 * each time. Texture, frame and program state are shared objects that the sprite retains and swaps
 * through assignRetained.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <map>

namespace eng {

namespace {
// Puts a new object in a retained slot; null empties it. The new one is retained before the old
// one is released, in case the old one holds the last reference to it.
template <class T> void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// Frame names that were asked for and do not exist: logged once each.
void warnMissingFrame(const std::string& name) {
    // Shared by all sprites for the life of the process. Looking a name up inserts it as false, so
    // the first request passes and later ones return.
    static std::map<std::string, bool> warned;
    if (warned[name]) return;
    warned[name] = true;
    ENG_WARN("sprite: no sprite frame named '%s'", name.c_str());
}
} // namespace

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
    if (_spriteFrame) _spriteFrame->release();
    if (_programState) _programState->release();
}

Sprite* Sprite::create() {
    return createInitialized<Sprite>();
}

Sprite* Sprite::create(const std::string& filePath) {
    return createInitializedWith<Sprite>([&](Sprite& s) { return s.initWithFile(filePath); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createInitializedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createInitializedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // Without a texture the rectangle is empty, and draw skips an empty rectangle.
    const Rect whole =
        texture ? Rect(0, 0, (float)texture->getPixelsWide(), (float)texture->getPixelsHigh()) : Rect::ZERO;
    return createWithTexture(texture, whole);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createInitializedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture, rectInPixels); });
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithFile(const std::string& filePath) {
    Texture2D* tex = TextureCache::getInstance()->addImage(filePath);
    // Naming the class avoids the virtual call, so a subclass whose init calls this method is not
    // entered again.
    if (!tex) return Sprite::init();
    return initWithTexture(tex, Rect(0, 0, (float)tex->getPixelsWide(), (float)tex->getPixelsHigh()));
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        warnMissingFrame(frameName);
        return Sprite::init();
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return Sprite::init();
    // This order matters: initWithTexture clears the frame and the trim offset, which
    // setSpriteFrame then fills in along with the untrimmed size.
    initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated) {
    Node::init();
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _flippedX = _flippedY = false;
    _unflippedOffset = Vec2::ZERO;
    // Cleared before updateBlendFunc runs, otherwise a blend function set earlier would survive
    // and the new texture's alpha format would be ignored.
    _blendFuncSet = false;
    assignRetained(_spriteFrame, (SpriteFrame*)nullptr);
    assignRetained(_texture, texture);
    updateBlendFunc();
    setTextureRect(rectInPixels, rotated, rectInPixels.size);
    return true;
}

// A picture that cannot be loaded empties the sprite, whereas setSpriteFrame with an unknown name
// keeps the current picture. Flips and an explicitly set blend function are kept.
void Sprite::setTexture(const std::string& filePath) {
    Texture2D* tex = TextureCache::getInstance()->addImage(filePath);
    assignRetained(_spriteFrame, (SpriteFrame*)nullptr);
    assignRetained(_texture, tex);
    updateBlendFunc();
    _unflippedOffset = Vec2::ZERO;
    Rect r = tex ? Rect(0, 0, (float)tex->getPixelsWide(), (float)tex->getPixelsHigh()) : Rect::ZERO;
    setTextureRect(r, false, r.size);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) assignRetained(_spriteFrame, (SpriteFrame*)nullptr);
    assignRetained(_texture, texture);
    updateBlendFunc();
    // An existing rectangle stays, so textures with the same layout can be exchanged under it;
    // only a sprite with zero size takes the whole texture.
    if (texture && _rect.size == Size::ZERO)
        setTextureRect(Rect(0, 0, (float)texture->getPixelsWide(), (float)texture->getPixelsHigh()));
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        warnMissingFrame(frameName);
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame during the swap, so nothing released or called on the way can take it away
    // before its fields are read and the slot has its own reference.
    frame->retain();
    assignRetained(_texture, frame->getTexture());
    updateBlendFunc();
    _unflippedOffset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    assignRetained(_spriteFrame, frame);
    frame->release();
}

void Sprite::setTextureRect(const Rect& rectInPixels) {
    setTextureRect(rectInPixels, false, rectInPixels.size);
}

// The rectangle's size is that of the upright picture even when it is stored rotated; draw swaps
// the sides when it samples. The untrimmed size becomes the content size, so frames trimmed
// differently keep the same box and anchor point.
void Sprite::setTextureRect(const Rect& rectInPixels, bool rotated, const Size& untrimmedSize) {
    _rect = rectInPixels;
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::setFlippedX(bool flipped) {
    _flippedX = flipped;
}
void Sprite::setFlippedY(bool flipped) {
    _flippedY = flipped;
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
    _blendFunc = blend;
    // From now on texture changes leave the blend function alone, until initWithTexture clears the
    // flag.
    _blendFuncSet = true;
}

void Sprite::updateBlendFunc() {
    if (_blendFuncSet) return;
    _blendFunc = (!_texture || _texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Sprite::setGLProgramState(GLProgramState* state) {
    assignRetained(_programState, state);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    if (!renderer || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    // Fully transparent: nothing would reach the screen with the usual blend functions.
    if (_displayedOpacity == 0 &&
        (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED || _blendFunc == BlendFunc::ALPHA_NON_PREMULTIPLIED ||
         _blendFunc == BlendFunc::ADDITIVE))
        return;
    // The trimmed picture sits inside the untrimmed content box, moved by the frame's offset.
    Vec2 offset = _unflippedOffset;
    // Mirroring swaps the trimmed margins, so the offset changes sign. For a box 100 wide, a
    // picture 60 wide and offset 10, the picture spans 30 to 90; flipped, it spans 10 to 70.
    if (_flippedX) offset.x = -offset.x;
    if (_flippedY) offset.y = -offset.y;
    const float w = _rect.size.width, h = _rect.size.height;
    const float x1 = offset.x + (_contentSize.width - w) * 0.5f;
    const float y1 = offset.y + (_contentSize.height - h) * 0.5f;
    const float x2 = x1 + w, y2 = y1 + h;

    // Texture coordinates: v grows downwards through the picture's rows.
    float left = 0, right = 1, top = 0, bottom = 1;
    // Without a usable texture the 0 to 1 defaults stay, which also avoids dividing by zero.
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0) {
        const float tw = (float)_texture->getPixelsWide(), th = (float)_texture->getPixelsHigh();
        // A 40 by 60 picture stored rotated covers 60 by 40 pixels of the texture. At origin (20,
        // 10) in a 200 by 100 texture that gives left 0.1, right 0.4, top 0.1 and bottom 0.5.
        const float rw = _rectRotated ? h : w, rh = _rectRotated ? w : h;
        left = _rect.origin.x / tw;
        right = (_rect.origin.x + rw) / tw;
        top = _rect.origin.y / th;
        bottom = (_rect.origin.y + rh) / th;
    }
    V2F_C4B_T2F_Quad q;
    if (!_rectRotated) {
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        q.bl.u = left, q.bl.v = bottom;
        q.br.u = right, q.br.v = bottom;
        q.tl.u = left, q.tl.v = top;
        q.tr.u = right, q.tr.v = top;
    } else {
        // Packed turned a quarter clockwise: the picture's left edge runs along the region's top.
        if (_flippedX) std::swap(top, bottom);
        // The picture's horizontal axis runs along v here, so the two flips swap the opposite
        // pairs from the upright case.
        if (_flippedY) std::swap(left, right);
        q.bl.u = left, q.bl.v = top;
        q.br.u = left, q.br.v = bottom;
        q.tl.u = right, q.tl.v = top;
        q.tr.u = right, q.tr.v = bottom;
    }
    // Transforming the corners here, rather than per draw call, lets sprites with different
    // transforms share one call.
    q.bl.vertices = transform.apply(Vec2(x1, y1));
    q.br.vertices = transform.apply(Vec2(x2, y1));
    q.tl.vertices = transform.apply(Vec2(x1, y2));
    q.tr.vertices = transform.apply(Vec2(x2, y2));

    const float a = _displayedOpacity / 255.f;
    // A source factor of ONE means the blending will not multiply by alpha, so the colour has to
    // be multiplied here.
    const bool premultiply = _blendFunc.src == BlendFunc::ONE;
    const float k = premultiply ? a : 1.f;
    // Adding 0.5 rounds to the nearest value, and 255 still fits a byte. Red 200 at opacity 128
    // becomes 100 when premultiplied and stays 200 otherwise.
    Color4B c((uint8_t)(_displayedColor.r * k + 0.5f), (uint8_t)(_displayedColor.g * k + 0.5f),
              (uint8_t)(_displayedColor.b * k + 0.5f), _displayedOpacity);
    q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
    renderer->addQuads(_globalZOrder, _texture, _programState, _blendFunc, &q, 1);
}

} // namespace eng
