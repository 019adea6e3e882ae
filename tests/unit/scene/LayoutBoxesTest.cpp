// Every screen of the game on the phones and windows players have, laid out by the real start-up:
// no label's box meets another label's or a picture's (a label may lie on its own button, row or
// frame, inside that picture), and no side-by-side texts closer than about a space.
#include "tests/unit/scene/RoundTestSupport.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/core/HeadlessView.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "screens/AdvancedSettingsOverlay.h"
#include "screens/EventCollectorOverlay.h"
#include "screens/ObjectsOverlay.h"
#include "screens/TitleMenuView.h"
#include "screens/UnlockableInfoOverlay.h"
#include "ui/OverlayManager.h"
#include "ui/OverlayManagerView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace round_test;

struct Window {
    int w, h;
};
const Window kWindows[] = {{540, 960}, {390, 844}, {450, 1000}, {720, 1600}, {1024, 768}};

struct Box {
    std::string what;
    eng::Rect rect;
    bool label;
    // A picture's solid part (alpha at least half its strongest): what a label on it sits on.
    eng::Rect solid;
};

eng::Rect worldBox(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const eng::Vec2& corner :
         {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, s.height)}) {
        const eng::Vec2 p = node->convertToWorldSpace(corner);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

eng::Rect worldRect(eng::Node* node, const eng::Rect& local) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const eng::Vec2& corner :
         {local.origin, eng::Vec2(local.getMaxX(), local.getMinY()),
          eng::Vec2(local.getMinX(), local.getMaxY()), eng::Vec2(local.getMaxX(), local.getMaxY())}) {
        const eng::Vec2 p = node->convertToWorldSpace(corner);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The solid part of a sprite in its own space: a sheet's frame is already trimmed to its visible
// pixels; a picture of its own is read for its alpha.
eng::Rect solidPart(eng::Sprite* sprite) {
    const eng::Size size = sprite->getContentSize();
    eng::SpriteFrame* frame = sprite->getSpriteFrame();
    if (frame && (frame->getRect().size.width < frame->getOriginalSize().width - 0.5f ||
                  frame->getRect().size.height < frame->getOriginalSize().height - 0.5f)) {
        const eng::Size r = frame->getRect().size;
        const eng::Vec2 centre = eng::Vec2(size.width / 2, size.height / 2) + frame->getOffset();
        return eng::Rect(centre.x - r.width / 2, centre.y - r.height / 2, r.width, r.height);
    }
    static std::map<std::string, std::pair<std::vector<uint8_t>, std::pair<int, int>>> decoded;
    const std::string path = sprite->getTexture()->getPath();
    auto found = decoded.find(path);
    if (found == decoded.end()) {
        const std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(path);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (data.empty() || !eng::image::decode(data.data(), data.size(), rgba, w, h))
            rgba.clear(), w = h = 0;
        found = decoded.emplace(path, std::make_pair(rgba, std::make_pair(w, h))).first;
    }
    const std::vector<uint8_t>& rgba = found->second.first;
    const int w = found->second.second.first, h = found->second.second.second;
    if (rgba.empty()) return eng::Rect(0, 0, size.width, size.height);
    const eng::Rect shown = sprite->getTextureRect();
    const int rx = (int)shown.origin.x, ry = (int)shown.origin.y;
    const int rw = std::min((int)shown.size.width, w - rx), rh = std::min((int)shown.size.height, h - ry);
    int strongest = 0;
    for (int y = ry; y < ry + rh; ++y)
        for (int x = rx; x < rx + rw; ++x)
            strongest = std::max<int>(strongest, rgba[((size_t)y * w + x) * 4 + 3]);
    int x0 = rw, y0 = rh, x1 = -1, y1 = -1;
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x)
            if (strongest > 0 && 2 * rgba[((size_t)(ry + y) * w + rx + x) * 4 + 3] >= strongest)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return eng::Rect(0, 0, 0, 0);
    // Texture rows run from the top, the node's y upwards.
    const float sx = size.width / (float)rw, sy = size.height / (float)rh;
    return eng::Rect(sx * (float)x0, sy * (float)(rh - 1 - y1), sx * (float)(x1 - x0 + 1),
                     sy * (float)(y1 - y0 + 1));
}

// How far two boxes reach into each other along each axis (negative: the gap between them).
float overlapX(const eng::Rect& a, const eng::Rect& b) {
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
}
float overlapY(const eng::Rect& a, const eng::Rect& b) {
    return std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
}
bool inside(const eng::Rect& inner, const eng::Rect& outer, float slack) {
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

class LayoutBoxesTest : public RoundTest {
protected:
    GameScene* launchOn(const Window& window) {
        auto* view = eng::HeadlessView::create("LM", eng::Size((float)window.w, (float)window.h));
        eng::Director::getInstance()->setOpenGLView(view);
        AppDelegate app;
        if (!app.applicationDidFinishLaunching()) return nullptr;
        scene = nullptr;
        for (eng::Node* child : eng::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        board = scene ? scene->getGameField() : nullptr;
        step(60);
        return scene;
    }

    // The drawn labels and pictures under `root` that show inside the window; the dust and the
    // pictures that fill the screen (sky, backdrops) lie behind everything by design.
    std::vector<Box> boxesUnder(eng::Node* root, const std::vector<eng::Node*>& skip) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        const eng::Rect screen(0, 0, win.width, win.height);
        std::vector<Box> out;
        std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
            if (!node->isVisible() || dynamic_cast<eng::ParticleSystem*>(node)) return;
            if (std::find(skip.begin(), skip.end(), node) != skip.end()) return;
            const eng::Rect r = worldBox(node);
            const bool onScreen = overlapX(r, screen) > 0 && overlapY(r, screen) > 0;
            const bool drawn = node->getDisplayedOpacity() > 0 && r.size.width > 0.5f && r.size.height > 0.5f;
            if (onScreen && drawn) {
                if (auto* label = dynamic_cast<eng::Label*>(node)) {
                    if (!label->getString().empty())
                        out.push_back({"\"" + label->getString() + "\"", r, true, r});
                } else if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
                    const bool fillsScreen = r.size.width * r.size.height >= 0.8f * win.width * win.height;
                    if (!fillsScreen && sprite->getTexture())
                        out.push_back({picture(sprite), r, false, worldRect(sprite, solidPart(sprite))});
                }
            }
            for (eng::Node* child : node->getChildren())
                walk(child);
        };
        walk(root);
        return out;
    }
    static std::string picture(eng::Sprite* sprite) {
        std::string path = sprite->getTexture()->getPath();
        if (auto* frame = sprite->getSpriteFrame();
            frame && path.find("assets/sprites/hud") != std::string::npos)
            path += " (a frame)";
        return "picture " + path.substr(path.find_last_of('/') + 1);
    }

    // Labels against labels and pictures. Texts side by side keep about a space between them.
    void expectClear(const std::string& screenName, const std::vector<Box>& boxes) {
        const float H = eng::Director::getInstance()->getWinSize().height;
        const float space = 0.004f * H;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i].label) continue;
            for (size_t j = 0; j < boxes.size(); ++j) {
                if (j == i || (boxes[j].label && j < i)) continue;
                const eng::Rect &a = boxes[i].rect, &b = boxes[j].rect;
                const float dx = overlapX(a, b), dy = overlapY(a, b);
                bool meets;
                if (boxes[j].label)
                    meets = (dy > 1 && dx > -space) || (dx > 1 && dy > 1);
                else
                    meets = dx > 1 && dy > 1 && !inside(a, boxes[j].solid, 0.5f);
                EXPECT_FALSE(meets) << screenName << ": " << boxes[i].what << " at " << describe(a)
                                    << " meets " << boxes[j].what << " at " << describe(b);
            }
        }
    }
    static std::string describe(const eng::Rect& r) {
        std::ostringstream s;
        s << "(" << r.origin.x << ", " << r.origin.y << " " << r.size.width << " × " << r.size.height << ")";
        return s.str();
    }

    // An overlay of the title menu, past its pop animation; only the overlay is looked at (the
    // backdrop hides what lies beneath).
    void checkOverlay(const std::string& name, OverlayView* overlay) {
        ASSERT_NE(overlay, nullptr) << name;
        OverlayManager::getInstance()->pushBack(overlay);
        stepSeconds(1.5f);
        expectClear(name, boxesUnder(overlay, {overlay->getBackdrop()}));
        OverlayManager::getInstance()->closeOverlay(overlay);
        stepSeconds(1.f);
    }
    void checkGame(const std::string& name) {
        expectClear(name, boxesUnder(scene, {fieldsOf(scene)._overlayPresenter}));
    }
};

TEST_F(LayoutBoxesTest, NoTextMeetsAnotherTextOrAPictureOnAnyScreen) {
    for (const Window& window : kWindows) {
        const std::string size = std::to_string(window.w) + " × " + std::to_string(window.h);
        SCOPED_TRACE(size);
        // A player some way into the game: the current event has a rate row and two active ones,
        // the longest object name found, one unlockable unlocked; the lessons still to come.
        // Galaxy formation and Planet formation are the longest names beside their details.
        settings()->setIntegerForKey("event_current_id", 4);
        settings()->setIntegerForKey("event_point_blance", 2600);
        settings()->setStringForKey("event_active_events", "5,2,4,1,");
        settings()->setBoolForKey("object_unlocked_0", true);
        settings()->setBoolForKey("object_unlocked_5", true);
        settings()->setBoolForKey("unlocked_item_1", true);
        settings()->setIntegerForKey("tutorial_step", 0);
        settings()->flush();
        ASSERT_NE(launchOn(window), nullptr);

        checkGame(size + " title menu");
        checkOverlay(size + " settings", AdvancedSettingsOverlay::create());
        checkOverlay(size + " cosmic events", EventCollectorOverlay::create());
        checkOverlay(size + " objects", ObjectsOverlay::create());
        checkOverlay(size + " unlocked card", UnlockableInfoOverlay::createForItem(1));
        checkOverlay(size + " locked card", UnlockableInfoOverlay::createForItem(3));

        send("startGame");
        stepSeconds(1.f);
        for (int lesson : {0, 1, 2, 3, 5}) {
            scene->showTutorialStep(lesson);
            stepSeconds(1.f);
            checkGame(size + " lesson " + std::to_string(lesson));
        }
        scene->showTutorialStep(-1);
        stepSeconds(1.f);
        checkGame(size + " playing");
        scene->setPause(true);
        stepSeconds(1.f);
        checkGame(size + " paused");
        scene->setPause(false);
        stepSeconds(1.f);
        board->setScore(480, true);
        board->setLives(0);
        send("roundEnd");
        // Past the unlock banners, which slide over the top of the screen for a while.
        stepSeconds(12.f);
        ASSERT_TRUE(scene->isGameOver());
        checkGame(size + " game over");

        shutDown();
        eng::UserDefault::getInstance()->flush();
    }
}

// Paused, the dimmer lies over the whole board, the planets circling on its rim among it, and
// no item of the board draws above it.
TEST_F(LayoutBoxesTest, ThePauseDimmerCoversTheRimAndItsPlanets) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(std::to_string(window.w) + " × " + std::to_string(window.h));
        settings()->setIntegerForKey("tutorial_step", 6);
        settings()->flush();
        ASSERT_NE(launchOn(window), nullptr);
        send("startGame");
        stepSeconds(1.f);
        scene->setPause(true);
        stepSeconds(1.f);
        const eng::Rect dimmer = worldBox(fieldsOf(scene)._dimmer);
        ASSERT_FALSE(board->flyingItems.empty());
        for (GameItem* item : board->flyingItems) {
            EXPECT_TRUE(inside(worldBox(item), dimmer, 0.5f))
                << "planet " << describe(worldBox(item)) << " dimmer " << describe(dimmer);
            EXPECT_LE(item->getGlobalZOrder(), fieldsOf(scene)._dimmer->getGlobalZOrder());
            for (eng::Node* part : item->getChildren())
                EXPECT_LE(part->getGlobalZOrder(), fieldsOf(scene)._dimmer->getGlobalZOrder());
        }
        shutDown();
    }
}

} // namespace

namespace {

// Relative luminance and contrast ratio of two colours (0 … 255 a channel).
float luminance(float r, float g, float b) {
    auto lin = [](float c) {
        c /= 255.f;
        return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}
struct Rgb {
    float r, g, b;
};
float contrast(const Rgb& a, const Rgb& b) {
    const float la = luminance(a.r, a.g, a.b), lb = luminance(b.r, b.g, b.b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// `colour` drawn at `opacity` over `under`.
Rgb over(const eng::Color3B& colour, float opacity, const Rgb& under) {
    const float a = opacity / 255.f;
    return {a * colour.r + (1 - a) * under.r, a * colour.g + (1 - a) * under.g,
            a * colour.b + (1 - a) * under.b};
}
// The picture's centre pixel, laid over `under`.
Rgb centreOf(const char* path, const Rgb& under) {
    const std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(path);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(eng::image::decode(data.data(), data.size(), rgba, w, h)) << path;
    if (rgba.empty()) return under;
    const uint8_t* p = &rgba[((size_t)(h / 2) * w + w / 2) * 4];
    return over(eng::Color3B(p[0], p[1], p[2]), p[3], under);
}

} // namespace

// The lesson cards lie over the trackpad and the fast-forward button, where they reach up to the
// board: their solid part stays under the board's bottom edge, so the rim and the planets circling
// on it stay in sight, and every card is inside the window.
TEST_F(LayoutBoxesTest, LessonCardsLeaveTheRimInSightAndStayInTheWindow) {
    for (const Window& window : kWindows) {
        SCOPED_TRACE(std::to_string(window.w) + " × " + std::to_string(window.h));
        settings()->setIntegerForKey("tutorial_step", 0);
        settings()->flush();
        ASSERT_NE(launchOn(window), nullptr);
        send("startGame");
        stepSeconds(1.f);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        const float boardBottom = board->contentNode->convertToWorldSpace(eng::Vec2(0, 0)).y;
        for (int lesson : {0, 1, 2, 3, 5}) {
            SCOPED_TRACE("lesson " + std::to_string(lesson));
            scene->showTutorialStep(lesson);
            stepSeconds(1.f);
            int cards = 0;
            for (eng::Node* node : fieldsOf(scene)._tutorialNodes) {
                auto* card = dynamic_cast<eng::Sprite*>(node);
                // The first lesson's card is a frame of the HUD sheet, the others files of their own.
                const bool lessonCard =
                    card && (card->getTexture()->getPath().find("tut_") != std::string::npos ||
                             (card->getSpriteFrame() &&
                              card->getSpriteFrame() ==
                                  eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("tut_0.png")));
                if (!lessonCard) continue;
                ++cards;
                const eng::Rect solid = worldRect(card, solidPart(card));
                EXPECT_LE(solid.getMaxY(), boardBottom) << "card " << describe(solid);
                EXPECT_TRUE(inside(worldBox(card), eng::Rect(0, 0, win.width, win.height), 0.5f))
                    << "card " << describe(worldBox(card));
            }
            EXPECT_EQ(cards, 1);
        }
        shutDown();
    }
}

// The small texts on dark ground and the icon on the light banner stand out from what they lie
// on: the score popups half-way through their fade, the next event's row, the gravity wave of
// its unlock notice.
TEST_F(LayoutBoxesTest, SmallTextsAndTheBannerIconStandOutFromTheirGround) {
    settings()->setIntegerForKey("tutorial_step", 6);
    settings()->flush();
    ASSERT_NE(launchOn(kWindows[0]), nullptr);
    const Rgb sky{24, 16, 40};
    const Rgb boardGround = centreOf("assets/sprites/gamefield.png", sky);
    for (int colour = 0; colour < 4; ++colour) {
        SCOPED_TRACE(colour);
        board->spawnScoreLabel(10, eng::Vec2(50, 50), GameItem::getColorForID(colour));
        auto* popup = dynamic_cast<eng::Label*>(board->contentNode->getChildren().back());
        ASSERT_NE(popup, nullptr);
        stepSeconds(1.f);
        EXPECT_GE(contrast(over(popup->getColor(), popup->getDisplayedOpacity(), boardGround), boardGround),
                  3.f);
    }

    auto* events = EventCollectorOverlay::create();
    ASSERT_NE(events, nullptr);
    OverlayManager::getInstance()->pushBack(events);
    stepSeconds(1.5f);
    const Rgb backdrop = centreOf("assets/sprites/bg_dark.png", sky);
    for (const EventCollectorOverlay::Row& row : events->getRows()) {
        if (row.mode != EventCollectorOverlay::NextEvent) continue;
        for (eng::Label* label : {row.first, row.details})
            EXPECT_GE(contrast(over(label->getColor(), label->getDisplayedOpacity(), backdrop), backdrop),
                      4.5f)
                << label->getString();
    }
    OverlayManager::getInstance()->closeOverlay(events);
    stepSeconds(1.f);

    scene->spawnNotification("assets/sprites/gravitywave.png", "GRAVITY WAVES UNLOCKED!", 0);
    ASSERT_FALSE(banners().empty());
    eng::Node* banner = banners().back();
    const Rgb plate = centreOf("assets/sprites/notbg.png", sky);
    int icons = 0;
    for (eng::Node* child : banner->getChildren())
        if (auto* icon = dynamic_cast<eng::Sprite*>(child)) {
            ++icons;
            EXPECT_GE(contrast(over(icon->getColor(), 255, plate), plate), 3.f)
                << "the icon, white × its tint";
        }
    EXPECT_EQ(icons, 1);
}
