// The share picture drawn for real: a 700 × 400 PNG with the score and the final board, read back
// after the second frame, written on a worker thread and announced once per request.
#include "tests/support/GLTestContext.h"

#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"
#include "engine/render/ImageIO.h"
#include "engine/render/RenderTexture.h"
#include "scene/ShareImage.h"

#include <fstream>
#include <iterator>

using namespace eng;
using namespace lumora_test;

namespace {

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Pixel at (x, y) counted from the top-left corner, as the file stores it.
    Color4B at(int x, int y) const {
        const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    // Pixels of the box [x0, x1) × [y0, y1) that differ from `other` by more than a little.
    int differing(const Picture& other, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !near(at(x, y), other.at(x, y), 24);
        return n;
    }
};

Picture load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Picture p;
    if (!bytes.empty()) image::decode(bytes.data(), bytes.size(), p.rgba, p.w, p.h);
    return p;
}

class ShareImageTest : public GLTestWithFolder {
protected:
    void SetUp() override {
        GLTestWithFolder::SetUp();
        if (!gl) return;
        FileUtils::getInstance()->setWritablePath(dir);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/sprites/tiles.plist");
        board = GameField::create();
        board->retain();
        board->setContentSize(Size(400, 400));
        Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "shareImageReady", [this](EventCustom*) { ++ready; });
    }
    void TearDown() override {
        ShareImage::destroyInstance();
        if (board) board->release();
        GLTestWithFolder::TearDown();
    }
    void frame() { Director::getInstance()->mainLoop(1.f / 60); }
    // The two frames after a share (the picture is read back after the second), and its encoding
    // and writing on a worker thread done.
    void frameAndWrite() {
        frame();
        frame();
        RenderTexture::finishBackgroundSaves();
    }
    GameField* board = nullptr;
    int ready = 0;
};

TEST_F(ShareImageTest, PictureShowsTheScoreAndACopyOfTheBoard) {
    auto* share = ShareImage::getInstance();
    EXPECT_EQ(share->getFilePath(), FileUtils::getInstance()->getWritablePath() + "shareImage.png");

    share->renderWithScoreAndGameField(0, board);
    frameAndWrite();
    ASSERT_EQ(ready, 1);
    const Picture empty = load(share->getFilePath());

    for (int x = 4; x <= 8; ++x)
        board->addStaticGameItem(ItemType::Planet, 1, Vec2((float)x, 6), false);
    testing::internal::CaptureStdout();
    share->renderWithScoreAndGameField(98765, board);
    EXPECT_EQ(ready, 1); // not before the next frame
    frameAndWrite();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SAVED IMAGE\n");
    ASSERT_EQ(ready, 2);
    EXPECT_EQ(share->getScoreLabel()->getString(), "98765");
    EXPECT_EQ(share->getBoardCopy()->occupancy.size(), 5u);

    const Picture full = load(share->getFilePath());
    ASSERT_EQ(full.w, 700);
    ASSERT_EQ(full.h, 400);
    const Picture background =
        load(FileUtils::getInstance()->fullPathForFilename("assets/menuUI/shareBg.png"));
    ASSERT_EQ(background.w, 700);
    // The backdrop fills the picture; a corner far from label and board is the backdrop's own.
    EXPECT_TRUE(near(full.at(690, 390), background.at(690, 390), 6));
    EXPECT_EQ(full.at(690, 390).a, 255);
    // The wider score reaches further left of the label's right edge at x 640.
    EXPECT_GT(full.differing(empty, 360, 140, 560, 240), 500);
    // The row of planets through the middle of the board copy (cells 24.6 points, board centred
    // on (200, 200)), and nothing new above the board.
    EXPECT_GT(full.differing(empty, 150, 190, 250, 210), 500);
    EXPECT_EQ(full.differing(empty, 40, 0, 360, 30), 0);
}

TEST_F(ShareImageTest, TwoQuickSharesBothComplete) {
    auto* share = ShareImage::getInstance();
    share->renderWithScoreAndGameField(10, board);
    share->renderWithScoreAndGameField(20, board);
    frameAndWrite();
    EXPECT_EQ(ready, 2);
    const Picture p = load(share->getFilePath());
    EXPECT_EQ(p.w, 700);
    frame();
    EXPECT_EQ(ready, 2);
}

} // namespace

// A daily round's picture carries its day under the score; a normal round's has no caption.
TEST_F(ShareImageTest, ADailyRoundsPictureCarriesItsDay) {
    auto* share = ShareImage::getInstance();
    share->renderWithScoreAndGameField(1234, board);
    frameAndWrite();
    ASSERT_EQ(ready, 1);
    EXPECT_FALSE(share->getCaptionLabel()->isVisible());
    const Picture normal = load(share->getFilePath());

    share->renderWithScoreAndGameField(1234, board, "Daily 2027-01-01");
    frameAndWrite();
    ASSERT_EQ(ready, 2);
    EXPECT_EQ(share->getCaptionLabel()->getString(), "Daily 2027-01-01");
    const Picture daily = load(share->getFilePath());
    ASSERT_EQ(daily.w, 700);
    // The caption over the title (right edge at x 640, top 4 points under the picture's), and the
    // title, score and board as they were.
    EXPECT_GT(daily.differing(normal, 420, 4, 640, 34), 300);
    EXPECT_EQ(daily.differing(normal, 360, 45, 700, 400), 0);
    EXPECT_EQ(daily.differing(normal, 0, 0, 360, 400), 0);
}
