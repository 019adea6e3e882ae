/*
 * Builds frames that describe a rectangle of a texture and hold a reference to that texture from
 * creation to destruction.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return createInitializedWith<SpriteFrame>([&](SpriteFrame& f) {
        f._texture = texture;
        if (texture) texture->retain();
        f._rect = rectInPixels;
        f._rotated = rotated;
        f._offset = offset;
        f._originalSize = originalSize;
        return true;
    });
}

// An untrimmed, unrotated frame: the original size is the rectangle's own, so the centres coincide
// and the offset is zero.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels) {
    return create(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

} // namespace eng
