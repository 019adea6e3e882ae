// The percentile stars on a real GL context, drawn from the HUD sheet: the part of the strip past
// the value is dimmed, and lit and dimmed parts go out with the sheet's other pictures in one call.
#include "tests/support/GLTestContext.h"

#include "engine/render/SpriteFrameCache.h"
#include "ui/StarsUI.h"

using namespace lumora_test;

namespace {

class StarsRender : public GLTest {
protected:
    // The result of loading the sheet is not checked here, so each test first looks up a frame it
    // needs and skips when that frame is absent.
    void SetUp() override {
        GLTest::SetUp();
        eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/sprites/hud.plist");
    }

    // Stretches the strip from the window's left edge to its right edge, so a share of the strip's
    // width is the same share of the window's. At 500 pixels wide, the strip's middle falls on
    // column 250, where rightHalf starts summing.
    StarsUI* stripAcrossTheWindow(eng::Scene* scene, float fraction) {
        StarsUI* stars = StarsUI::create();
        stars->setAnchorPoint(eng::Vec2(0, 0));
        stars->setPosition(0, 0);
        stars->setScale(gl->width() / stars->getContentSize().width);
        stars->setPercentage(fraction);
        scene->addChild(stars);
        return stars;
    }

    struct Half {
        long colour = 0; // colourfulness (max − min channel)
        long light = 0;  // brightest channel
    };
    // Both summed over the strip's right half.
    Half rightHalf(float fraction) {
        eng::Scene* scene = makeScene();
        StarsUI* stars = stripAcrossTheWindow(scene, fraction);
        gl->render(scene);
        std::vector<uint8_t> px = gl->readAll();
        Half sum;
        // The strip stands on the window's bottom edge and the pixels are read from the bottom row
        // up, so its rows come first. The loop also stops at the window's height, which keeps the
        // index inside the buffer.
        const int h = (int)(stars->getContentSize().height * stars->getScale());
        for (int y = 0; y < std::min(h, gl->height()); ++y)
            for (int x = gl->width() / 2; x < gl->width(); ++x) {
                const uint8_t* p = &px[((size_t)y * gl->width() + x) * 4];
                // A grey pixel (90, 90, 90) adds 0 to colour and 90 to light, while (250, 200, 50)
                // adds 200 and 250. This tells faded stars from missing ones.
                sum.colour += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
                sum.light += std::max({p[0], p[1], p[2]});
            }
        return sum;
    }
};

} // namespace

TEST_F(StarsRender, ThePartPastThePercentileIsDimmed) {
    if (!eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("go_stars_dim.png"))
        GTEST_SKIP() << "the HUD sheet is not built";
    gl->setSize(500, 200);
    const Half full = rightHalf(1.f);
    const Half empty = rightHalf(0.f);
    EXPECT_GT(full.colour, 0);
    EXPECT_GT(full.colour, 2 * empty.colour);
    EXPECT_GT(empty.light, 0) << "the dimmed stars still show";
    EXPECT_GT(full.light, empty.light);
}

TEST_F(StarsRender, LitAndDimmedStarsDrawInOneCallWithTheHudPictures) {
    if (!eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("button_share.png"))
        GTEST_SKIP() << "the HUD sheet is not built";
    gl->setSize(500, 300);
    eng::Scene* scene = makeScene();
    eng::Sprite* share = eng::Sprite::createWithSpriteFrameName("button_share.png");
    share->setPosition(250, 200);
    scene->addChild(share);
    // Added between the two HUD pictures, so a strip that needed another texture would split the
    // batch. At 0.5 it has both a lit and a dimmed part.
    stripAcrossTheWindow(scene, 0.5f);
    eng::Sprite* replay = eng::Sprite::createWithSpriteFrameName("icon_replay.png");
    replay->setPosition(250, 250);
    scene->addChild(replay);
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);
    // Two quads for the strip's lit and dimmed parts, plus one each for the share and replay
    // pictures.
    EXPECT_EQ(gl->renderer()->getFrameStats().quads, 4u);
}
