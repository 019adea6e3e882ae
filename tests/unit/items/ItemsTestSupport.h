#pragma once
// Headless set-up shared by the item tests: tiny textures and sprite frames of known sizes under
// the names the items and effects use, a running scene and a fixed 1/60 s frame.
#include "engine/Engine.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace items_test {

constexpr float kFrame = 1.f / 60.f;

inline const std::vector<std::string>& tileFrameNames() {
    static const std::vector<std::string> names = {"tile_1.png",    "tile_2.png",     "tile_3.png",
                                                   "tile_4.png",    "tile_stone.png", "tile_stone_1.png",
                                                   "supernova.png", "black.png",      "gammaray.png"};
    return names;
}

// Effect pictures and the widths the tests give them.
struct Picture {
    const char* path;
    int width;
};
inline const std::vector<Picture>& effectPictures() {
    static const std::vector<Picture> pictures = {
        {"assets/effects/gammaRayBurst.png", 32},       {"assets/effects/gammaRay.png", 8},
        {"assets/effects/supernovaDistortion.png", 40}, {"assets/effects/supernovaShine.png", 20},
        {"assets/effects/blackholeSpiral.png", 25},     {"assets/effects/particle.png", 4}};
    return pictures;
}

inline eng::Texture2D* makeTexture(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    return eng::Texture2D::createWithPixels(pixels.data(), w, h, true);
}

// The cache key a picture path is stored under (its full path when the file exists).
inline std::string textureKey(const std::string& path) {
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::reset();
        srand48(20261223);
        auto* frames = eng::SpriteFrameCache::getInstance();
        frames->removeSpriteFrames();
        // Each name gets its own frame (all 64 × 64) so the shown picture can be told apart.
        for (const auto& name : tileFrameNames()) {
            frames->addSpriteFrame(eng::SpriteFrame::create(makeTexture(1, 1), eng::Rect(0, 0, 64, 64), false,
                                                            eng::Vec2::ZERO, eng::Size(64, 64)),
                                   name);
        }
        auto* textures = eng::TextureCache::getInstance();
        for (const auto& picture : effectPictures())
            textures->addTexture(makeTexture(picture.width, picture.width), textureKey(picture.path));
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }

    void TearDown() override {
        eng::Director::reset();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::getInstance()->clear();
    }

    static eng::SpriteFrame* frame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    static void step(int frames) {
        for (int i = 0; i < frames; ++i)
            eng::Director::getInstance()->stepLogic(kFrame);
    }

    eng::Scene* scene = nullptr;
};

} // namespace items_test
