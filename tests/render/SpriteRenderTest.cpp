// Sprites on a real GL context: placement, colour, ordering, opacity cascade, batching, and the
// empty sprite a missing picture leaves.
#include "tests/support/GLTestContext.h"

#include "engine/render/ImageIO.h"

using namespace eng;
using namespace lumora_test;

namespace {

// Each test builds a small scene from generated pictures, renders it through the fixture's GL
// context, then reads back single pixels or the renderer's frame statistics. Pixel checks place
// their samples from the sprite geometry, where y grows upwards and the background is black.
// Checks on batching count draw calls and quads instead, since a frame can look right and still be
// drawn wastefully.
const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), WHITE(255, 255, 255, 255),
    BLACK(0, 0, 0, 255);

// Builds a one-colour texture flagged as straight (not premultiplied) alpha. The pixel buffer dies
// on return, so the texture must not depend on it afterwards.
Texture2D* solidTexture(int w, int h, Color4B c) {
    auto px = solidPixels(w, h, c);
    return Texture2D::createWithPixels(px.data(), w, h, false);
}

class SpriteRender : public GLTest {};

// One row of the placement table. `expected` is the colour at `inside`; the pixel at `outside`
// must stay background black. Both points sit close to the picture, so a wrong anchor, scale or
// turn moves an edge across one of them.
struct PlacementCase {
    const char* name;
    Vec2 anchor;
    float rotation, scale;
    uint8_t opacity;
    Color3B tint;
    Vec2 inside;  // a point the sprite covers
    Vec2 outside; // a point next to it that it must not cover
    Color4B expected;
};

} // namespace

// The covered area follows from anchor, scale and rotation. With a bottom-left anchor and scale 2
// the picture spans x 100 to 140 and y 100 to 120, so (139, 119) is covered and (141, 110) is not.
// Turned 90 degrees clockwise, the 40-point side hangs down instead: x 100 to 120, y 60 to 100,
// which holds (110, 62).
TEST_F(SpriteRender, LandsWhereTransformAndColourSay) {
    // A 20 × 10 white picture placed at (100, 100).
    const PlacementCase cases[] = {
        {"bottom-left anchor, scale 2", Vec2(0, 0), 0, 2, 255, Color3B::WHITE, {139, 119}, {141, 110}, WHITE},
        {"centre anchor", Vec2(0.5f, 0.5f), 0, 1, 255, Color3B::WHITE, {91, 96}, {111, 100}, WHITE},
        // Clockwise: the picture's right side swings down below the anchor.
        {"rotated 90 clockwise", Vec2(0, 0), 90, 2, 255, Color3B::WHITE, {110, 62}, {130, 110}, WHITE},
        {"half opacity, red tint",
         Vec2(0, 0),
         0,
         1,
         128,
         Color3B::RED,
         {110, 105},
         {125, 105},
         Color4B(128, 0, 0, 255)},
        {"green tint", Vec2(1, 1), 0, 1, 255, Color3B::GREEN, {85, 95}, {101, 95}, GREEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = makeScene();
        Sprite* s = Sprite::createWithTexture(solidTexture(20, 10, WHITE));
        s->setAnchorPoint(c.anchor);
        s->setPosition(100, 100);
        s->setRotation(c.rotation);
        s->setScale(c.scale);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        scene->addChild(s);
        gl->render(scene);
        // Tinting and blending round to 8 bits, hence a tolerance of 3; the untouched background
        // below is compared exactly.
        EXPECT_TRUE(near(gl->pixel((int)c.inside.x, (int)c.inside.y), c.expected, 3));
        EXPECT_TRUE(near(gl->pixel((int)c.outside.x, (int)c.outside.y), BLACK, 0));
        // Drains the pool after each case, so objects that it alone holds do not pile up through
        // the loop.
        AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(SpriteRender, QuadrantsKeepTheirPlaceAndFlip) {
    auto px = quadrantPixels(40, 40, RED, GREEN, BLUE, WHITE);
    // Both passes share this texture, so the pool is not drained between them as in the placement
    // test.
    Texture2D* tex = Texture2D::createWithPixels(px.data(), 40, 40, false);
    for (bool flipX : {false, true}) {
        SCOPED_TRACE(flipX ? "flipped x" : "plain");
        Scene* scene = makeScene();
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(100, 100);
        s->setFlippedX(flipX);
        scene->addChild(s);
        gl->render(scene);
        // The sprite spans 80 to 120 on both axes, so these four points are the quadrant centres.
        // Flipping in x swaps left with right and leaves top and bottom alone.
        EXPECT_TRUE(near(gl->pixel(90, 110), flipX ? GREEN : RED)); // top left
        EXPECT_TRUE(near(gl->pixel(110, 110), flipX ? RED : GREEN));
        EXPECT_TRUE(near(gl->pixel(90, 90), flipX ? WHITE : BLUE)); // bottom left
        EXPECT_TRUE(near(gl->pixel(110, 90), flipX ? BLUE : WHITE));
    }
}

TEST_F(SpriteRender, GlobalZOrderBeatsTreeOrder) {
    Scene* scene = makeScene();
    Sprite* green = Sprite::createWithTexture(solidTexture(40, 40, GREEN));
    Sprite* red = Sprite::createWithTexture(solidTexture(40, 40, RED));
    green->setPosition(100, 100);
    // Green spans x 80 to 120 and red 90 to 130: x = 105 lies in the overlap and shows the order,
    // while x = 125 is red alone.
    red->setPosition(110, 100);
    green->setGlobalZOrder(1);
    scene->addChild(green);
    scene->addChild(red); // later in the tree, but lower global z
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(105, 100), GREEN));
    EXPECT_TRUE(near(gl->pixel(125, 100), RED));

    // Equal global z: tree order, with negative local z children under their parent.
    green->setGlobalZOrder(0);
    Sprite* child = Sprite::createWithTexture(solidTexture(10, 10, BLUE));
    // Child positions count from the parent's bottom-left corner, here (90, 80), so the child is
    // centred on (110, 100).
    child->setPosition(20, 20); // the middle of the red sprite
    red->addChild(child, -1);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(105, 100), RED));
    EXPECT_TRUE(near(gl->pixel(110, 100), RED)); // the child is hidden under its parent
}

TEST_F(SpriteRender, CascadingOpacityDimsChildren) {
    for (bool cascade : {true, false}) {
        SCOPED_TRACE(cascade ? "cascading" : "not cascading");
        Scene* scene = makeScene();
        Node* parent = Node::create();
        parent->setCascadeOpacityEnabled(cascade);
        scene->addChild(parent);
        Sprite* s = Sprite::createWithTexture(solidTexture(20, 20, WHITE));
        s->setPosition(100, 100);
        parent->addChild(s);
        // The plain node draws nothing itself, so its opacity shows only through the child: white
        // at 64 of 255 over black gives 64 per channel, or full white without the cascade.
        parent->setOpacity(64);
        gl->render(scene);
        Color4B c = gl->pixel(100, 100);
        EXPECT_TRUE(near(c, cascade ? Color4B(64, 64, 64, 255) : WHITE, 3))
            << (int)c.r << "," << (int)c.g << "," << (int)c.b << "," << (int)c.a;
    }
}

TEST_F(SpriteRender, StraightAndPremultipliedPicturesBlendAlike) {
    // Half-transparent red over black, loaded through the PNG decoder (premultiplied at load)
    // and handed over as straight pixels: both must show the same dark red.
    auto px = solidPixels(8, 8, Color4B(255, 0, 0, 128));
    std::vector<uint8_t> png;
    ASSERT_TRUE(image::encodePNG(px.data(), 8, 8, 4, png));
    Texture2D* decoded = Texture2D::createWithImageData(png);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(decoded->hasPremultipliedAlpha());
    EXPECT_EQ(decoded->getPixels()[0], 128); // colour multiplied by alpha
    Texture2D* straight = Texture2D::createWithPixels(px.data(), 8, 8, false);

    Scene* scene = makeScene();
    Sprite* a = Sprite::createWithTexture(decoded);
    Sprite* b = Sprite::createWithTexture(straight);
    // The sprite takes its blend function from the texture's alpha flag. Blending the decoded
    // picture as straight would apply alpha twice and give a red of about 64 instead of 128.
    EXPECT_EQ(a->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(b->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    a->setPosition(50, 50);
    b->setPosition(150, 50);
    scene->addChild(a);
    scene->addChild(b);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(50, 50), Color4B(128, 0, 0, 255), 3));
    EXPECT_TRUE(near(gl->pixel(150, 50), Color4B(128, 0, 0, 255), 3));
}

TEST_F(SpriteRender, MissingPictureGivesAnEmptySpriteAndOneLogLine) {
    int warnings = 0;
    // Counts only lines that name the missing picture, so anything logged for the missing frame
    // below does not matter. Three sprites ask for the same path, yet only the first failure may
    // be logged.
    setLogSink([&](LogLevel, const std::string& line) {
        if (line.find("no-such-picture.png") != std::string::npos) ++warnings;
    });
    Scene* scene = makeScene();
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create("assets/no-such-picture.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getContentSize(), Size::ZERO);
        // Puts the sprite well inside the area searched for ink, so anything drawn by mistake
        // would be found.
        s->setPosition(100, 100);
        scene->addChild(s);
    }
    Sprite* frameless = Sprite::createWithSpriteFrameName("no-such-frame.png");
    ASSERT_NE(frameless, nullptr);
    scene->addChild(frameless);
    gl->render(scene);
    setLogSink(nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 0u);
    EXPECT_EQ(gl->inkCount(0, 0, 200, 200), 0);
}

TEST_F(SpriteRender, OneSheetIsOneDrawCallAndTextureSwitchesCount) {
    auto px = quadrantPixels(64, 64, RED, GREEN, BLUE, WHITE);
    Texture2D* sheet = Texture2D::createWithPixels(px.data(), 64, 64, false);
    Texture2D* other = solidTexture(8, 8, WHITE);
    // Two different regions of one texture: changing the region must not break a batch.
    SpriteFrame* frames[2] = {SpriteFrame::create(sheet, Rect(0, 0, 32, 32)),
                              SpriteFrame::create(sheet, Rect(32, 32, 32, 32))};

    Scene* scene = makeScene();
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frames[i % 2]);
        s->setPosition((float)(i % 20) * 10, (float)(i / 20) * 20);
        scene->addChild(s);
    }
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);
    EXPECT_EQ(gl->renderer()->getFrameStats().quads, 200u);

    Scene* mixed = makeScene();
    for (int i = 0; i < 200; ++i) {
        // Alternating textures make every neighbour differ, so nothing merges: 200 sprites, 200
        // calls. Both textures hold straight alpha, which leaves the texture as the only
        // difference. Sprites are drawn in tree order, not regrouped by texture.
        Sprite* s = i % 2 ? Sprite::createWithTexture(other) : Sprite::createWithSpriteFrame(frames[0]);
        s->setPosition((float)(i % 20) * 10, (float)(i / 20) * 20);
        mixed->addChild(s);
    }
    gl->render(mixed);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 200u);

    // A different blend function breaks a batch just like a texture does.
    Scene* blends = makeScene();
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
        // Two sprites with the default blend followed by two additive ones form two runs, hence
        // two calls.
        if (i >= 2) s->setBlendFunc(BlendFunc::ADDITIVE);
        blends->addChild(s);
    }
    gl->render(blends);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 2u);
}

TEST_F(SpriteRender, ManyQuadsOverflowTheBufferWithoutLoss) {
    // More vertices than 16-bit indices can address in one buffer load.
    Texture2D* tex = solidTexture(4, 4, WHITE);
    Scene* scene = makeScene();
    // At four vertices each, 20000 quads need 80000 vertices, while 16-bit indices reach 65536, or
    // 16384 quads. One split is therefore enough, giving two calls.
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        // Shrinks the 4-point picture to one point, so the sprites fill a grid 200 wide and 100
        // high.
        s->setScale(0.25f);
        s->setPosition((float)(i % 200), (float)(i / 200));
        scene->addChild(s);
    }
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().quads, (unsigned)count);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 2u);
    // This point belongs to sprite 95 * 200 + 150 = 19150, beyond the 16384 that the first load
    // can hold at most.
    EXPECT_TRUE(near(gl->pixel(150, 95), WHITE)); // drawn from the second buffer load
}

TEST_F(SpriteRender, ReorderedQuadsOverflowTheBufferWithoutLoss) {
    // The same overflow when the global z-order reverses the tree order, so that every quad is
    // moved by the sort before it is sent; the rows drawn last in tree order go out first. The tint
    // shows that each quad's colour travels with its corners.
    Texture2D* tex = solidTexture(4, 4, WHITE);
    Scene* scene = makeScene();
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setScale(0.25f);
        s->setPosition((float)(i % 200), (float)(i / 200));
        s->setGlobalZOrder((float)(count - i));
        s->setColor(Color3B::RED);
        scene->addChild(s);
    }
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().quads, (unsigned)count);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 2u);
    for (const auto& [x, y] : {std::pair{150, 95}, std::pair{1, 1}, std::pair{198, 98}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(near(gl->pixel(x, y), RED));
    }
}
