// An overlay open over the real game scene, on a real GL context: from its show animation to the
// end of its hide animation, what lies beneath it is drawn from one picture, so the frame stays
// within 12 draw calls and shows the same pixels as the live drawing. Live and pictured frames are
// compared at the same logic state (no step between them), so the dust and the demo board stand
// still and the comparison is exact. The slides between the title menu and play draw the menu from
// a picture of it the same way.
#include "tests/support/GLTestContext.h"
#include "tests/unit/scene/GameSceneTestSupport.h"

#include "engine/render/RenderTexture.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/ObjectsOverlay.h"
#include "screens/TitleMenuView.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using lumora_test::GLTestContext;

struct Shot {
    std::vector<uint8_t> pixels;
    unsigned drawCalls = 0;
};

// Pixels where any channel differs by more than `tolerance`.
int differing(const Shot& a, const Shot& b, int tolerance = 2) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > tolerance) {
                ++n;
                break;
            }
    return n;
}

struct OverlayCase {
    const char* name;
    std::function<OverlayView*()> make;
};

const OverlayCase kOverlays[] = {
    {"settings", [] { return AdvancedSettingsOverlay::create(); }},
    {"events", [] { return EventCollectorOverlay::create(); }},
    {"objects", [] { return ObjectsOverlay::create(); }},
    {"card", [] { return UnlockableInfoOverlay::createForItem(1); }},
};

class OverlaySnapshot : public play_test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        gl = GLTestContext::get();
        if (!gl) GTEST_SKIP() << "no GLES 2 context (set SDL_VIDEODRIVER=offscreen)";
        setScale(1.f);
    }
    void TearDown() override {
        OverlayManagerView::drawsSnapshots = true;
        PlayTest::TearDown();
    }
    // The 540 × 960 points of the game on `scale` pixels per point.
    void setScale(float scale) {
        const int w = static_cast<int>(540 * scale), h = static_cast<int>(960 * scale);
        gl->setSize(w, h);
        gl->renderer()->setViewport(w, h, eng::Size(540, 960));
    }
    OverlayManagerView* presenter() const { return fieldsOf(scene)._overlayPresenter; }
    Shot shoot() {
        gl->render(eng::Director::getInstance()->getRunningScene());
        return {gl->readAll(), gl->renderer()->getFrameStats().drawCalls};
    }
    // The same state drawn live: the picture given up without a step of anything else.
    Shot shootLive() {
        OverlayManagerView::drawsSnapshots = false;
        presenter()->update(0);
        Shot live = shoot();
        OverlayManagerView::drawsSnapshots = true;
        return live;
    }
    // The picture itself holds what the siblings alone draw (the backdrop is opaque, so the full
    // frame cannot tell).
    void expectPictureIsWhatLiesBeneath() {
        presenter()->update(0);
        eng::RenderTexture* picture = presenter()->getSnapshot();
        ASSERT_NE(picture, nullptr);
        std::vector<uint8_t> topDown;
        ASSERT_TRUE(picture->readPixels(topDown));
        OverlayManagerView::drawsSnapshots = false;
        presenter()->update(0);
        presenter()->setVisible(false);
        Shot beneath = shoot();
        presenter()->setVisible(true);
        OverlayManagerView::drawsSnapshots = true;
        ASSERT_EQ(picture->getPixelsWide(), gl->width());
        ASSERT_EQ(picture->getPixelsHigh(), gl->height());
        Shot pictured{std::vector<uint8_t>(topDown.size()), 0};
        const size_t row = static_cast<size_t>(gl->width()) * 4;
        for (int y = 0; y < gl->height(); ++y)
            std::copy_n(&topDown[(gl->height() - 1 - y) * row], row, &pictured.pixels[y * row]);
        EXPECT_EQ(differing(pictured, beneath), 0);
        presenter()->update(0);
        EXPECT_TRUE(presenter()->isShowingSnapshot());
    }
    void open(OverlayView* overlay) {
        ASSERT_NE(overlay, nullptr);
        OverlayManager::getInstance()->pushBack(overlay);
        // The show animation is drawn over the picture from its first frame.
        step();
        EXPECT_TRUE(presenter()->isShowingSnapshot());
        EXPECT_LE(shoot().drawCalls, 12u);
        stepSeconds(1.f); // past every show animation
    }
    void closeAll() {
        while (OverlayView* top = OverlayManager::getInstance()->getTopOverlay())
            OverlayManager::getInstance()->closeOverlay(top);
        stepSeconds(1.f);
    }
    // Each overlay over what the scene shows now: within 12 draw calls, the live pixels, pictured
    // while it hides when `hideOverPicture`, and live again once it is gone.
    void expectEachOverlayPictured(const char* over, bool hideOverPicture) {
        for (const OverlayCase& c : kOverlays) {
            SCOPED_TRACE(std::string(c.name) + " over " + over);
            open(c.make());
            ASSERT_TRUE(presenter()->isShowingSnapshot());
            const Shot pictured = shoot();
            const Shot live = shootLive();
            std::printf("draw calls over %-10s %-9s live %2u, pictured %2u\n", over, c.name, live.drawCalls,
                        pictured.drawCalls);
            EXPECT_LE(pictured.drawCalls, 12u);
            EXPECT_LT(pictured.drawCalls, live.drawCalls);
            EXPECT_EQ(differing(pictured, live), 0);
            expectPictureIsWhatLiesBeneath();

            step();
            ASSERT_TRUE(presenter()->isShowingSnapshot());
            OverlayManager::getInstance()->closeOverlay(OverlayManager::getInstance()->getTopOverlay());
            step();
            if (hideOverPicture) {
                EXPECT_TRUE(presenter()->isShowingSnapshot()) << "the hide animation over the picture";
                EXPECT_LE(shoot().drawCalls, 12u);
            }
            closeAll();
            EXPECT_FALSE(presenter()->isShowingSnapshot()) << "live again once the overlay is gone";
            EXPECT_TRUE(scene->getGameLayer()->isVisible() || scene->getTitleMenu()->isVisible());
        }
    }

    GLTestContext* gl = nullptr;
};

} // namespace

TEST_F(OverlaySnapshot, EachOverlayOverTheTitleMenu) {
    ASSERT_NE(launch(), nullptr);
    step(30);
    // The demo board's pieces drawn above the presenter's place come and go: the hide may be live.
    expectEachOverlayPictured("title menu", false);
    EXPECT_TRUE(scene->getTitleMenu()->isVisible());
}

TEST_F(OverlaySnapshot, EachOverlayOverAPausedGame) {
    ASSERT_NE(startRound(), nullptr);
    scene->setPause(true);
    stepSeconds(1.f);
    ASSERT_FALSE(scene->getTitleMenu()->isVisible());
    expectEachOverlayPictured("paused game", true);
    EXPECT_TRUE(scene->getGameLayer()->isVisible());
    EXPECT_FALSE(scene->getTitleMenu()->isVisible()) << "a sibling hidden before stays hidden";
}

TEST_F(OverlaySnapshot, APictureIsTakenInPixelsAgainAfterAResizeAndAfterTheBackground) {
    ASSERT_NE(launch(), nullptr);
    open(AdvancedSettingsOverlay::create());
    ASSERT_TRUE(presenter()->isShowingSnapshot());
    EXPECT_EQ(presenter()->getSnapshot()->getPixelsWide(), 540);

    // A window of 1.5 pixels per point: the next frame pictures the menu again at that density.
    setScale(1.5f);
    const Shot dense = shoot();
    ASSERT_TRUE(presenter()->isShowingSnapshot());
    EXPECT_EQ(presenter()->getSnapshot()->getPixelsWide(), 810);
    EXPECT_EQ(presenter()->getSnapshot()->getPixelsHigh(), 1440);
    EXPECT_EQ(differing(dense, shootLive()), 0);
    presenter()->update(0);
    expectPictureIsWhatLiesBeneath();

    step();
    ASSERT_TRUE(presenter()->isShowingSnapshot());
    send("leavesApp");
    EXPECT_FALSE(presenter()->isShowingSnapshot());
    EXPECT_TRUE(scene->getTitleMenu()->isVisible());
    step();
    EXPECT_TRUE(presenter()->isShowingSnapshot()) << "pictured again on the first step back";
}

namespace {

// A small scene whose backdrop lets half of what lies beneath show through, so that the picture's
// place, size and order are seen in the frame.
class SnapshotOrder : public lumora_test::GLTestWithFolder {
protected:
    void TearDown() override {
        OverlayManager::getInstance()->setOverlayManagerView(nullptr);
        while (OverlayView* top = OverlayManager::getInstance()->getTopOverlay())
            OverlayManager::getInstance()->closeOverlay(top);
        OverlayManagerView::isGlobalZ = true;
        GLTestWithFolder::TearDown();
    }
};

} // namespace

TEST_F(SnapshotOrder, PicturedOnlyWhenNothingBeneathDrawsAboveTheBackdrop) {
    struct Case {
        bool globalZ;
        // The global z of a square on the layer beneath; the backdrop draws at the presenter's (0)
        // in tree order, at 200 with the global z-order.
        float siblingZ;
        bool pictured;
    };
    const Case cases[] = {{false, 0, true}, {false, 150, false}, {false, 250, false},
                          {true, 0, true},  {true, 150, true},   {true, 250, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.globalZ ? "global z, " : "tree order, ") + "square at " +
                     std::to_string((int)c.siblingZ));
        lumora_test::resetProcessState();
        // Two pixels per point: the picture is in pixels, its sprite in points.
        gl->setSize(200, 200);
        gl->renderer()->setViewport(200, 200, eng::Size(100, 100));
        eng::Director::getInstance()->setWinSize(eng::Size(100, 100));
        OverlayManagerView::isGlobalZ = c.globalZ;
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Node* beneath = eng::Node::create();
        beneath->addChild(eng::LayerColor::create(eng::Color4B(200, 40, 40, 255), 100, 50));
        eng::LayerColor* square = eng::LayerColor::create(eng::Color4B(40, 200, 40, 255), 30, 30);
        square->setPosition(35, 35);
        square->setGlobalZOrder(c.siblingZ);
        beneath->addChild(square);
        scene->addChild(beneath, 300);
        OverlayManagerView* presenter = OverlayManagerView::create();
        const std::vector<uint8_t> halfWhite =
            lumora_test::solidPixels(2, 2, eng::Color4B(128, 128, 128, 128));
        presenter->setBackground(eng::Color4F(1, 1, 1, 1),
                                 eng::Texture2D::createWithPixels(halfWhite.data(), 2, 2, true));
        scene->addChild(presenter, 500);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
        OverlayView* overlay = OverlayView::create();
        overlay->setShowAnimation(OverlayViewAnimation::Pop);
        OverlayManager::getInstance()->pushBack(overlay);
        for (int i = 0; i < 60; ++i)
            eng::Director::getInstance()->stepLogic(1.f / 60);

        EXPECT_EQ(presenter->isShowingSnapshot(), c.pictured);
        gl->render(scene);
        Shot pictured{gl->readAll(), 0};
        OverlayManagerView::drawsSnapshots = false;
        presenter->update(0);
        gl->render(scene);
        Shot live{gl->readAll(), 0};
        OverlayManagerView::drawsSnapshots = true;
        EXPECT_FALSE(presenter->isShowingSnapshot());
        EXPECT_TRUE(beneath->isVisible());
        EXPECT_EQ(differing(pictured, live), 0);
        // The frame shows the layer through the backdrop: red below, the square on top of it.
        EXPECT_GT(live.pixels[(50 * 200 + 20) * 4], 100);
        EXPECT_GT(live.pixels[(100 * 200 + 100) * 4 + 1], 100);
        OverlayManager::getInstance()->setOverlayManagerView(nullptr);
        OverlayManager::getInstance()->closeOverlay(overlay);
    }
}

namespace {

// The slides between the title menu and play, on the real scene and a real GL context.
class MenuSlide : public OverlaySnapshot {
protected:
    // The picture that slides in the title menu's place, if one does.
    eng::Sprite* menuPicture() const {
        for (eng::Node* child : scene->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child);
                sprite && sprite->getLocalZOrder() == scene->getTitleMenu()->getLocalZOrder())
                return sprite;
        return nullptr;
    }
    // The frames of one slide: within 12 draw calls, the menu standing in as its picture.
    void expectSlideOverPicture(const char* event) {
        SCOPED_TRACE(event);
        send(event);
        int pictured = 0;
        unsigned most = 0;
        for (int frame = 0; frame < 30; ++frame) {
            step();
            most = std::max(most, shoot().drawCalls);
            if (menuPicture()) {
                ++pictured;
                EXPECT_FALSE(scene->getTitleMenu()->isVisible()) << "frame " << frame;
                EXPECT_STREQ(eng::Node::findTopScreenName(eng::Director::getInstance()->getRunningScene()),
                             "title")
                    << "the picture is the menu on the screen";
            }
        }
        EXPECT_GE(pictured, 20) << "the slide's 0.4 s";
        EXPECT_LE(most, 12u);
        EXPECT_EQ(menuPicture(), nullptr) << "gone once the slide has ended";
    }
};

} // namespace

TEST_F(MenuSlide, TheTitleMenuSlidesAsOnePictureBothWays) {
    settings()->setIntegerForKey("tutorial_step", 6);
    settings()->flush();
    ASSERT_NE(launch(), nullptr);
    step(30);
    expectSlideOverPicture("startGame");
    EXPECT_FALSE(scene->getTitleMenu()->isVisible());
    EXPECT_TRUE(scene->getGameLayer()->isVisible());
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(-540, 0));

    expectSlideOverPicture("goToMenu");
    EXPECT_TRUE(scene->getTitleMenu()->isVisible());
    EXPECT_FALSE(scene->getGameLayer()->isVisible());
    EXPECT_EQ(scene->getTitleMenu()->getPosition(), eng::Vec2(0, 0));
}
