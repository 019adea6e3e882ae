// Loads every asset the game names the way the game loads it: pictures decode, sheets hold their
// frames, sounds are mono 16-bit PCM WAVs at sane levels, fonts render without the fallback, and
// the text files parse into usable tables.
#include "tests/support/GLTestContext.h"
#include "assets-src/AssetList.h"
#include "engine/render/ImageIO.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace eng;
using namespace lumora_assets;

namespace {

// Empties the frame and texture caches after each test, so that no test finds what an earlier one
// loaded. The pool is drained last, once both caches have been cleared.
class Assets : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT); }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::getInstance()->clear();
    }
    static std::string text(const std::string& path) {
        return FileUtils::getInstance()->getStringFromFile(path);
    }
};

// Four bytes per pixel with alpha as the fourth: in a picture 10 wide, (3, 2) is byte (2 * 10 + 3)
// * 4 + 3 = 95. The coordinates aren't checked, so callers must stay inside the picture.
uint8_t alphaAt(Texture2D* t, int x, int y) {
    return t->getPixels()[((size_t)y * t->getPixelsWide() + x) * 4 + 3];
}

// One pixel with an alpha above 0 is enough. An empty rectangle has no ink, so a width or height
// of 0 gives false.
bool anyInk(Texture2D* t, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (alphaAt(t, x, y)) return true;
    return false;
}

// The top byte is widened to uint32_t before its shift, which could otherwise reach the sign bit
// of an int. The bytes 44 AC 00 00 give 0xAC44 = 44100. The caller makes sure that four bytes
// exist at `at`.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24;
}
uint16_t le16(const std::vector<uint8_t>& d, size_t at) {
    return (uint16_t)(d[at] | d[at + 1] << 8);
}

// Minimal ini reading for the checks: section -> key -> value (';' starts a comment).
std::map<std::string, std::map<std::string, std::string>> readIni(const std::string& textIn) {
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream in(textIn);
    std::string line, section;
    auto trim = [](std::string s) {
        // For a string of blanks only, the search gives npos and this erase empties it; in the
        // next line npos + 1 wraps to 0, and there is nothing left to remove.
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(in, line)) {
        // Without a ';' find gives npos and substr keeps the whole line. A ';' inside a value cuts
        // the value short as well.
        line = line.substr(0, line.find(';'));
        if (line.empty()) continue;
        if (line[0] == '[' && line.find(']') != std::string::npos) {
            section = trim(line.substr(1, line.find(']') - 1));
            // Enters the section even if no key follows, so that count() on the result can tell an
            // empty section from a missing one.
            out[section];
            continue;
        }
        // Splits at the first '=' only, so a value may hold more of them: "k = page?id=" gives the
        // value "page?id=". Keys ahead of the first section are dropped.
        size_t eq = line.find('=');
        if (eq != std::string::npos && !section.empty())
            out[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

} // namespace

TEST_F(Assets, EveryPictureDecodesAndShowsSomething) {
    for (const auto& path : picturePaths()) {
        SCOPED_TRACE(path);
        Texture2D* t = TextureCache::getInstance()->addImage(path);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->getPixelsWide(), 0);
        // Must hold before anyInk runs, since that indexes the buffer by the reported width and
        // height.
        ASSERT_EQ(t->getPixels().size(), (size_t)t->getPixelsWide() * t->getPixelsHigh() * 4);
        EXPECT_TRUE(anyInk(t, 0, 0, t->getPixelsWide(), t->getPixelsHigh())) << "fully transparent";
    }
}

TEST_F(Assets, PicturesWithFixedLayouts) {
    // The share picture is rendered 1:1 into a 700 x 400 target.
    Texture2D* share = TextureCache::getInstance()->addImage("assets/menuUI/shareBg.png");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->getPixelsWide(), 700);
    EXPECT_EQ(share->getPixelsHigh(), 400);

    // The tutorial hand: two 155 x 111 frames at (0, 0) and (0, 116), nothing in the gap between.
    Texture2D* hand = TextureCache::getInstance()->addImage("assets/menuUI/swipeAtlas.png");
    ASSERT_NE(hand, nullptr);
    EXPECT_GE(hand->getPixelsWide(), 155);
    // 227 is the second frame's start at 116 plus its 111 rows; the ink checks below would
    // otherwise read past the picture.
    EXPECT_GE(hand->getPixelsHigh(), 227);
    EXPECT_TRUE(anyInk(hand, 0, 0, 155, 110));
    EXPECT_TRUE(anyInk(hand, 0, 116, 155, 111));
    // Rows 111 to 115, the gap between the two frames, across the picture's full width.
    EXPECT_FALSE(anyInk(hand, 0, 111, hand->getPixelsWide(), 5));
    // Everything to the right of the frames. A picture exactly 155 wide makes this rectangle
    // empty, which passes.
    EXPECT_FALSE(anyInk(hand, 155, 0, hand->getPixelsWide() - 155, hand->getPixelsHigh()));
}

// The large unlockable pictures are shown on the card's dark sky without a frame: their glows
// fade out before the picture's edge, never cut square by it.
TEST_F(Assets, LargeUnlockablePicturesFadeOutBeforeTheirEdges) {
    for (const char* name : {"canis", "sombrero", "hoags", "supernova", "proxima", "crab_nebula"}) {
        const std::string path = std::string("assets/unlockables/") + name + "_large.png";
        SCOPED_TRACE(path);
        Texture2D* t = TextureCache::getInstance()->addImage(path);
        ASSERT_NE(t, nullptr);
        const int w = t->getPixelsWide(), h = t->getPixelsHigh();
        // Collects the highest alpha on the four border lines, so a single visible border pixel
        // decides the result. Corners are read twice, which doesn't change a maximum.
        int edge = 0;
        for (int i = 0; i < w; ++i)
            edge = std::max({edge, (int)alphaAt(t, i, 0), (int)alphaAt(t, i, h - 1)});
        for (int i = 0; i < h; ++i)
            edge = std::max({edge, (int)alphaAt(t, 0, i), (int)alphaAt(t, w - 1, i)});
        // 4 of 255 is under 2 % opacity, which leaves room for the last faint step of a glow.
        EXPECT_LE(edge, 4) << "alpha at the edge";
    }
}

// A lower-density variant holds exactly the pixels the game would make by halving the picture,
// so that a screen drawing it looks the same whichever file was decoded.
TEST_F(Assets, LowerDensityVariantsAreTheirPicturesHalved) {
    // Counts the variants that were really compared. The loop skips pictures without one, so
    // without the check at the end the test would also pass if no variant were found.
    int checked = 0;
    for (const std::string& path : picturePaths()) {
        const std::string low = Texture2D::lowDensityPath(path);
        if (low.empty() || !FileUtils::getInstance()->isFileExist(low)) continue;
        SCOPED_TRACE(path);
        auto full = FileUtils::getInstance()->getDataFromFile(path);
        auto half = FileUtils::getInstance()->getDataFromFile(low);
        image::Pixels a, b;
        ASSERT_TRUE(image::decodePixels(full.data(), full.size(), true, a));
        ASSERT_TRUE(image::decodePixels(half.data(), half.size(), true, b));
        // Each axis is either kept or exactly halved, and at least one must be halved: 1000 x 600
        // may become 500 x 300 or 500 x 600, but not 1000 x 600 again. An odd side can't be halved
        // exactly and has to be kept.
        ASSERT_TRUE(b.width == a.width || b.width * 2 == a.width);
        ASSERT_TRUE(b.height == a.height || b.height * 2 == a.height);
        ASSERT_TRUE(b.width < a.width || b.height < a.height);
        // Halves `a` in place, and only along the axes on which the variant is smaller, so that
        // both buffers can be compared directly.
        ASSERT_TRUE(image::halve(a, b.width < a.width, b.height < a.height));
        // The sizes are settled before the memcmp, which reads the byte count of `a` from both
        // buffers.
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        EXPECT_EQ(std::memcmp(a.data.get(), b.data.get(), (size_t)a.width * a.height * 4), 0);
        ++checked;
    }
    EXPECT_EQ(checked, 2) << "the two screen-filling backgrounds ship one";
}

TEST_F(Assets, SheetsHoldEveryFrameInsideTheirTexture) {
    for (const auto& sheet : sheets()) {
        SCOPED_TRACE(sheet.plist);
        std::vector<SpriteFrameCache::FrameInfo> frames;
        std::string textureFile;
        // Parses the text separately from the cache first, so a malformed sheet or a missing
        // texture name shows up as such and not as a failed load.
        ASSERT_TRUE(SpriteFrameCache::parsePlist(text(sheet.plist), frames, textureFile));
        EXPECT_FALSE(textureFile.empty());
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet.plist));
        for (const auto& name : sheet.frames) {
            SCOPED_TRACE(name);
            SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            ASSERT_NE(f, nullptr);
            ASSERT_NE(f->getTexture(), nullptr);
            const Rect& r = f->getRect();
            // A rotated frame lies on its side in the sheet, so its extents swap: a rect of 30 x
            // 50 covers 50 x 30 pixels of the texture.
            float w = f->isRotated() ? r.size.height : r.size.width;
            float h = f->isRotated() ? r.size.width : r.size.height;
            EXPECT_GE(r.origin.x, 0);
            EXPECT_GE(r.origin.y, 0);
            EXPECT_LE(r.origin.x + w, f->getTexture()->getPixelsWide());
            EXPECT_LE(r.origin.y + h, f->getTexture()->getPixelsHigh());
            // Trimmed frames still report their full picture size, and the trimmed part fits in it.
            EXPECT_GE(f->getOriginalSize().width, r.size.width);
            EXPECT_GE(f->getOriginalSize().height, r.size.height);
            // The offset runs from the picture's centre to the trimmed part's centre, so the part
            // stays inside if twice the offset is no more than what was trimmed. With 60 of 100
            // left, the offset may reach 20.
            EXPECT_LE(std::fabs(f->getOffset().x) * 2, f->getOriginalSize().width - r.size.width);
            EXPECT_LE(std::fabs(f->getOffset().y) * 2, f->getOriginalSize().height - r.size.height);
        }
    }
    // Items scale their picture by its width, so all board pieces share one picture size.
    Size tile = SpriteFrameCache::getInstance()->getSpriteFrameByName("tile_1.png")->getOriginalSize();
    for (const char* name : {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png", "tile_stone.png",
                             "tile_stone_1.png", "supernova.png", "black.png", "gammaray.png"})
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(name)->getOriginalSize(), tile)
            << name;
    // The overlay backdrop stretches a 2 x 2 white frame over the screen: it must be opaque white
    // right up to and around its edges, or the stretched backdrop fades out at the borders.
    SpriteFrame* white = SpriteFrameCache::getInstance()->getSpriteFrameByName("white2x2.png");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getRect().size, Size(2, 2));
    Texture2D* t = white->getTexture();
    int x0 = (int)white->getRect().origin.x, y0 = (int)white->getRect().origin.y;
    // From one pixel before the 2 x 2 frame to one pixel after it, so 4 x 4 pixels are checked.
    // The frame must therefore sit at least one pixel inside its texture.
    for (int y = y0 - 1; y <= y0 + 2; ++y)
        for (int x = x0 - 1; x <= x0 + 2; ++x)
            EXPECT_EQ(alphaAt(t, x, y), 255) << x << "," << y;
}

TEST_F(Assets, SheetFramesHoldTheSinglePicturesPixelForPixel) {
    // The board and the HUD draw these from their sheets; the single files are the same pictures.
    // A frame is its file's visible part, placed where it sat, and the file has nothing outside it.
    const std::pair<const char*, const char*> copies[] = {
        {"assets/sprites/tiles.plist", "assets/sprites/trail.png"},
        {"assets/sprites/tiles.plist", "assets/sprites/deadIndicator.png"},
        {"assets/sprites/tiles.plist", "assets/sprites/deathLine.png"},
        {"assets/sprites/tiles.plist", "assets/sprites/hand.png"},
        {"assets/sprites/tiles.plist", "assets/effects/particle.png"},
        {"assets/sprites/tiles.plist", "assets/effects/gammaRayBurst.png"},
        {"assets/sprites/tiles.plist", "assets/effects/gammaRay.png"},
        {"assets/sprites/tiles.plist", "assets/effects/supernovaDistortion.png"},
        {"assets/sprites/tiles.plist", "assets/effects/supernovaShine.png"},
        {"assets/sprites/tiles.plist", "assets/effects/blackholeSpiral.png"},
        {"assets/sprites/hud.plist", "assets/sprites/notbg.png"},
        {"assets/sprites/hud.plist", "assets/sprites/icon_time.png"},
        {"assets/sprites/hud.plist", "assets/sprites/pauseIcon.png"},
    };
    for (const auto& [sheet, path] : copies) {
        SCOPED_TRACE(path);
        // The same sheet comes up for many of the pairs, so adding one that is already loaded has
        // to succeed too.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        const std::string file = path;
        // Frames are named by the bare file name: "assets/sprites/trail.png" is looked up as
        // "trail.png".
        SpriteFrame* f =
            SpriteFrameCache::getInstance()->getSpriteFrameByName(file.substr(file.rfind('/') + 1));
        Texture2D* single = TextureCache::getInstance()->addImage(path);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(single, nullptr);
        // The pixel mapping below assumes an upright frame; a rotated one would need its axes
        // swapped.
        ASSERT_FALSE(f->isRotated());
        const int w = single->getPixelsWide(), h = single->getPixelsHigh();
        ASSERT_EQ(f->getOriginalSize(), Size((float)w, (float)h));
        const Rect& r = f->getRect();
        // Where the trimmed part sits in the picture (offset is its centre's, y up).
        const int left = (int)std::lround(f->getOffset().x + 0.5f * (w - r.size.width));
        // The offset points up while rows count down, hence the minus. For a picture 100 high, a
        // part 40 high and an offset of +10, the part starts at row 30 - 10 = 20 and its centre is
        // row 40, ten above the middle.
        const int top = (int)std::lround(0.5f * (h - r.size.height) - f->getOffset().y);
        const Texture2D* t = f->getTexture();
        // Differences are summed up and checked once per picture, so a wrong picture gives one
        // failure instead of thousands.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &single->getPixels()[((size_t)y * w + x) * 4];
                const int fx = x - left, fy = y - top;
                // Outside the trimmed part the sheet has nothing to compare with, so the file's
                // own pixel must be fully transparent there.
                if (fx < 0 || fy < 0 || fx >= (int)r.size.width || fy >= (int)r.size.height) {
                    differing += p[3] != 0;
                    continue;
                }
                const uint8_t* q = &t->getPixels()[((size_t)(r.origin.y + fy) * t->getPixelsWide() +
                                                    (size_t)(r.origin.x + fx)) *
                                                   4];
                // Alpha must match everywhere, but colour only where the pixel is visible: under
                // an alpha of 0 the colour bytes may differ without any effect on the screen.
                differing += p[3] != q[3] || (p[3] != 0 && std::memcmp(p, q, 3) != 0);
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(Assets, PlanetPicturesMatchTheBoardsColourTable) {
    // Trails, labels and bursts take the colour table's value; each planet picture must read as its
    // own entry: the mean of its opaque pixels is nearest to that entry of the four.
    const int table[4][3] = {{251, 150, 150}, {151, 134, 237}, {243, 210, 130}, {120, 231, 200}};
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/sprites/tiles.plist"));
    for (int id = 0; id < 4; ++id) {
        std::string name = "tile_" + std::to_string(id + 1) + ".png";
        SCOPED_TRACE(name);
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr);
        // The scan below takes the rect's width and height as they lie in the texture, which holds
        // only for an upright frame.
        ASSERT_FALSE(f->isRotated());
        Texture2D* t = f->getTexture();
        double sum[3] = {0, 0, 0};
        int n = 0;
        const Rect& r = f->getRect();
        for (int y = (int)r.origin.y; y < (int)(r.origin.y + r.size.height); ++y)
            for (int x = (int)r.origin.x; x < (int)(r.origin.x + r.size.width); ++x) {
                const uint8_t* p = &t->getPixels()[((size_t)y * t->getPixelsWide() + x) * 4];
                // Half-transparent rim pixels are left out, so that soft edges don't pull the mean
                // away from the planet's own colour.
                if (p[3] != 255) continue;
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
                ++n;
            }
        // Keeps the division by n below valid, and the mean from resting on a handful of pixels.
        ASSERT_GT(n, 100);
        int nearest = -1;
        // Starts above any possible distance, which is at most 3 * 255² = 195075, so the first
        // entry is always taken. The distances stay squared, since a root wouldn't change which
        // one is smallest.
        double best = 1e18;
        for (int k = 0; k < 4; ++k) {
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::pow(sum[c] / n - table[k][c], 2);
            if (d < best) best = d, nearest = k;
        }
        EXPECT_EQ(nearest, id);
    }
}

TEST_F(Assets, BoardPictureLinesUpWithTheThirteenCells) {
    // The board shows its grid picture at 1.25 times the grid's side, centred: the 14 grid lines of
    // each axis must sit in the middle 80 % of the picture, one cell (1/13 of that) apart.
    Texture2D* t = TextureCache::getInstance()->addImage("assets/sprites/gamefield.png");
    ASSERT_NE(t, nullptr);
    const int w = t->getPixelsWide();
    // One width serves both axes from here on, in the grid's measures as well as in the pixel
    // index.
    ASSERT_EQ(t->getPixelsHigh(), w);
    const double grid0 = w * 0.1, cell = w * 0.8 / 13;
    // A plain sum of the three channels, from 0 to 765; the margin of 6 below is on that scale, so
    // it asks for only a slight contrast.
    auto luma = [&](int x, int y) {
        const uint8_t* p = &t->getPixels()[((size_t)y * w + x) * 4];
        return p[0] + p[1] + p[2];
    };
    // Covers the 12 inner lines. The two outer ones, 0 and 13, are not measured, but their place
    // follows from the same spacing.
    for (int i = 1; i < 13; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        int line = (int)std::lround(grid0 + i * cell);
        int between = (int)std::lround(grid0 + (i + 0.5) * cell);
        int row = (int)std::lround(grid0 + 6.5 * cell); // middle of a cell row, clear of the grid dots
        // a thin line spreads over the pixels next to its exact position
        int vertical = std::max({luma(line - 1, row), luma(line, row), luma(line + 1, row)});
        int horizontal = std::max({luma(row, line - 1), luma(row, line), luma(row, line + 1)});
        // Both samples are taken in the same row, the second half a cell to the right of the line,
        // so that a brightness changing down the picture doesn't count as a line.
        EXPECT_GT(vertical, luma(between, row) + 6);
        EXPECT_GT(horizontal, luma(row, between) + 6);
    }
}

TEST_F(Assets, SoundsAreShortMonoPcmAtSaneLevels) {
    size_t total = 0;
    for (const auto& path : soundPaths()) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> d = FileUtils::getInstance()->getDataFromFile(path);
        // 44 bytes is the smallest usual PCM file: 12 for the RIFF header, 24 for the format chunk
        // and 8 for the data chunk's header. The fixed reads below rely on it.
        ASSERT_GE(d.size(), 44u);
        total += d.size();
        ASSERT_EQ(std::memcmp(d.data(), "RIFF", 4), 0);
        ASSERT_EQ(std::memcmp(d.data() + 8, "WAVE", 4), 0);
        // The size field leaves out the first 8 bytes, the tag and the field itself.
        EXPECT_EQ(le32(d, 4), d.size() - 8);
        bool fmt = false;
        size_t dataAt = 0, dataSize = 0;
        // Walks the chunks from behind the 12-byte header instead of assuming fixed places, so
        // extra chunks before or between the two needed ones are accepted.
        for (size_t at = 12; at + 8 <= d.size();) {
            uint32_t size = le32(d, at + 4);
            // Checked before any chunk's content is used; the format fields and the sample loop
            // depend on the chunk lying inside the file.
            ASSERT_LE(at + 8 + size, d.size()) << "chunk runs past the end";
            if (!std::memcmp(d.data() + at, "fmt ", 4)) {
                // The 16 bytes cover every field read below, the last of which ends at offset 24
                // from the chunk's start.
                ASSERT_GE(size, 16u);
                EXPECT_EQ(le16(d, at + 8), 1) << "PCM";
                EXPECT_EQ(le16(d, at + 10), 1) << "mono";
                EXPECT_EQ(le32(d, at + 12), 44100u);
                EXPECT_EQ(le16(d, at + 22), 16) << "bits";
                fmt = true;
            } else if (!std::memcmp(d.data() + at, "data", 4)) {
                dataAt = at + 8;
                dataSize = size;
            }
            // Chunks are padded to an even length and the padding isn't in the size: a chunk of 5
            // bytes moves on by 8 + 5 + 1 = 14.
            at += 8 + size + (size & 1);
        }
        ASSERT_TRUE(fmt);
        ASSERT_GT(dataSize, 0u);
        EXPECT_EQ(dataSize % 2, 0u);
        // Two bytes make one mono sample, so the limit is 132300 samples or 264600 bytes.
        EXPECT_LT(dataSize / 2, 44100u * 3) << "longer than 3 s";
        // The int16_t cast below restores the sign, and abs works on an int, so that even -32768
        // has a positive counterpart.
        int peak = 0;
        for (size_t i = dataAt; i + 1 < dataAt + dataSize; i += 2)
            peak = std::max(peak, std::abs((int)(int16_t)le16(d, i)));
        // Peaks between -20 and -2 dBFS: audible, never clipping or loud by accident.
        EXPECT_LT(peak, 26000);
        // Of a full scale of 32768, 3300 is about a tenth or -20 dB, and the 26000 above is about
        // 0.79 or -2 dB.
        EXPECT_GT(peak, 3300);
    }
    // Caps all the sounds together at 2 MiB, not each one.
    EXPECT_LT(total, 2u * 1024 * 1024);
}

TEST_F(Assets, FontsAreTrueTypeAndRenderWithoutFallback) {
    for (const auto& path : fontPaths()) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> d = FileUtils::getInstance()->getDataFromFile(path);
        ASSERT_GE(d.size(), 12u);
        // sfnt with TrueType outlines: a 'glyf' table in the table directory.
        uint16_t tables = (uint16_t)(d[4] << 8 | d[5]);
        bool glyf = false;
        // Font files are big-endian, unlike the WAV files, so the table count is put together by
        // hand above. The records start at byte 12, 16 bytes each with the tag first, and the
        // second condition keeps a false count from reading past the end.
        for (size_t i = 0; i < tables && 12 + 16 * i + 4 <= d.size(); ++i)
            glyf |= !std::memcmp(d.data() + 12 + 16 * i, "glyf", 4);
        EXPECT_TRUE(glyf);
        // Cuts a four-character ending such as ".ttf", so "name.ttf" needs a "name.LICENSE.txt"
        // beside it.
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path.substr(0, path.size() - 4) + ".LICENSE.txt"));
        // The text mixes letters and digits with a percent sign, a plus, an apostrophe and an
        // exclamation mark, so a font that lacks the less common ones can show up.
        Label* l = Label::createWithTTF("Top 45 % +1 0123456789 Hoags's Object!", path, 24);
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->isUsingFallbackFont());
        EXPECT_GT(l->getContentSize().width, 100);
    }
}

TEST_F(Assets, PhasesMakeAPlayableProgression) {
    // Keeping the whitespace lets a doubled space in a pattern reach the tokenizer below as an
    // empty token, which then fails for want of a colon.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string xml = text("assets/phases.xml");
    ASSERT_EQ(doc.Parse(xml.c_str(), xml.size()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    ASSERT_NE(root, nullptr);
    const std::set<std::string> codes = {"c1", "c2", "c3", "c4", "r", "a", "b", "g", "s"};
    // -1 lets the first phase's score of 0 pass the strictly rising check, and the starting turn
    // time of 1 s lies above the first phase's 0.25.
    int index = 0, lastMin = -1;
    float lastTurn = 1.f;
    for (const auto* ph = root->FirstChildElement(); ph; ph = ph->NextSiblingElement(), ++index) {
        SCOPED_TRACE("phase index " + std::to_string(index));
        int minScore = -1;
        float turn = 0;
        ASSERT_EQ(ph->QueryIntAttribute("minScore", &minScore), tinyxml2::XML_SUCCESS);
        ASSERT_EQ(ph->QueryFloatAttribute("turnTime", &turn), tinyxml2::XML_SUCCESS);
        if (index == 0) {
            EXPECT_EQ(minScore, 0);
            EXPECT_FLOAT_EQ(turn, 0.25f);
        }
        // Scores must rise strictly, so no two phases start at the same one, while turn times may
        // stay equal from phase to phase but never grow.
        EXPECT_GT(minScore, lastMin);
        EXPECT_LE(turn, lastTurn);
        EXPECT_GE(turn, 0.1f) << "too fast to play";
        lastMin = minScore;
        lastTurn = turn;
        std::map<std::string, float> w;
        for (const char* e : {"asteroidProbability", "blackholeProbability", "gammarayburstProbability",
                              "supernovaProbability"}) {
            const auto* el = ph->FirstChildElement(e);
            ASSERT_NE(el, nullptr) << e;
            ASSERT_NE(el->GetText(), nullptr) << e;
            // Text that isn't a number reads as 0 and so counts below as a special that doesn't
            // appear.
            w[e] = std::strtof(el->GetText(), nullptr);
        }
        // The in-game notices announce each special when its phase is first reached.
        EXPECT_EQ(w["supernovaProbability"] > 0, index >= 1);
        // Compares two truth values, so it fails both when the special appears too early and when
        // it is missing from any later phase.
        EXPECT_EQ(w["blackholeProbability"] > 0, index >= 3);
        EXPECT_EQ(w["gammarayburstProbability"] > 0, index >= 4);
        const auto* patterns = ph->FirstChildElement("patterns");
        ASSERT_NE(patterns, nullptr);
        int count = 0;
        for (const auto* p = patterns->FirstChildElement("pattern"); p;
             p = p->NextSiblingElement(), ++count) {
            float prob = 0;
            ASSERT_EQ(p->QueryFloatAttribute("probability", &prob), tinyxml2::XML_SUCCESS);
            EXPECT_GT(prob, 0);
            ASSERT_NE(p->GetText(), nullptr);
            std::istringstream tokens(p->GetText());
            std::string tok;
            int items = 0;
            while (std::getline(tokens, tok, ' ')) {
                SCOPED_TRACE(p->GetText());
                size_t colon = tok.find(':');
                ASSERT_NE(colon, std::string::npos) << "'" << tok << "'";
                ASSERT_GT(colon, 0u);
                // The first character that isn't a digit must be the colon itself: "12:c1" has
                // both at 2, while "1x:c1" has them at 1 and 2 and fails.
                EXPECT_EQ(tok.find_first_not_of("0123456789"), colon) << tok;
                // Everything after the first colon must be a known code, so a token with a second
                // colon, such as "3:c1:r", fails here.
                EXPECT_TRUE(codes.count(tok.substr(colon + 1))) << tok;
                ++items;
            }
            EXPECT_GE(items, 1);
        }
        EXPECT_GE(count, 1);
    }
    // After the loop the index equals the number of phases read.
    EXPECT_GE(index, 12);
}

TEST_F(Assets, RanksAreOneHundredAscendingThresholds) {
    std::string t = text("assets/ranks.txt");
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '\n');
    std::istringstream in(t);
    std::string line;
    std::vector<long> v;
    while (std::getline(in, line)) {
        // The newline that ends the file yields no further line here, so an empty one means a
        // blank line within the list or an extra one at its end.
        ASSERT_FALSE(line.empty());
        // Only digits are allowed, which also turns away minus signs, blanks and the carriage
        // return of a Windows line ending.
        ASSERT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
        v.push_back(std::atol(line.c_str()));
    }
    ASSERT_EQ(v.size(), 100u);
    EXPECT_EQ(v[0], 0);
    // Strictly rising, so two ranks can't share a threshold.
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_GT(v[i], v[i - 1]) << i;
}

TEST_F(Assets, ConfigAndThemeHaveEveryKey) {
    auto config = readIni(text("assets/config/config.ini"));
    ASSERT_TRUE(config.count("general"));
    // A reference to a non-const map: asking it for a missing key adds an empty value, which the
    // emptiness check then reports under the key's name.
    auto& g = config["general"];
    for (const char* k : {"appTitle", "version", "googleID", "storeUrlPrefix", "privacyUrl", "webUrl"})
        EXPECT_FALSE(g[k].empty()) << k;
    // rfind with position 0 can match only at the start, so a result of 0 means that the value
    // begins with the prefix.
    for (const char* k : {"storeUrlPrefix", "privacyUrl", "webUrl"})
        EXPECT_EQ(g[k].rfind("https://", 0), 0u) << k;
    const std::string suffix = "details?id=";
    // The sizes are unsigned, so for a shorter value the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(g["storeUrlPrefix"].size(), suffix.size());
    EXPECT_EQ(g["storeUrlPrefix"].substr(g["storeUrlPrefix"].size() - suffix.size()), suffix);

    auto theme = readIni(text("assets/config/theme.ini"));
    ASSERT_TRUE(theme.count("default"));
    for (const char* k :
         {"main", "overlayTitle", "overlayMessageText", "menuIcons", "switchBgOn", "switchBgOff",
          "switchButtonOn", "switchButtonOff", "gameOver", "percentageLabel", "newRecord"}) {
        std::string c = theme["default"][k];
        // A '#' and six hex digits make seven characters. A missing key reads as empty and stops
        // here, before c[0] is looked at.
        ASSERT_EQ(c.size(), 7u) << k << "='" << c << "'";
        EXPECT_EQ(c[0], '#') << k;
        // The search starts at 1 to pass over the '#', and npos means that no other character but
        // hex digits follows.
        EXPECT_EQ(c.find_first_not_of("0123456789abcdefABCDEF", 1), std::string::npos) << k;
    }
}
