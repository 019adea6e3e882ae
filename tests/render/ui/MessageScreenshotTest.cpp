// The rate prompt on a real GL context, portrait and landscape: where the panel, its text and its
// buttons land, and a picture of each for the docs.
#include "tests/support/GLTestContext.h"

#include "engine/render/ImageIO.h"
#include "ui/LabelHeader.h"
#include "ui/MessageOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"
#include "vnd/Theme.h"
#include "vnd/ThemeColor.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace lumora_test;

namespace {

class MessageScreenshot : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!gl) return;
        eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
        // Every time: the reset between windows and tests forgets the theme, and without it every
        // colour reads as white.
        vnd::Theme::getSharedTheme()->loadFromIni(
            eng::FileUtils::getInstance()->getStringFromFile("assets/config/theme.ini"));
        vnd::Theme::getSharedTheme()->setActiveTheme("default");
        ASSERT_NE(ThemeColor("switchBgOn"), eng::Color3B::WHITE) << "the theme is loaded";
        if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/menu.plist"))
            GTEST_SKIP() << "the menu sprite sheet is not built";
        LabelHeader::fontSource = "assets/fonts/gidole.otf";
        OverlayManagerView::isGlobalZ = false;
    }
    void TearDown() override {
        OverlayManager::getInstance()->setOverlayManagerView(nullptr);
        while (OverlayView* top = OverlayManager::getInstance()->getTopOverlay())
            OverlayManager::getInstance()->closeOverlay(top);
        OverlayManagerView::isGlobalZ = true;
        GLTest::TearDown();
    }

    // Lays the rate prompt over a dimmed game background on a w × h screen and draws it.
    MessageOverlay* showRatePrompt(int w, int h) {
        gl->setSize(w, h);
        eng::Director::getInstance()->setWinSize(eng::Size((float)w, (float)h));
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        // Something of the game beneath, to show through the dimmed backdrop.
        scene->addChild(eng::LayerColor::create(eng::Color4B(40, 60, 120, 255)));

        OverlayManagerView* presenter = OverlayManagerView::create();
        presenter->setBackground(eng::Color4F(1, 1, 1, 0.8f),
                                 eng::TextureCache::getInstance()->addImage("assets/sprites/bg_dark.png"));
        scene->addChild(presenter, 500);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);

        message =
            Message("Ruviz Ezovav", "Enjoying Lumora? Would you like to rate Lumora? (+10.000 Event points)");
        message.setOptions({{"No thanks", 1}, {"Rate Now", 0}});
        MessageOverlay* dialog = MessageOverlay::create();
        dialog->setMessage(&message);
        dialog->setTag(45);
        OverlayManager::getInstance()->pushBack(dialog);
        for (int i = 0; i < 40; ++i)
            eng::Director::getInstance()->stepLogic(1.f / 60);
        gl->render(scene);
        return dialog;
    }

    // Saved beside the build, and into docs/ when LUMORA_UPDATE_DOCS is set.
    void save(const std::string& name) {
        std::vector<uint8_t> bottomUp = gl->readAll();
        const int w = gl->width(), h = gl->height();
        std::vector<uint8_t> topDown(bottomUp.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&bottomUp[(size_t)(h - 1 - y) * w * 4], (size_t)w * 4, &topDown[(size_t)y * w * 4]);
        for (uint8_t* p = topDown.data(); p < topDown.data() + topDown.size(); p += 4)
            p[3] = 255;
        std::vector<uint8_t> png;
        ASSERT_TRUE(eng::image::encodePNG(topDown.data(), w, h, 4, png));
        std::vector<std::string> dirs = {std::string(LUMORA_TEST_BINARY_DIR) + "/docs/"};
        if (std::getenv("LUMORA_UPDATE_DOCS"))
            dirs.push_back(std::string(LUMORA_TEST_ASSETS_ROOT) + "/docs/");
        for (const std::string& dir : dirs) {
            eng::FileUtils::getInstance()->createDirectory(dir);
            EXPECT_TRUE(eng::FileUtils::getInstance()->writeDataToFile(png, dir + name)) << dir + name;
        }
    }

    // Pixels noticeably brighter than the dimmed backdrop inside a box (text and buttons are light).
    int brightCount(float x0, float y0, float x1, float y1) {
        std::vector<uint8_t> px = gl->readAll();
        int n = 0;
        for (int y = std::max(0, (int)y0); y < std::min(gl->height(), (int)y1); ++y)
            for (int x = std::max(0, (int)x0); x < std::min(gl->width(), (int)x1); ++x) {
                const uint8_t* p = &px[((size_t)y * gl->width() + x) * 4];
                if (p[0] + p[1] + p[2] > 3 * 150) ++n;
            }
        return n;
    }

    Message message;
};

struct ScreenCase {
    const char* file;
    int w, h;
};

} // namespace

TEST_F(MessageScreenshot, RatePromptOnPortraitAndLandscape) {
    const ScreenCase cases[] = {{"message-portrait.png", 540, 960}, {"message-landscape.png", 960, 540}};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.file);
        MessageOverlay* dialog = showRatePrompt(c.w, c.h);
        const float H = (float)c.h, margin = 0.05f * H;
        const float left = dialog->getPanelOriginX(), right = left + dialog->getPanelWidth();

        // Title and text are drawn in the panel, the close icon in the top-right corner.
        EXPECT_GT(brightCount(left + margin, H - margin - 0.06f * H, right, H - margin), 50) << "title";
        eng::Label* text = dialog->getTextLabel();
        EXPECT_GT(brightCount(left + margin, text->getPositionY() - text->getBoundingBox().size.height, right,
                              text->getPositionY()),
                  200)
            << "body text";
        EXPECT_GT(brightCount((float)c.w - margin - 0.04f * H, H - margin - 0.04f * H, (float)c.w - margin,
                              H - margin),
                  10)
            << "close icon";

        // Each button's face stands out from the backdrop just above it, across the panel's width.
        for (UIButton* button : dialog->getButtons()) {
            const eng::Rect box = button->getBoundingBox();
            const eng::Vec2 centre = button->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY()));
            const eng::Vec2 above = button->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMaxY()));
            for (float dx : {-0.4f * box.size.width, 0.4f * box.size.width}) {
                const eng::Color4B face = gl->pixel((int)(centre.x + dx), (int)centre.y);
                const eng::Color4B back = gl->pixel((int)(centre.x + dx), (int)(above.y + 0.3f * margin));
                EXPECT_GT(std::abs(face.r - back.r) + std::abs(face.g - back.g) + std::abs(face.b - back.b),
                          150)
                    << "button face at " << centre.x + dx << ", " << centre.y;
            }
            EXPECT_NEAR(box.size.width, right - left - 2 * margin, 0.5f);
        }
        save(c.file);
        TearDown();
        SetUp();
    }
}
