// Labels: layout and content size (no GL needed), ink on screen inside the box only, alignment,
// colour, and the fallback font that keeps a label visible.
#include "tests/support/GLTestContext.h"

using namespace eng;
using namespace lumora_test;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelRender : public GLTest {};

// Leftmost and rightmost columns with ink in a horizontal band.
std::pair<int, int> inkColumns(GLTestContext* gl, int y0, int y1) {
    int first = -1, last = -1;
    for (int x = 0; x < gl->width(); ++x)
        if (gl->inkCount(x, y0, x + 1, y1) > 0) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

TEST(LabelLayout, ContentSizeFollowsLinesWrappingSpacingAndKerning) {
    Label* one = Label::createWithTTF("Hello", kFont, 20);
    const Size base = one->getContentSize();
    ASSERT_GT(base.width, 20);
    ASSERT_GT(base.height, 15);
    EXPECT_EQ(one->getStringNumLines(), 1);
    EXPECT_FALSE(one->isUsingFallbackFont());

    Label* two = Label::createWithTTF("Hello\nHello", kFont, 20);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_NEAR(two->getContentSize().height, base.height + two->getLineHeight(), 1.5f);
    EXPECT_EQ(two->getContentSize().width, base.width);

    two->setLineHeight(50);
    EXPECT_NEAR(two->getContentSize().height, base.height + 50, 1.5f);

    Label* wrapped = Label::createWithTTF("aaa bbb ccc ddd", kFont, 20, Size(70, 0));
    EXPECT_GE(wrapped->getStringNumLines(), 2);
    EXPECT_EQ(wrapped->getContentSize().width, 70);
    Label* unwrapped = Label::createWithTTF("aaa bbb ccc ddd", kFont, 20);
    unwrapped->setMaxLineWidth(70);
    EXPECT_EQ(unwrapped->getStringNumLines(), wrapped->getStringNumLines());
    EXPECT_LE(unwrapped->getContentSize().width, 70);

    // A word longer than the line is split rather than overflowing.
    Label* longWord = Label::createWithTTF("abcdefghijklmnop", kFont, 20, Size(40, 0));
    EXPECT_GT(longWord->getStringNumLines(), 2);

    Label* kerned = Label::createWithTTF("Hello", kFont, 20);
    kerned->setAdditionalKerning(2);
    EXPECT_NEAR(kerned->getContentSize().width - base.width, 8, 1.01f); // four gaps between five letters

    // Two bytes of UTF-8 are one letter; broken bytes do not stop the rest of the text.
    Label* accented = Label::createWithTTF("\xC3\xA9", kFont, 20);
    Label* broken = Label::createWithTTF("\xC3 x \xFF", kFont, 20);
    EXPECT_GT(accented->getContentSize().width, 0);
    EXPECT_LT(accented->getContentSize().width, 20);
    EXPECT_GT(broken->getContentSize().width, 0);

    Label* empty = Label::createWithTTF("", kFont, 20);
    EXPECT_EQ(empty->getContentSize().width, 0);
    EXPECT_EQ(empty->getStringNumLines(), 0);
    AutoreleasePool::getInstance()->clear();
}

TEST(LabelLayout, UnreadableFontFallsBackToASystemFont) {
    Label* missing = Label::createWithTTF("Score", "assets/fonts/no-such-font.otf", 20);
    EXPECT_TRUE(missing->isUsingFallbackFont());
    EXPECT_GT(missing->getContentSize().width, 20);
    Label* system = Label::createWithSystemFont("Score", "Helvetica", 20);
    EXPECT_GT(system->getContentSize().width, 20);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(LabelRender, InkInsideTheBoxOnlyInTheTextColour) {
    Scene* scene = makeScene();
    Label* label = Label::createWithTTF("Hello", kFont, 32);
    label->setPosition(100, 100);
    label->setTextColor(Color4B(255, 0, 0, 255));
    scene->addChild(label);
    gl->render(scene);
    const Rect box = label->getBoundingBox();
    const int x0 = (int)box.getMinX() - 1, y0 = (int)box.getMinY() - 1;
    const int x1 = (int)std::ceil(box.getMaxX()) + 1, y1 = (int)std::ceil(box.getMaxY()) + 1;
    const int inside = gl->inkCount(x0, y0, x1, y1);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(gl->inkCount(0, 0, 200, 200), inside); // nothing outside the box
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);

    // The colour is the text colour times the node's tint; pure red has no green or blue ink.
    auto px = gl->readAll();
    int maxRed = 0, maxOther = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        maxRed = std::max<int>(maxRed, px[i]);
        maxOther = std::max<int>(maxOther, std::max(px[i + 1], px[i + 2]));
    }
    EXPECT_GT(maxRed, 200);
    EXPECT_EQ(maxOther, 0);

    label->setColor(Color3B(0, 255, 0)); // red text tinted green: nothing is left
    gl->render(scene);
    EXPECT_EQ(gl->inkCount(0, 0, 200, 200), 0);
}

TEST_F(LabelRender, AlignmentMovesLinesInsideTheBox) {
    struct Case {
        TextHAlignment h;
        int minLeft, maxLeft; // where the first ink column may be, box from x = 10 to 190
    } cases[] = {
        {TextHAlignment::LEFT, 10, 14}, {TextHAlignment::CENTER, 80, 95}, {TextHAlignment::RIGHT, 160, 175}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.h);
        Scene* scene = makeScene();
        Label* label = Label::createWithTTF("ab", kFont, 20, Size(180, 100), c.h, TextVAlignment::TOP);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(10, 50);
        scene->addChild(label);
        gl->render(scene);
        auto [left, right] = inkColumns(gl, 50, 150);
        EXPECT_GE(left, c.minLeft);
        EXPECT_LE(left, c.maxLeft);
        EXPECT_LE(right, 190);
        // Top alignment: the ink is in the top line of the box.
        EXPECT_GT(gl->inkCount(0, 120, 200, 150), 0);
        EXPECT_EQ(gl->inkCount(0, 50, 200, 110), 0);
        AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(LabelRender, AtlasGrowthKeepsEarlierLabelsIntact) {
    // A short label first, then enough new glyphs of the same font and size to make the atlas grow.
    Scene* scene = makeScene();
    Label* early = Label::createWithTTF("Hi", kFont, 37);
    early->setPosition(100, 150);
    scene->addChild(early);
    gl->render(scene);
    const int before = gl->inkCount(0, 100, 200, 200);
    ASSERT_GT(before, 50);

    std::string many;
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp)
        many += (char)cp;
    for (uint32_t cp = 0xC0; cp < 0x180; ++cp) { // Latin-1 and Latin Extended-A letters
        many += (char)(0xC0 | (cp >> 6));
        many += (char)(0x80 | (cp & 0x3F));
    }
    Label* big = Label::createWithTTF(many, kFont, 37, Size(2000, 0));
    big->setPosition(100, 40);
    big->setScale(0.05f);
    scene->addChild(big);
    gl->render(scene);
    EXPECT_EQ(gl->inkCount(0, 100, 200, 200), before);
    EXPECT_GT(gl->inkCount(0, 0, 200, 90), 0);
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u); // one atlas, one batch
}

TEST_F(LabelRender, VerticalAlignmentPlacesTheTextInTheBox) {
    // A 100-point-high box from y = 50 to 150; the text is about 25 points tall.
    struct Case {
        TextVAlignment v;
        int inkFrom, inkTo; // the band that must hold all the ink
    } cases[] = {
        {TextVAlignment::TOP, 120, 151}, {TextVAlignment::CENTER, 83, 118}, {TextVAlignment::BOTTOM, 49, 82}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.v);
        Scene* scene = makeScene();
        Label* label = Label::createWithTTF("Hag", kFont, 20, Size(180, 100), TextHAlignment::LEFT, c.v);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(10, 50);
        scene->addChild(label);
        gl->render(scene);
        const int all = gl->inkCount(0, 0, 200, 200);
        EXPECT_GT(all, 50);
        EXPECT_EQ(gl->inkCount(0, c.inkFrom, 200, c.inkTo), all);
        AutoreleasePool::getInstance()->clear();
    }
}
