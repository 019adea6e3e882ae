#pragma once
// Headless set-up shared by the item tests: tiny textures and sprite frames of known sizes under
// the names the items and effects use, a running scene and a fixed 1/60 s frame.
#include "engine/Engine.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace items_test {

using lumora_test::kFrame;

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

using lumora_test::textureKey;

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumora_test::resetProcessState();
        srand48(20261223);
        // Each name gets its own frame (all 64 × 64) so the shown picture can be told apart.
        for (const auto& name : tileFrameNames())
            lumora_test::addFrame(name, 64, 64, 1, 1);
        for (const auto& picture : effectPictures())
            lumora_test::addPicture(picture.path, picture.width, picture.width);
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }

    void TearDown() override { lumora_test::resetProcessState(); }

    static eng::SpriteFrame* frame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    static void step(int frames) { lumora_test::stepFrames(frames); }

    eng::Scene* scene = nullptr;
};

} // namespace items_test
