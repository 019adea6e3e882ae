// Render textures: drawing into a target, showing it, and saving it as a PNG after the next frame.
#include "tests/support/GLTestContext.h"

#include "engine/render/ImageIO.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace eng;
using namespace lumora_test;

namespace {

class RenderTarget : public GLTestWithFolder {
protected:
    void SetUp() override {
        GLTestWithFolder::SetUp();
        FileUtils::getInstance()->setWritablePath(dir);
    }
    // Red over the top half, blue over the bottom-left quarter, half-transparent white at the
    // bottom right corner; the rest stays transparent.
    void drawInto(RenderTexture* rt) {
        const float w = (float)rt->getPixelsWide(), h = (float)rt->getPixelsHigh();
        LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), w, h / 2);
        top->setPosition(0, h / 2);
        LayerColor* bottomLeft = LayerColor::create(Color4B(0, 0, 255, 255), w / 4, h / 4);
        LayerColor* corner = LayerColor::create(Color4B(255, 255, 255, 128), 20, 20);
        corner->setPosition(w - 20, 0);
        rt->beginWithClear(0, 0, 0, 0);
        rt->visitNode(top);
        rt->visitNode(bottomLeft);
        rt->visitNode(corner);
        rt->end();
    }
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Written right after the next frame, or read at once and encoded and written on a worker (the
// share picture) with the callback in a later frame, at the latest when the run ends.
TEST_F(RenderTarget, SavesAValidPngOfExactSizeTheRightWayUpAfterTheNextFrame) {
    for (bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "in the background" : "after the frame");
        RenderTexture* rt = RenderTexture::create(700, 400);
        ASSERT_NE(rt, nullptr);
        drawInto(rt);
        int calls = 0;
        std::string written;
        ASSERT_TRUE(rt->saveToFile(
            "shareImage.png", true,
            [&](RenderTexture* r, const std::string& path) {
                EXPECT_EQ(r, rt);
                ++calls;
                written = path;
            },
            inBackground));
        EXPECT_EQ(calls, 0); // not before the next frame
        if (inBackground) {
            // The picture was read at the request: drawing over the target afterwards (the next
            // frame's) is not in the file.
            rt->beginWithClear(0, 1, 0, 1);
            rt->end();
        }
        Director::getInstance()->mainLoop(1.f / 60);
        if (inBackground) RenderTexture::finishBackgroundSaves();
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(written, FileUtils::getInstance()->getWritablePath() + "shareImage.png");

        auto png = readFile(written);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(image::decode(png.data(), png.size(), px, w, h));
        ASSERT_EQ(w, 700);
        ASSERT_EQ(h, 400);
        auto at = [&](int x, int yFromTop) {
            const uint8_t* p = &px[((size_t)yFromTop * w + x) * 4];
            return Color4B(p[0], p[1], p[2], p[3]);
        };
        EXPECT_TRUE(near(at(350, 10), Color4B(255, 0, 0, 255), 1));      // top row is red
        EXPECT_TRUE(near(at(10, 390), Color4B(0, 0, 255, 255), 1));      // bottom left blue
        EXPECT_TRUE(near(at(400, 300), Color4B(0, 0, 0, 0), 0));         // untouched: transparent
        EXPECT_TRUE(near(at(690, 395), Color4B(255, 255, 255, 128), 2)); // straight colour, half alpha
        Director::getInstance()->mainLoop(1.f / 60);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(RenderTarget, WritesOnlyOnceTheNextFrameIsDrawn) {
    // With a running scene drawn by the renderer, the file is written after that frame's drawing,
    // not at the start of its update.
    Director* d = Director::getInstance();
    d->setRenderBackend(gl->renderer());
    d->runWithScene(makeScene());
    d->mainLoop(1.f / 60);
    RenderTexture* rt = RenderTexture::create(32, 32);
    drawInto(rt);
    int calls = 0, callsSeenByTheUpdate = -1;
    ASSERT_TRUE(rt->saveToFile("frame.png", true,
                               [&](RenderTexture*, const std::string& p) { calls += !p.empty(); }));
    d->getScheduler()->performFunctionInNextFrame([&] { callsSeenByTheUpdate = calls; });
    d->mainLoop(1.f / 60);
    EXPECT_EQ(callsSeenByTheUpdate, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderTarget, RefusesBadNamesAndServesEveryAcceptedRequest) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    drawInto(rt);
    int refusedCalls = 0;
    for (const char* bad : {"", "/tmp/x.png", "../x.png", "a/../b.png", "x.jpg", "dir/", "./x.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rt->saveToFile(bad, true, [&](RenderTexture*, const std::string&) { ++refusedCalls; }));
    }
    std::vector<std::string> paths;
    auto cb = [&](RenderTexture*, const std::string& p) { paths.push_back(p); };
    EXPECT_TRUE(rt->saveToFile("one.png", true, cb));
    EXPECT_TRUE(rt->saveToFile("two.png", false, cb)); // while the first is pending
    Director::getInstance()->mainLoop(1.f / 60);
    EXPECT_EQ(refusedCalls, 0);
    ASSERT_EQ(paths.size(), 2u);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    auto png = readFile(paths[1]);
    ASSERT_TRUE(image::decode(png.data(), png.size(), px, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(px[3], 255); // saved without alpha: opaque
}

TEST_F(RenderTarget, ItsSpriteShowsTheContentUpright) {
    RenderTexture* rt = RenderTexture::create(100, 100);
    drawInto(rt);
    Scene* scene = makeScene();
    rt->getSprite()->setPosition(100, 100);
    scene->addChild(rt->getSprite());
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(100, 140), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(gl->pixel(55, 55), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(gl->pixel(100, 60), Color4B(0, 0, 0, 255), 0));

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(rt->readPixels(rgba));
    EXPECT_EQ(rgba.size(), 100u * 100 * 4);
    EXPECT_EQ(rgba[0], 255); // first row is the top: red
}
