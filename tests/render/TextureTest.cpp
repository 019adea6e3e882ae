// Textures: the cache, filtering, changing a sprite's picture, and life without a GL context
// (sizes and layout known, drawing a no-op) followed by a new renderer that rebuilds what it needs.
#include "tests/support/GLTestContext.h"

#include "engine/render/ImageIO.h"
#include "engine/render/PictureDecoder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace eng;
using namespace lumora_test;

namespace {

const Color4B RED(255, 0, 0, 255), BLUE(0, 0, 255, 255);

class Textures : public GLTestWithFolder {
protected:
    std::string picture(const std::string& name, int w, int h, Color4B c) {
        auto px = solidPixels(w, h, c);
        std::vector<uint8_t> png;
        EXPECT_TRUE(image::encodePNG(px.data(), w, h, 4, png));
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write((const char*)png.data(), (long)png.size());
        return path;
    }
};

const char* kShader = "varying vec2 v_texCoord;\nuniform float percent;\n"
                      "void main() { gl_FragColor = vec4(0.0, percent, 0.0, 1.0); }\n";

} // namespace

TEST_F(Textures, CacheSharesDropsUnusedAndRemembersFailures) {
    auto* cache = TextureCache::getInstance();
    const std::string a = picture("a.png", 4, 2, RED), b = picture("b.png", 2, 2, BLUE);
    Texture2D* ta = cache->addImage(a);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(cache->addImage(a), ta);
    EXPECT_EQ(cache->getTextureForKey(a), ta);
    EXPECT_EQ(ta->getPixelsWide(), 4);
    EXPECT_EQ(ta->getPixelsHigh(), 2);
    Texture2D* tb = cache->addImage(b);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    Sprite* user = Sprite::createWithTexture(tb);
    user->retain();
    AutoreleasePool::getInstance()->clear();
    // One picture by its path: only when the cache alone holds it.
    EXPECT_FALSE(cache->removeTextureIfUnused(b));
    EXPECT_EQ(cache->getTextureForKey(b), tb);
    EXPECT_FALSE(cache->removeTextureIfUnused(dir + "/none.png"));
    const std::string c = picture("c.png", 2, 2, RED);
    ASSERT_NE(cache->addImage(c), nullptr);
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(cache->removeTextureIfUnused(c));
    EXPECT_EQ(cache->getTextureForKey(c), nullptr);

    cache->removeUnusedTextures(); // `a` is held by the cache alone
    EXPECT_EQ(cache->getTextureForKey(a), nullptr);
    EXPECT_EQ(cache->getTextureForKey(b), tb);
    cache->removeTextureForKey(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(user->getTexture(), tb); // the sprite still holds it
    user->release();

    std::ofstream(dir + "/junk.png") << "not a picture";
    EXPECT_EQ(cache->addImage(dir + "/junk.png"), nullptr);
    EXPECT_EQ(cache->addImage(dir + "/none.png"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(Textures, SpritePictureRectAndFrameChangesResize) {
    const std::string big = picture("big.png", 40, 20, RED), small = picture("small.png", 10, 10, BLUE);
    Sprite* s = Sprite::create(big);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    s->setTexture(small);
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    s->setTextureRect(Rect(0, 0, 5, 8));
    EXPECT_EQ(s->getContentSize(), Size(5, 8));
    s->setTexture(dir + "/missing.png"); // a missing picture empties the sprite
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size::ZERO);

    Texture2D* tex = TextureCache::getInstance()->addImage(big);
    SpriteFrame* frame = SpriteFrame::create(tex, Rect(0, 0, 10, 10), false, Vec2(2, 0), Size(20, 20));
    s->setSpriteFrame(frame);
    EXPECT_EQ(s->getSpriteFrame(), frame);
    EXPECT_EQ(s->getTexture(), tex);
    EXPECT_EQ(s->getContentSize(), Size(20, 20));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 10, 10));
    AutoreleasePool::getInstance()->clear();
}

TEST_F(Textures, FilteringIsChosenPerTexture) {
    // Two texels, red and blue, stretched over 100 points: linear filtering mixes them in the
    // middle, nearest does not.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "linear" : "nearest");
        Texture2D* tex = Texture2D::createWithPixels(px.data(), 2, 1, false);
        if (smooth)
            tex->setAntiAliasTexParameters();
        else
            tex->setAliasTexParameters();
        EXPECT_EQ(tex->isAntiAlias(), smooth);
        Scene* scene = makeScene();
        Sprite* s = Sprite::createWithTexture(tex);
        s->setScale(50, 20);
        s->setPosition(100, 100);
        scene->addChild(s);
        gl->render(scene);
        Color4B mid = gl->pixel(98, 100);
        if (smooth) {
            EXPECT_GT(mid.r, 60);
            EXPECT_GT(mid.b, 60);
        } else {
            EXPECT_TRUE(near(mid, RED));
        }
        AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(Textures, HeadlessMeansSizesWithoutDrawingAndANewRendererRebuilds) {
    const std::string path = picture("red.png", 20, 20, RED);
    Scene* scene = makeScene();
    Sprite* s = Sprite::create(path);
    s->setPosition(50, 100);
    scene->addChild(s);
    gl->render(scene);
    ASSERT_TRUE(near(gl->pixel(50, 100), RED));
    EXPECT_TRUE(s->getTexture()->getPixels().empty()); // dropped after the upload

    Renderer::destroyInstance();
    // No context: decoding, layout and program states still work; drawing does nothing.
    Sprite* headless = Sprite::create(path);
    EXPECT_EQ(headless->getContentSize(), Size(20, 20));
    EXPECT_EQ(headless->getTexture()->getName(), 0u);
    Label* label = Label::createWithTTF("Lumora", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    EXPECT_GT(label->getContentSize().width, 30);
    GLProgram* program =
        GLProgram::createWithByteArrays(GLProgram::getStandardVertexShader(), kShader, "green");
    ASSERT_NE(program, nullptr);
    program->bindAttribLocation(GLProgram::kAttributeNamePosition, GLProgram::kVertexAttribPosition);
    program->bindAttribLocation(GLProgram::kAttributeNameColor, GLProgram::kVertexAttribColor);
    program->bindAttribLocation(GLProgram::kAttributeNameTexCoord, GLProgram::kVertexAttribTexCoord);
    EXPECT_TRUE(program->link());
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformFloat("percent", 1.f);
    headless->setGLProgramState(state);
    headless->setPosition(150, 100);
    scene->addChild(headless);
    RenderTexture* rt = RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(1, 1, 1, 1);
    rt->visitNode(headless);
    rt->end();
    EXPECT_FALSE(rt->saveToFile("x.png", true));
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(rt->readPixels(rgba));

    // A renderer again: the dropped pixels are decoded again and the program is built on use.
    gl->setSize(200, 200);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(50, 100), RED));
    EXPECT_TRUE(near(gl->pixel(150, 100), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(program->isLinked());
}

// What --stats reports as texture_bytes: the storage every upload allocated, given back when a
// texture goes, and nothing of a context that has gone.
TEST_F(Textures, BytesInGLFollowUploadsReplacementsReleasesAndTheContext) {
    Scene* scene = makeScene();
    scene->retain(); // through the pool's drain below
    gl->render(scene);
    const size_t base = Texture2D::getBytesInGL();
    const std::vector<uint8_t> small = solidPixels(20, 10, RED), wide = solidPixels(40, 10, BLUE);
    Texture2D* texture = Texture2D::createWithPixels(small.data(), 20, 10, true);
    texture->retain();
    EXPECT_EQ(Texture2D::getBytesInGL(), base) << "not in GL before its first use";
    ASSERT_NE(texture->getName(), 0u);
    EXPECT_EQ(Texture2D::getBytesInGL(), base + 20 * 10 * 4);
    texture->updateWithPixels(wide.data(), 40, 10);
    texture->getName();
    EXPECT_EQ(Texture2D::getBytesInGL(), base + 40 * 10 * 4) << "replaced, not added";
    RenderTexture* target = RenderTexture::create(16, 16);
    target->retain();
    target->beginWithClear(0, 0, 0, 0);
    target->end();
    EXPECT_EQ(Texture2D::getBytesInGL(), base + 40 * 10 * 4 + 16 * 16 * 4);
    AutoreleasePool::getInstance()->clear();
    texture->release();
    EXPECT_EQ(Texture2D::getBytesInGL(), base + 16 * 16 * 4);

    Renderer::destroyInstance();
    EXPECT_EQ(Texture2D::getBytesInGL(), 0u);
    gl->render(scene);
    EXPECT_EQ(Texture2D::getBytesInGL(), base) << "the target is not in the new context until drawn";
    target->release();
    EXPECT_EQ(Texture2D::getBytesInGL(), base);
    scene->release();
}

// A picture drawn before and not in the last few frames leaves GL and is back, whole, the next time
// it is drawn; one that a picture of the screen stands in for (held) stays; one that nothing has
// drawn yet goes up only when drawn, or ahead of that when it is prepared; one whose file went while
// it was out of GL is drawn as nothing, and that is said as an error.
TEST_F(Textures, PicturesLeaveGLWhenNotDrawnAndComeBackWhenDrawnAgain) {
    auto* cache = TextureCache::getInstance();
    Scene* scene = makeScene();
    scene->retain();
    const std::string red = picture("red.png", 8, 8, RED), blue = picture("blue.png", 4, 4, BLUE);
    Sprite* sprite = Sprite::create(red);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    Texture2D* texture = sprite->getTexture();
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(100, 100), RED));
    EXPECT_EQ(texture->getOwnBytesInGL(), 8u * 8 * 4);

    auto renderFrames = [&](unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            gl->render(scene);
    };
    sprite->setVisible(false);
    renderFrames(TextureCache::kIdleFrames);
    EXPECT_EQ(texture->getOwnBytesInGL(), 8u * 8 * 4) << "not yet: a few frames undrawn are allowed";
    renderFrames(1);
    EXPECT_EQ(texture->getOwnBytesInGL(), 0u);
    sprite->setVisible(true);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(100, 100), RED)) << "drawn again, whole";
    EXPECT_EQ(texture->getOwnBytesInGL(), 8u * 8 * 4);

    sprite->setVisible(false);
    texture->holdInGL(true);
    renderFrames(TextureCache::kIdleFrames + 5);
    EXPECT_EQ(texture->getOwnBytesInGL(), 8u * 8 * 4) << "held";
    texture->holdInGL(false);
    renderFrames(1);
    EXPECT_EQ(texture->getOwnBytesInGL(), 0u) << "let go";

    // Never drawn: not in GL, unless prepared, and then it waits there for its first draw.
    Texture2D* waiting = cache->addImage(blue);
    Sprite* hidden = Sprite::createWithTexture(waiting);
    hidden->setVisible(false);
    scene->addChild(hidden);
    renderFrames(TextureCache::kIdleFrames + 5);
    EXPECT_EQ(waiting->getOwnBytesInGL(), 0u);
    EXPECT_EQ(cache->prepare(blue), waiting);
    // Its decoding done on a worker first (waited for, not timed).
    for (int waited = 0; waited < 10000 && !waiting->isReadyToUpload(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 5 && !waiting->isUploaded(); ++i)
        gl->render(scene);
    EXPECT_TRUE(waiting->isUploaded()) << "prepared pictures go up ahead of their first draw";
    renderFrames(TextureCache::kIdleFrames + 5);
    EXPECT_EQ(waiting->getOwnBytesInGL(), 4u * 4 * 4);

    // Its file gone while it is in GL, then out of GL: nothing to draw it from.
    sprite->setVisible(true);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(100, 100), RED));
    std::filesystem::remove(red);
    sprite->setVisible(false);
    renderFrames(TextureCache::kIdleFrames + 1);
    EXPECT_EQ(texture->getOwnBytesInGL(), 0u);
    std::vector<std::string> logged;
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) logged.push_back(line);
    });
    sprite->setVisible(true);
    gl->render(scene);
    EXPECT_EQ(texture->getOwnBytesInGL(), 0u);
    gl->render(scene);
    setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u) << "said once";
    EXPECT_NE(logged[0].find("drawn with nothing in GL"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("red.png"), std::string::npos) << logged[0];
    scene->release();
}

// The cache looks for idle pictures only on frames where one may be due; a picture still leaves GL
// on the very frame it would if every frame were looked at: kIdleFrames + 1 frames after its last
// draw, whatever frame it stops on, while another is drawn throughout, and also when it is the
// first one drawn after a stretch with nothing in GL to look at.
TEST_F(Textures, AnIdlePictureLeavesGLOnTheFrameItsIdleTimeRunsOutWhateverFrameItStopsOn) {
    Scene* scene = makeScene();
    scene->retain();
    Sprite* steady = Sprite::create(picture("steady.png", 4, 4, BLUE));
    Sprite* idle = Sprite::create(picture("idle.png", 8, 8, RED));
    steady->setPosition(20, 20);
    idle->setPosition(100, 100);
    scene->addChild(steady);
    scene->addChild(idle);
    Texture2D* texture = idle->getTexture();
    auto framesUntilGone = [&] {
        for (unsigned n = 1; n <= TextureCache::kIdleFrames + 8; ++n) {
            gl->render(scene);
            if (texture->getOwnBytesInGL() == 0) return n;
        }
        return 0u;
    };
    for (unsigned drawnFor = 1; drawnFor <= TextureCache::kIdleFrames + 3; ++drawnFor) {
        SCOPED_TRACE(drawnFor);
        idle->setVisible(true);
        for (unsigned i = 0; i < drawnFor; ++i)
            gl->render(scene);
        ASSERT_GT(texture->getOwnBytesInGL(), 0u);
        idle->setVisible(false);
        EXPECT_EQ(framesUntilGone(), TextureCache::kIdleFrames + 1);
    }
    // Nothing left in GL that could go (the other picture gone too), then a single draw.
    steady->setVisible(false);
    for (unsigned i = 0; i < TextureCache::kIdleFrames + 5; ++i)
        gl->render(scene);
    ASSERT_EQ(steady->getTexture()->getOwnBytesInGL(), 0u);
    idle->setVisible(true);
    gl->render(scene);
    ASSERT_GT(texture->getOwnBytesInGL(), 0u);
    idle->setVisible(false);
    EXPECT_EQ(framesUntilGone(), TextureCache::kIdleFrames + 1);
    scene->release();
}

// A picture told it is drawn at half size (or less) is kept in GL at half its pixels along that
// side and draws what the whole picture draws there; a side of odd length, or drawn bigger, stays
// whole.
TEST_F(Textures, APictureDrawnAtHalfSizeIsHalvedInGLAndDrawsTheSame) {
    auto* cache = TextureCache::getInstance();
    // Stripes and a ramp, so that a picture sampled from the wrong rows or columns shows.
    auto write = [&](const std::string& name, int w, int h) {
        std::vector<uint8_t> px((size_t)w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[((size_t)y * w + x) * 4];
                p[0] = (uint8_t)(x * 255 / (w - 1));
                p[1] = (x + y) % 3 == 0 ? 255 : 0;
                p[2] = (uint8_t)(y * 255 / (h - 1));
                p[3] = 255;
            }
        std::vector<uint8_t> png;
        EXPECT_TRUE(image::encodePNG(px.data(), w, h, 4, png));
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write((const char*)png.data(), (long)png.size());
        return path;
    };
    // The same picture under two names: one as it is, one told its drawn size.
    const std::string whole = write("whole.png", 64, 32), half = write("half.png", 64, 32);
    Texture2D* plain = cache->addImage(whole);
    Texture2D* halved = cache->addImage(half, Size(32, 16));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(halved, nullptr);
    auto draw = [&](Texture2D* texture) {
        Scene* scene = makeScene();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(20, 40);
        sprite->setScale(0.5f);
        scene->addChild(sprite);
        gl->render(scene);
        std::vector<Color4B> out;
        for (int y = 40; y < 56; ++y)
            for (int x = 20; x < 52; ++x)
                out.push_back(gl->pixel(x, y));
        return out;
    };
    const std::vector<Color4B> a = draw(plain), b = draw(halved);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(near(a[i], b[i], 1)) << "pixel " << i % 32 << ", " << i / 32;
    EXPECT_EQ(plain->getOwnBytesInGL(), 64u * 32 * 4);
    EXPECT_EQ(halved->getOwnBytesInGL(), 32u * 16 * 4);
    EXPECT_EQ(halved->getPixelsWide(), 64) << "its size in pixels and points stays the picture's";
    EXPECT_EQ(halved->getContentSize(), Size(64, 32));

    struct Case {
        const char* name;
        int w, h;
        Size drawn;
        int storedW, storedH;
    } cases[] = {
        {"odd.png", 63, 32, Size(31.5f, 16), 63, 16},
        {"tall.png", 64, 32, Size(64, 16), 64, 16},
        {"bigger.png", 64, 32, Size(33, 17), 64, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* t = cache->addImage(write(c.name, c.w, c.h), c.drawn);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->getName(), 0u);
        EXPECT_EQ(t->getOwnBytesInGL(), (size_t)c.storedW * c.storedH * 4);
    }
    AutoreleasePool::getInstance()->clear();
}

// A picture's lower-density variant beside it is what goes to GL when, and only when, its size is
// the halved storage the screen wants; otherwise the picture itself is decoded (and halved).
TEST_F(Textures, ALowerDensityVariantIsDecodedOnlyWhenItIsTheStorageWanted) {
    auto* cache = TextureCache::getInstance();
    struct Case {
        const char* name;
        int variantW, variantH; // 0: no variant
        Size drawn;
        Color4B seen;
        int storedW, storedH;
    } cases[] = {
        {"both", 32, 16, Size(32, 16), BLUE, 32, 16},     {"rows", 64, 16, Size(64, 16), BLUE, 64, 16},
        {"wrongsize", 30, 16, Size(32, 16), RED, 32, 16}, {"rowsonly", 32, 16, Size(64, 16), RED, 64, 16},
        {"whole", 32, 16, Size(64, 32), RED, 64, 32},     {"none", 0, 0, Size(32, 16), RED, 32, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variant is another colour, so that whichever file was decoded shows.
        const std::string path = picture(std::string(c.name) + ".png", 64, 32, RED);
        if (c.variantW) picture(std::string(c.name) + "@half.png", c.variantW, c.variantH, BLUE);
        Texture2D* t = cache->addImage(path, c.drawn);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->isDecodingLowDensity(), c.seen.b == 255);
        Scene* scene = makeScene();
        Sprite* sprite = Sprite::createWithTexture(t);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(c.drawn.width / 64.f, c.drawn.height / 32.f);
        scene->addChild(sprite);
        gl->render(scene);
        EXPECT_TRUE(near(gl->pixel(4, 4), c.seen, 1));
        EXPECT_EQ(t->getOwnBytesInGL(), (size_t)c.storedW * c.storedH * 4);
        EXPECT_EQ(t->getContentSize(), Size(64, 32)) << "its size in points stays the picture's";
        // Taken out of GL and drawn again: from the same file as before.
        ASSERT_TRUE(t->releaseFromGL());
        EXPECT_EQ(t->isDecodingLowDensity(), c.seen.b == 255);
        gl->render(scene);
        EXPECT_TRUE(near(gl->pixel(4, 4), c.seen, 1));
    }
    AutoreleasePool::getInstance()->clear();
}

TEST_F(Textures, StatsLineShowsOnRequest) {
    Scene* scene = makeScene();
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 0u);
    EXPECT_EQ(gl->inkCount(0, 0, 200, 30), 0);
    gl->renderer()->setShowStats(true);
    gl->render(scene);
    gl->renderer()->setShowStats(false);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);
    EXPECT_GT(gl->inkCount(0, 0, 200, 30), 20);
    EXPECT_GE(gl->renderer()->getFrameStats().frameSeconds, 0.0);
}

// A picture that does not decode, or whose header claims an absurd size, is refused before any
// pixel memory is taken: one log line, and the sprite stands empty as for a missing file.
TEST_F(Textures, BadPicturesGiveAnEmptySpriteAndOneLogLine) {
    const std::string good = picture("good.png", 4, 2, RED);
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    auto withSize = [&](uint32_t w, uint32_t h) {
        auto d = png; // IHDR's width and height follow the signature and the chunk header
        for (int i = 0; i < 4; ++i) {
            d[16 + i] = uint8_t(w >> (24 - 8 * i));
            d[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return d;
    };
    std::vector<uint8_t> random(200);
    srand48(1);
    for (auto& b : random)
        b = uint8_t(lrand48());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"random.png", random},
        {"half.png", std::vector<uint8_t>(png.begin(), png.begin() + (long)png.size() / 2)},
        {"wide.png", withSize(9000, 2)},
        {"huge.png", withSize(5000, 4000)},
        {"empty.png", {}},
    };
    std::vector<std::string> logged;
    setLogSink([&](LogLevel, const std::string& line) { logged.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary).write((const char*)c.bytes.data(), (long)c.bytes.size());
        Sprite* sprite = Sprite::create(path);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize().width, 0);
        Sprite::create(path);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(path), std::string::npos);
    }
    setLogSink(nullptr);
    EXPECT_NE(Sprite::create(good)->getTexture(), nullptr);
}

// Work given to the picture workers (a share picture's encoding and write) runs one piece at a time
// in the order given: two writes of one file never overlap, and the later one is what stays.
TEST(PictureWorkers, BackgroundWorkRunsOneAtATimeInOrder) {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0}, mostAtOnce{0};
    for (int i = 0; i < 40; ++i) {
        PictureDecoder::runInBackground([&, i] {
            const int now = ++running;
            int seen = mostAtOnce.load();
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    // The workers' own pace first (stopping would run what is left on this thread, in order).
    for (int waited = 0; waited < 10000; ++waited) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (order.size() == 40u) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PictureDecoder::stopWorkers();
    ASSERT_EQ(order.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

// Pictures submitted while the workers are held wait (nothing decodes them), one taken meanwhile
// is decoded by its take, and letting go hands the others to the workers.
TEST(PictureWorkers, HeldPicturesWaitUntilTakenOrLetGo) {
    const auto px = solidPixels(64, 32, RED);
    std::vector<uint8_t> png;
    ASSERT_TRUE(image::encodePNG(px.data(), 64, 32, 4, png));
    PictureDecoder::holdBackground(true);
    auto taken = PictureDecoder::submit(png, true);
    auto waiting = PictureDecoder::submit(png, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(PictureDecoder::isDone(taken));
    EXPECT_FALSE(PictureDecoder::isDone(waiting));
    image::Pixels out;
    ASSERT_TRUE(PictureDecoder::take(taken, out));
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.height, 32);
    EXPECT_FALSE(PictureDecoder::isDone(waiting));
    PictureDecoder::holdBackground(false);
    bool done = false;
    for (int waited = 0; waited < 10000 && !done; ++waited) {
        done = PictureDecoder::isDone(waiting);
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    image::Pixels later;
    EXPECT_TRUE(PictureDecoder::take(waiting, later));
    EXPECT_EQ(later.width, 64);
    PictureDecoder::stopWorkers();
}

namespace {

// Polls for up to ten seconds: the workers' pace is the machine's.
bool becomesReady(Texture2D* t) {
    for (int waited = 0; waited < 10000; ++waited) {
        if (t->isReadyToUpload()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

// A prepared picture of a megabyte or more makes no storage in GL until a worker has touched a
// block of its size (freed for the storage to take its pages); then it goes up in bands of about
// the size asked for, and draws whole. One drawn before that goes up whole at once; one whose
// pages are touched ahead of its first draw stays out of GL until that draw.
TEST_F(Textures, APreparedBigPictureGoesUpInBandsOnPagesTouchedByAWorker) {
    auto* cache = TextureCache::getInstance();
    Scene* scene = makeScene();
    scene->retain();
    const int wide = 1024, high = 1024;
    const size_t storage = (size_t)wide * high * 4;
    Texture2D* ahead = cache->prepare(picture("big.png", wide, high, BLUE));
    ASSERT_NE(ahead, nullptr);
    ASSERT_TRUE(becomesReady(ahead));
    // Frame ends until one makes its storage (the worker waited for, not timed).
    for (int frame = 0; frame < 10000 && ahead->getOwnBytesInGL() == 0; ++frame) {
        if (frame > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cache->uploadAhead(1u << 20);
#ifdef __GLIBC__
        if (frame == 0) {
            EXPECT_TRUE(ahead->isWarmingStorage());
            EXPECT_EQ(ahead->getOwnBytesInGL(), 0u) << "no storage before its pages are touched";
        }
#endif
    }
    ASSERT_EQ(ahead->getOwnBytesInGL(), storage);
    EXPECT_TRUE(ahead->isPartlyUploaded()) << "a band of about 1 MB, not the whole picture";
    int frames = 0;
    while (!ahead->isUploaded() && frames < 20) {
        cache->uploadAhead(1u << 20);
        ++frames;
    }
    EXPECT_GE(frames, 3) << "4 MB in bands of about 1 MB";
    EXPECT_TRUE(ahead->isUploaded());
    Sprite* first = Sprite::createWithTexture(ahead);
    first->setPosition(100, 100);
    scene->addChild(first);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(100, 100), BLUE));
    first->removeFromParent();

    // Drawn before its block is touched: whole at once, and drawn right.
    Texture2D* drawn = cache->prepare(picture("big2.png", wide, high, RED));
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(becomesReady(drawn));
    cache->uploadAhead(1u << 20);
    Sprite* sprite = Sprite::createWithTexture(drawn);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    gl->render(scene);
    EXPECT_TRUE(drawn->isUploaded());
    EXPECT_FALSE(drawn->isWarmingStorage());
    EXPECT_TRUE(near(gl->pixel(100, 100), RED));
    sprite->removeFromParent();

    // Not prepared, its pages touched ahead of its first draw: nothing in GL until that draw.
    Texture2D* warmed = cache->addImage(picture("big3.png", wide, high, BLUE));
    ASSERT_NE(warmed, nullptr);
    warmed->warmStorageAhead();
    ASSERT_TRUE(becomesReady(warmed));
    for (int i = 0; i < 3; ++i)
        cache->uploadAhead(1u << 20);
    EXPECT_EQ(warmed->getOwnBytesInGL(), 0u);
    Sprite* later = Sprite::createWithTexture(warmed);
    later->setPosition(100, 100);
    scene->addChild(later);
    gl->render(scene);
    EXPECT_TRUE(warmed->isUploaded());
    EXPECT_TRUE(near(gl->pixel(100, 100), BLUE));
    scene->release();
    PictureDecoder::stopWorkers();
}

// Pictures asked for after the first screen's wait until its frame is on screen, not merely drawn,
// so that their decoding does not compete with the driver finishing that frame; where no frame is
// presented they go at the end of the next one.
TEST_F(Textures, DeferredPicturesWaitUntilTheFrameIsShown) {
    auto* cache = TextureCache::getInstance();
    for (bool presented : {true, false}) {
        SCOPED_TRACE(presented ? "presented" : "never presented");
        cache->deferDecodingToNextFrame();
        Texture2D* later = cache->addImage(picture(presented ? "p.png" : "q.png", 64, 32, RED));
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(cache->uploadAhead(1u << 20)); // the end of the first drawn frame
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(later->isReadyToUpload());
        if (presented)
            cache->frameShown();
        else
            EXPECT_FALSE(cache->uploadAhead(1u << 20)); // the end of the next one
        EXPECT_TRUE(becomesReady(later));
        EXPECT_GT(later->getName(), 0u);
    }
    PictureDecoder::stopWorkers();
}

// Premultiplying at load rounds every colour and alpha the one way the pictures were always
// drawn: (c * a + 127) / 255, for each of the 65,536 pairs.
TEST(PictureDecoding, PremultipliesEveryColourAndAlphaExactly) {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            uint8_t* p = &px[(a * 256 + c) * 4];
            p[0] = (uint8_t)c;
            p[1] = (uint8_t)(255 - c);
            p[2] = (uint8_t)(c * 7);
            p[3] = (uint8_t)a;
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(image::encodePNG(px.data(), 256, 256, 4, png));
    image::Pixels out;
    ASSERT_TRUE(image::decodePixels(png.data(), png.size(), true, out));
    ASSERT_EQ(out.width, 256);
    ASSERT_EQ(out.height, 256);
    const uint8_t* got = out.data.get();
    int wrong = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            wrong += got[i + k] != (uint8_t)((px[i + k] * px[i + 3] + 127) / 255);
    EXPECT_EQ(wrong, 0);
    int alphaChanged = 0;
    for (size_t i = 3; i < px.size(); i += 4)
        alphaChanged += got[i] != px[i];
    EXPECT_EQ(alphaChanged, 0);
}

namespace {

uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = (uint32_t)body.size();
    for (int s = 24; s >= 0; s -= 8)
        png.push_back((uint8_t)(n >> s));
    const size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = crc32Of(png.data() + from, png.size() - from);
    for (int s = 24; s >= 0; s -= 8)
        png.push_back((uint8_t)(crc >> s));
}

// A PNG of 8-bit pixels whose zlib stream is stored deflate blocks of at most `blockBytes`, cut
// into image data chunks of `chunkBytes`; row `filteredRow` (if any) uses the Sub filter.
std::vector<uint8_t> storedPng(const std::vector<uint8_t>& px, int w, int h, int channels, size_t blockBytes,
                               size_t chunkBytes, int filteredRow = -1, bool emptyFirstBlock = false) {
    std::vector<uint8_t> rows;
    const size_t stride = (size_t)w * channels;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px.data() + (size_t)y * stride;
        rows.push_back(y == filteredRow ? 1 : 0);
        for (size_t i = 0; i < stride; ++i)
            rows.push_back(y == filteredRow && i >= (size_t)channels ? (uint8_t)(row[i] - row[i - channels])
                                                                     : row[i]);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    auto block = [&z](const uint8_t* p, size_t n, bool last) {
        z.push_back(last ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), p, p + n);
    };
    if (emptyFirstBlock) block(nullptr, 0, false);
    for (size_t at = 0; at < rows.size(); at += blockBytes)
        block(rows.data() + at, std::min(blockBytes, rows.size() - at), at + blockBytes >= rows.size());
    z.insert(z.end(), {0, 0, 0, 0}); // the check value, which decoders do not need
    std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> header;
    for (int v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            header.push_back((uint8_t)(v >> s));
    header.insert(header.end(), {8, (uint8_t)(channels == 4 ? 6 : 2), 0, 0, 0});
    putChunk(png, "IHDR", header);
    for (size_t at = 0; at < z.size(); at += chunkBytes)
        putChunk(png, "IDAT",
                 std::vector<uint8_t>(z.begin() + (long)at,
                                      z.begin() + (long)std::min(z.size(), at + chunkBytes)));
    putChunk(png, "IEND", {});
    return png;
}

} // namespace

// Pictures in stored deflate blocks with unfiltered rows are copied into place, and anything else
// goes to the full decoder: either way the same pixels, premultiplied the same way.
TEST(PictureDecoding, StoredRowsGiveTheSamePixelsAsAnyOtherPng) {
    const int w = 37, h = 23;
    struct Case {
        const char* name;
        int channels;
        size_t blockBytes, chunkBytes;
        int filteredRow;
        bool emptyFirstBlock;
    } cases[] = {
        {"RGBA, one block, one chunk", 4, 65535, 1 << 20, -1, false},
        {"RGBA, blocks and chunks cutting rows anywhere", 4, 101, 77, -1, true},
        {"RGB, opaque", 3, 500, 1000, -1, false},
        {"a filtered row: the full decoder", 4, 300, 1 << 20, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px((size_t)w * h * c.channels);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (uint8_t)(i * 131 + i / 7);
        const std::vector<uint8_t> png =
            storedPng(px, w, h, c.channels, c.blockBytes, c.chunkBytes, c.filteredRow, c.emptyFirstBlock);
        image::Pixels out;
        ASSERT_TRUE(image::decodePixels(png.data(), png.size(), true, out));
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        int wrong = 0;
        for (size_t p = 0; p < (size_t)w * h; ++p) {
            const uint8_t* src = px.data() + p * c.channels;
            const unsigned a = c.channels == 4 ? src[3] : 255;
            for (int k = 0; k < 3; ++k)
                wrong += out.data.get()[p * 4 + k] != (uint8_t)((src[k] * a + 127) / 255);
            wrong += out.data.get()[p * 4 + 3] != a;
        }
        EXPECT_EQ(wrong, 0);
    }

    // Cut short inside its rows, or a block that claims more than it holds: nothing is decoded.
    std::vector<uint8_t> px((size_t)w * h * 4, 200);
    std::vector<uint8_t> png = storedPng(px, w, h, 4, 1000, 1 << 20);
    const std::vector<uint8_t> whole = png;
    std::vector<uint8_t> shortRows =
        storedPng(std::vector<uint8_t>(px.begin(), px.end() - w * 4), w, h - 1, 4, 1000, 1 << 20);
    shortRows[20] = whole[20], shortRows[21] = whole[21], shortRows[22] = whole[22],
    shortRows[23] = whole[23];
    image::Pixels out;
    EXPECT_FALSE(image::decodePixels(shortRows.data(), shortRows.size(), true, out)) << "one row missing";
    png[8 + 25 + 8 + 2 + 1] ^= 0x01; // the first block's length, no longer matching its check
    EXPECT_FALSE(image::decodePixels(png.data(), png.size(), true, out)) << "block length";
}
