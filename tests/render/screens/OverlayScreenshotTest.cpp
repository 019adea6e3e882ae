// The menu overlays on a real GL context, on four portrait phones and a landscape window: every
// element inside the window and no two texts on top of each other, at most 12 draw calls a frame,
// the objects list drawing nothing outside its clip, and a picture of each for the docs.
#include "tests/support/GLTestContext.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Unlockables.h"
#include "engine/render/ImageIO.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/ObjectsOverlay.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/LabelHeader.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"
#include "vnd/Theme.h"
#include "vnd/ThemeColor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace lumora_test;

namespace {

struct Window {
    const char* name;
    int w, h;
};
const Window kWindows[] = {{"portrait", 540, 960},
                           {"phone", 390, 844},
                           {"narrow", 450, 1000},
                           {"tall", 720, 1600},
                           {"landscape", 1024, 768}};

class OverlayScreenshot : public GLTestWithFolder {
protected:
    void SetUp() override {
        GLTestWithFolder::SetUp();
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
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(dir + "/settings.sqlite");
        resetTables();
    }
    void TearDown() override {
        OverlayManager::getInstance()->setOverlayManagerView(nullptr);
        while (OverlayView* top = OverlayManager::getInstance()->getTopOverlay())
            OverlayManager::getInstance()->closeOverlay(top);
        OverlayManagerView::isGlobalZ = true;
        resetTables();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
        GLTestWithFolder::TearDown();
    }
    static void resetTables() {
        Unlockables::destroyInstance();
        EventCollector::destroyInstance();
        ObjectsCollector::destroyInstance();
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }

    // A w × h window with the game's presenter over a dark backdrop; `make` builds the overlay
    // once the window has its size. Draws the frame after the pop animation.
    template <class T> T* showOn(const Window& window, const std::function<T*()>& make) {
        gl->setSize(window.w, window.h);
        eng::Director::getInstance()->setWinSize(eng::Size((float)window.w, (float)window.h));
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        scene->addChild(eng::LayerColor::create(eng::Color4B(40, 60, 120, 255)));
        OverlayManagerView* presenter = OverlayManagerView::create();
        presenter->setBackground(eng::Color4F(1, 1, 1, 0.8f),
                                 eng::TextureCache::getInstance()->addImage("assets/sprites/bg_dark.png"));
        scene->addChild(presenter, 500);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
        T* overlay = make();
        EXPECT_NE(overlay, nullptr);
        if (!overlay) return nullptr;
        OverlayManager::getInstance()->pushBack(overlay);
        // Past the pop animation, with the dust well under way.
        for (int i = 0; i < 90; ++i)
            eng::Director::getInstance()->stepLogic(1.f / 60);
        gl->render(scene);
        _scene = scene;
        return overlay;
    }

    // Every visible sprite and label of the overlay lies inside the window, and no two texts
    // overlap. The scroll list's content is checked against the list instead (it scrolls), the
    // backdrop and the dust cover the screen by design.
    void expectLaidOut(OverlayView* overlay, const Window& window) {
        std::vector<std::pair<std::string, eng::Rect>> texts;
        const eng::Rect screen(-0.5f, -0.5f, (float)window.w + 1, (float)window.h + 1);
        std::function<void(eng::Node*, const eng::Rect&)> walk = [&](eng::Node* node,
                                                                     const eng::Rect& bounds) {
            if (!node->isVisible() || node->getOpacity() == 0) return;
            if (dynamic_cast<eng::ParticleSystem*>(node) || node == overlay->getBackdrop()) return;
            const eng::Rect box = worldBox(node);
            const bool drawn = dynamic_cast<eng::Sprite*>(node) || dynamic_cast<eng::Label*>(node);
            if (drawn && box.size.width > 0) {
                EXPECT_TRUE(contains(bounds, box))
                    << describe(node) << " at " << box.origin.x << ", " << box.origin.y << " size "
                    << box.size.width << " × " << box.size.height;
            }
            if (auto* label = dynamic_cast<eng::Label*>(node)) texts.push_back({label->getString(), box});
            eng::Rect inner = bounds;
            if (auto* scroll = dynamic_cast<eng::ScrollView*>(node)) {
                EXPECT_TRUE(contains(screen, box)) << "scroll list";
                inner = eng::Rect(box.origin.x - 0.5f, -1e6f, box.size.width + 1, 2e6f);
                (void)scroll;
            }
            for (eng::Node* child : node->getChildren())
                walk(child, inner);
        };
        walk(overlay, screen);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlapping(texts[i].second, texts[j].second))
                    << "\"" << texts[i].first << "\" overlaps \"" << texts[j].first << "\"";
    }

    static eng::Rect worldBox(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static bool contains(const eng::Rect& outer, const eng::Rect& r) {
        return r.getMinX() >= outer.getMinX() && r.getMaxX() <= outer.getMaxX() &&
               r.getMinY() >= outer.getMinY() && r.getMaxY() <= outer.getMaxY();
    }
    static bool overlapping(const eng::Rect& a, const eng::Rect& b) {
        const float dx = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
        const float dy = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
        return dx > 1 && dy > 1;
    }
    static std::string describe(eng::Node* node) {
        if (auto* label = dynamic_cast<eng::Label*>(node)) return "label \"" + label->getString() + "\"";
        return "sprite";
    }

    unsigned drawCalls() const { return gl->renderer()->getFrameStats().drawCalls; }

    // Saved beside the build, and into docs/ when LUMORA_UPDATE_DOCS is set (the very tall window
    // only beside the build: it shows nothing the portrait one does not, at twice the size).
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
        // The other phones only for the screens whose layout they strain most.
        const bool forDocs = name.find("-portrait") != std::string::npos ||
                             name.find("-landscape") != std::string::npos || name == "events-phone.png" ||
                             name == "objects-narrow.png";
        if (std::getenv("LUMORA_UPDATE_DOCS") && forDocs)
            dirs.push_back(std::string(LUMORA_TEST_ASSETS_ROOT) + "/docs/");
        for (const std::string& d : dirs) {
            eng::FileUtils::getInstance()->createDirectory(d);
            EXPECT_TRUE(eng::FileUtils::getInstance()->writeDataToFile(png, d + name)) << d + name;
        }
    }

    // One draw-call figure per overlay and window, for the report.
    void note(const char* overlay, const Window& window) {
        std::printf("draw calls: %-10s %-9s %u\n", overlay, window.name, drawCalls());
    }

    // Restarts the window and settings between cases.
    void next() {
        TearDown();
        SetUp();
    }

    eng::Scene* _scene = nullptr;
};

} // namespace

TEST_F(OverlayScreenshot, SettingsPanel) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        auto* panel =
            showOn<AdvancedSettingsOverlay>(window, [] { return AdvancedSettingsOverlay::create(); });
        ASSERT_NE(panel, nullptr);
        expectLaidOut(panel, window);
        EXPECT_LE(drawCalls(), 12u);
        note("settings", window);
        save(std::string("settings-") + window.name + ".png");
        next();
    }
}

TEST_F(OverlayScreenshot, EventsScreenWithRateRowAndActiveEvents) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        // Galaxy formation and Planet formation: the longest names beside their details.
        settings()->setIntegerForKey("event_current_id", 4);
        settings()->setIntegerForKey("event_point_blance", 2600);
        settings()->setStringForKey("event_active_events", "5,2,3,1,");
        auto* screen = showOn<EventCollectorOverlay>(window, [] { return EventCollectorOverlay::create(); });
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->getRateRow(), nullptr);
        expectLaidOut(screen, window);
        // Each row's texts and bar stay on the row's background, and clear of one another.
        for (const EventCollectorOverlay::Row& row : screen->getRows()) {
            const eng::Rect bg = worldBox(row.background);
            for (eng::Node* part : {(eng::Node*)row.first, (eng::Node*)row.second, (eng::Node*)row.details,
                                    (eng::Node*)row.fill}) {
                if (!part) continue;
                EXPECT_TRUE(contains(bg, worldBox(part))) << describe(part) << " leaves its row";
            }
            if (row.fill && row.details) {
                EXPECT_FALSE(overlapping(worldBox(row.details), worldBox(row.fill))) << "details on the bar";
            }
        }
        EXPECT_LE(drawCalls(), 12u);
        note("events", window);
        save(std::string("events-") + window.name + ".png");
        next();
    }
}

TEST_F(OverlayScreenshot, UnlockableCards) {
    for (const Window& window : kWindows) {
        for (bool unlocked : {true, false}) {
            SCOPED_TRACE(std::string(window.name) + (unlocked ? " unlocked" : " locked"));
            settings()->setBoolForKey("unlocked_item_1", unlocked);
            auto* card =
                showOn<UnlockableInfoOverlay>(window, [] { return UnlockableInfoOverlay::createForItem(1); });
            ASSERT_NE(card, nullptr);
            expectLaidOut(card, window);
            EXPECT_LE(drawCalls(), 12u);
            note(unlocked ? "card" : "card-lock", window);
            save(std::string(unlocked ? "unlockable-" : "unlockable-locked-") + window.name + ".png");
            next();
        }
    }
}

TEST_F(OverlayScreenshot, ObjectsListDrawsOnlyInsideItsClip) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        // The Apollo 11 Lunar Module (the longest name), Rosetta and the ISS found.
        settings()->setBoolForKey("object_unlocked_0", true);
        settings()->setBoolForKey("object_unlocked_2", true);
        settings()->setBoolForKey("object_unlocked_5", true);
        auto* list = showOn<ObjectsOverlay>(window, [] { return ObjectsOverlay::create(); });
        ASSERT_NE(list, nullptr);
        expectLaidOut(list, window);
        EXPECT_LE(drawCalls(), 12u);
        note("objects", window);
        save(std::string("objects-") + window.name + ".png");

        // Scrolled half-way, with the rows drawn above everything else: still nothing of them
        // outside the list, where only the backdrop and the dust show.
        eng::ScrollView* scroll = list->getScrollList();
        scroll->setScrollOffset(0.5f * scroll->getMaxScrollOffset());
        for (const ObjectsOverlay::Row& row : list->getRows()) {
            row.picture->setGlobalZOrder(400);
            row.name->setGlobalZOrder(400);
        }
        gl->render(_scene);
        std::vector<uint8_t> withRows = gl->readAll();
        for (const ObjectsOverlay::Row& row : list->getRows()) {
            row.picture->setVisible(false);
            row.name->setVisible(false);
        }
        gl->render(_scene);
        std::vector<uint8_t> withoutRows = gl->readAll();
        // The scissor takes in every pixel the list's edge cuts through.
        eng::Rect clip = worldBox(scroll);
        clip = eng::Rect(std::floor(clip.getMinX()), std::floor(clip.getMinY()),
                         std::ceil(clip.getMaxX()) - std::floor(clip.getMinX()),
                         std::ceil(clip.getMaxY()) - std::floor(clip.getMinY()));
        int outside = 0, inside = 0;
        for (int y = 0; y < window.h; ++y)
            for (int x = 0; x < window.w; ++x) {
                const size_t i = ((size_t)y * window.w + x) * 4;
                const bool differs = std::abs(withRows[i] - withoutRows[i]) +
                                         std::abs(withRows[i + 1] - withoutRows[i + 1]) +
                                         std::abs(withRows[i + 2] - withoutRows[i + 2]) >
                                     6;
                if (!differs) continue;
                if (clip.containsPoint(eng::Vec2(x + 0.5f, y + 0.5f)))
                    ++inside;
                else
                    ++outside;
            }
        EXPECT_GT(inside, 1000) << "the rows show in the list";
        EXPECT_EQ(outside, 0) << "pixels of the rows outside the list";
        next();
    }
}
