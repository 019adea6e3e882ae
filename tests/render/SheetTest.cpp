// Sprite sheets: the plist layouts in use, frames that are trimmed or packed rotated, and sheets
// that are missing or broken.
#include "tests/support/GLTestContext.h"

#include "engine/render/ImageIO.h"

#include <cstdlib>
#include <fstream>

using namespace eng;
using namespace lumora_test;

namespace {

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), WHITE(255, 255, 255, 255),
    BLACK(0, 0, 0, 255);

// Wraps ready-made frame entries in a complete plist. An empty texture name leaves the
// textureFileName key out altogether, which is how the parser is tested without one. Text goes in
// unescaped, so names must not contain XML special characters.
std::string plist(const std::string& frames, const std::string& texture) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict>\n<key>frames</key><dict>" +
           frames + "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>" +
           (texture.empty() ? std::string() : "<key>textureFileName</key><string>" + texture + "</string>") +
           "</dict></dict></plist>\n";
}

// Builds one frame entry with the frame / offset / rotated / sourceSize keys. Rectangles, offsets
// and sizes are passed as plist strings such as "{{2,3},{40,50}}", so a test can also hand in a
// malformed one.
std::string frame2(const std::string& name, const std::string& rect, const std::string& offset, bool rotated,
                   const std::string& source) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" + source + "</string></dict>";
}

class Sheet : public GLTestWithFolder {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // cache is asked to read it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    void writePicture(const std::string& name, const std::vector<uint8_t>& rgba, int w, int h) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(image::encodePNG(rgba.data(), w, h, 4, png));
        std::ofstream(dir + "/" + name, std::ios::binary).write((const char*)png.data(), (long)png.size());
    }
};

} // namespace

// Parsing needs neither GL nor files, hence no fixture. The same frames and texture variables go
// through every call on purpose: each parse has to replace what the previous one left, not add to
// it.
TEST(SheetParse, ReadsEveryLayoutAndSkipsBrokenFrames) {
    std::vector<SpriteFrameCache::FrameInfo> frames;
    std::string texture;

    // Current layout, with a rotated frame and one frame whose rectangle is not four numbers.
    std::string text = plist(frame2("a.png", "{{2,3},{40,50}}", "{1,-2}", true, "{44,56}") +
                                 frame2("bad.png", "{{2,3},{40}}", "{0,0}", false, "{4,4}"),
                             "sheet.png");
    ASSERT_TRUE(SpriteFrameCache::parsePlist(text, frames, texture));
    EXPECT_EQ(texture, "sheet.png");
    // Only a.png is left: the entry with a three-number rectangle is dropped without failing the
    // whole sheet.
    ASSERT_EQ(frames.size(), 1u);
    const auto& a = frames[0];
    EXPECT_EQ(a.name, "a.png");
    EXPECT_EQ((std::vector<float>{a.x, a.y, a.w, a.h, a.offsetX, a.offsetY, a.sourceW, a.sourceH}),
              (std::vector<float>{2, 3, 40, 50, 1, -2, 44, 56}));
    EXPECT_TRUE(a.rotated);

    // Newest layout (textureRect / spriteOffset / textureRotated / spriteSourceSize).
    text = plist("<key>b.png</key><dict><key>textureRect</key><string>{{5,6},{7,8}}</string>"
                 "<key>spriteOffset</key><string>{0.5,0}</string><key>textureRotated</key><false/>"
                 "<key>spriteSourceSize</key><string>{9,10}</string></dict>",
                 "");
    ASSERT_TRUE(SpriteFrameCache::parsePlist(text, frames, texture));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].x, 5);
    EXPECT_EQ(frames[0].offsetX, 0.5f);
    EXPECT_EQ(frames[0].sourceH, 10);
    // This plist names no texture, so the "sheet.png" from the first parse must have been cleared.
    EXPECT_TRUE(texture.empty());

    // Oldest layout: plain numbers.
    text = plist(
        "<key>c.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
        "<key>width</key><integer>3</integer><key>height</key><integer>4</integer>"
        "<key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
        "<key>originalWidth</key><integer>-5</integer><key>originalHeight</key><integer>6</integer></dict>",
        "");
    ASSERT_TRUE(SpriteFrameCache::parsePlist(text, frames, texture));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].w, 3);
    // The original width was given as -5; the parser drops the sign.
    EXPECT_EQ(frames[0].sourceW, 5);

    // In order: empty text, text that is not XML, frames that are a string instead of a
    // dictionary, and an array at the root.
    for (const char* broken : {"", "not xml", "<plist><dict><key>frames</key><string/></dict></plist>",
                               "<plist><array/></plist>"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(SpriteFrameCache::parsePlist(broken, frames, texture));
        // The list still held c.png before the first of these calls, so a failed parse must empty
        // it too.
        EXPECT_TRUE(frames.empty());
    }
}

TEST_F(Sheet, RotatedAndTrimmedFramesShowTheRightWayUp) {
    // A 20 × 10 picture with coloured quadrants, packed turned a quarter clockwise at (4, 4), and a
    // 10 × 10 red picture trimmed out of a 20 × 20 original, whose ink sat in the top-right corner.
    const int W = 20, H = 10, S = 64;
    std::vector<uint8_t> sheet = solidPixels(S, S, Color4B(0, 0, 0, 0));
    auto logical = quadrantPixels(W, H, RED, GREEN, BLUE, WHITE);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The top row of the picture becomes the right-hand column of the packed area: (0, 0)
            // lands at (13, 4) and (19, 9) at (4, 23). The packed area is therefore 10 wide and 20
            // high.
            int X = 4 + (H - 1 - y), Y = 4 + x; // turned clockwise
            std::copy_n(&logical[((size_t)y * W + x) * 4], 4, &sheet[((size_t)Y * S + X) * 4]);
        }
    for (int y = 40; y < 50; ++y)
        for (int x = 40; x < 50; ++x)
            std::copy_n(&RED.r, 4, &sheet[((size_t)y * S + x) * 4]);
    writePicture("tiles.png", sheet, S, S);
    // The rotated frame's rectangle gives the size before turning, {20,10}, although it takes up
    // 10 × 20 in the sheet. The trimmed frame's offset {5,5} runs from the centre of the original
    // to the centre of the ink, with y upwards, which puts the ink in the top-right quarter.
    write("tiles.plist", plist(frame2("turned.png", "{{4,4},{20,10}}", "{0,0}", true, "{20,10}") +
                                   frame2("trimmed.png", "{{40,40},{10,10}}", "{5,5}", false, "{20,20}"),
                               "tiles.png"));
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "/tiles.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(dir + "/tiles.plist"));

    Scene* scene = makeScene();
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    EXPECT_EQ(turned->getContentSize(), Size(20, 10));
    turned->setPosition(50, 100);
    scene->addChild(turned);
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    // The sprite reports the untrimmed size, so trimming does not change layout.
    EXPECT_EQ(trimmed->getContentSize(), Size(20, 20));
    trimmed->setPosition(150, 100);
    scene->addChild(trimmed);
    gl->render(scene);

    // The sprite covers x 40 to 60 and y 95 to 105, so the four probes fall one in each quadrant
    // around its centre (50, 100).
    EXPECT_TRUE(near(gl->pixel(45, 102), RED)); // top left
    EXPECT_TRUE(near(gl->pixel(55, 102), GREEN));
    EXPECT_TRUE(near(gl->pixel(45, 97), BLUE));
    EXPECT_TRUE(near(gl->pixel(55, 97), WHITE));
    // The original covers 140 to 160 by 90 to 110 and its ink only 150 to 160 by 100 to 110. The
    // second probe lies in the trimmed-away part and must show the background.
    EXPECT_TRUE(near(gl->pixel(155, 105), RED));
    EXPECT_TRUE(near(gl->pixel(145, 95), BLACK, 0));

    // Flipping a rotated frame mirrors it on screen like any other.
    turned->setFlippedX(true);
    gl->render(scene);
    // Left and right swap while top and bottom stay: green moves to the top left and blue to the
    // bottom right.
    EXPECT_TRUE(near(gl->pixel(45, 102), GREEN));
    EXPECT_TRUE(near(gl->pixel(55, 97), BLUE));
}

TEST_F(Sheet, MissingSheetOrPictureAddsNothingAndLogsOnce) {
    int warnings = 0;
    setLogSink([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    auto* cache = SpriteFrameCache::getInstance();
    // The sheet itself is well formed, but the picture it names is never written.
    write("orphan.plist", plist(frame2("o.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"), "gone.png"));
    // The second round must fail in the same way yet add no warnings; logging on every attempt
    // would give 6 instead of 3.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(cache->addSpriteFramesWithFile(dir + "/missing.plist"));
        EXPECT_FALSE(cache->addSpriteFramesWithFile(dir + "/orphan.plist"));
    }
    setLogSink(nullptr);
    EXPECT_EQ(warnings, 3); // the missing sheet, and the orphan's picture (texture + sheet lines)
    // Although o.png could be read from the plist, it must not be registered without its picture.
    EXPECT_EQ(cache->getSpriteFrameByName("o.png"), nullptr);
    EXPECT_TRUE(cache->getFrameNames().empty());
}
