// The game scene's own feedback drawn for real: the pause dimmer darkens the planets circling on
// the rim with the rest of the board, and the notices and score popups are drawn where they can be
// read; pictures of each for the docs.
#include "tests/support/GLTestContext.h"
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "engine/render/ImageIO.h"

#include <cstdlib>
#include <filesystem>

namespace {

using lumora_test::GLTestContext;

class HudPixels : public play_test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        gl = GLTestContext::get();
        if (!gl) GTEST_SKIP() << "no GLES 2 context (set SDL_VIDEODRIVER=offscreen)";
        gl->setSize(540, 960);
        gl->renderer()->setViewport(540, 960, eng::Size(540, 960));
    }
    std::vector<uint8_t> shoot() {
        gl->render(eng::Director::getInstance()->getRunningScene());
        return gl->readAll();
    }
    // Mean brightness of a small square around a point of the window (rows bottom-up).
    static float brightness(const std::vector<uint8_t>& pixels, const eng::Vec2& at, int half = 3) {
        float sum = 0;
        int n = 0;
        for (int y = (int)at.y - half; y <= (int)at.y + half; ++y)
            for (int x = (int)at.x - half; x <= (int)at.x + half; ++x) {
                const size_t i = ((size_t)y * 540 + x) * 4;
                sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.f;
                ++n;
            }
        return sum / (float)n;
    }
    // Into docs/ when LUMORA_UPDATE_DOCS is set.
    void keepForDocs(const std::vector<uint8_t>& bottomUp, const std::string& name) {
        if (!std::getenv("LUMORA_UPDATE_DOCS")) return;
        const int w = gl->width(), h = gl->height();
        std::vector<uint8_t> topDown(bottomUp.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&bottomUp[(size_t)(h - 1 - y) * w * 4], (size_t)w * 4, &topDown[(size_t)y * w * 4]);
        for (size_t i = 3; i < topDown.size(); i += 4)
            topDown[i] = 255;
        std::vector<uint8_t> png;
        ASSERT_TRUE(eng::image::encodePNG(topDown.data(), w, h, 4, png));
        const std::string path = std::string(LUMORA_TEST_ASSETS_ROOT) + "/docs/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(eng::FileUtils::getInstance()->writeDataToFile(png, path)) << path;
    }

    GLTestContext* gl = nullptr;
};

} // namespace

TEST_F(HudPixels, PausingDimsThePlanetsOnTheRimWithTheBoard) {
    ASSERT_NE(startRound(), nullptr);
    stepSeconds(1.f);
    ASSERT_FALSE(board->flyingItems.empty());
    GameItem* planet = board->flyingItems.front();
    const eng::Vec2 at = planet->getParent()->convertToWorldSpace(planet->getPosition());
    const float playing = brightness(shoot(), at);
    scene->setPause(true);
    // The board stands still while paused, so the planet is where it was.
    stepSeconds(1.f);
    const std::vector<uint8_t> paused = shoot();
    EXPECT_EQ(planet->getParent()->convertToWorldSpace(planet->getPosition()), at);
    EXPECT_LT(brightness(paused, at), 0.5f * playing) << "a planet on the rim under the pause dimmer";
    keepForDocs(paused, "paused.png");
}

TEST_F(HudPixels, NoticesAndScorePopupsForTheDocs) {
    ASSERT_NE(startRound(), nullptr);
    stepSeconds(1.f);
    scene->spawnNotification("assets/sprites/gravitywave.png", "GRAVITY WAVES UNLOCKED!", 0);
    const eng::Vec2 cells[] = {{4, 6}, {8, 5}, {6, 8}, {3, 3}};
    for (int colour = 0; colour < 4; ++colour)
        board->spawnScoreLabel(10 * (colour + 2), board->getPointForGridPosCentered(cells[colour]),
                               GameItem::getColorForID(colour));
    stepSeconds(0.8f);
    const std::vector<uint8_t> pixels = shoot();
    // The banner has come down over the top of the screen: its plate is light, its icon dark.
    ASSERT_FALSE(banners().empty());
    eng::Node* banner = banners().back();
    eng::Sprite* icon = nullptr;
    for (eng::Node* child : banner->getChildren())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) icon = sprite;
    ASSERT_NE(icon, nullptr);
    const eng::Rect box = icon->getBoundingBox();
    const eng::Vec2 source =
        banner->convertToWorldSpace(eng::Vec2(box.getMinX() + 0.2f * box.size.width, box.getMidY()));
    const eng::Vec2 plate =
        banner->convertToWorldSpace(eng::Vec2(box.getMinX() - 0.6f * box.size.width, box.getMidY()));
    EXPECT_LT(brightness(pixels, source, 1), brightness(pixels, plate, 1) - 60);
    keepForDocs(pixels, "mended/notice-and-popups.png");
}
