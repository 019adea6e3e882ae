#include "tests/support/TestSupport.h"

#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <vector>

namespace lumora_test {

eng::Texture2D* solidTexture(int w, int h) {
    // The cast comes first so that the product is computed in size_t; 255 in all four bytes is
    // opaque white.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    return eng::Texture2D::createWithPixels(pixels.data(), w, h, true);
}

std::string textureKey(const std::string& path) {
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

void addPicture(const std::string& path, int w, int h) {
    eng::TextureCache::getInstance()->addTexture(solidTexture(w, h), textureKey(path));
}

void addFrame(const std::string& name, int w, int h, int texW, int texH) {
    // A zero or negative texture side falls back to the frame's side, each axis on its own.
    eng::Texture2D* texture = solidTexture(texW > 0 ? texW : w, texH > 0 ? texH : h);
    const eng::Size size(static_cast<float>(w), static_cast<float>(h));
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::create(texture, eng::Rect(0, 0, size.width, size.height), false, eng::Vec2::ZERO,
                                 size),
        name);
}

void stepFrames(int n) {
    for (int i = 0; i < n; ++i)
        eng::Director::getInstance()->stepLogic(kFrame);
}

} // namespace lumora_test
