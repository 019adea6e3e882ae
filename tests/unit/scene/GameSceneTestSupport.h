#pragma once
// Driving a launched game scene like a player: touches injected through the dispatcher in the
// game's coordinates, and a round brought to a halted flight.
#include "tests/unit/scene/RoundTestSupport.h"

#include "engine/event/Touch.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <string>

namespace play_test {

class PlayTest : public round_test::RoundTest {
protected:
    static void dispatch(eng::EventTouch::EventCode code, eng::Touch* touch) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, {touch});
    }
    // A finger put down at `from`; keep it to move or lift it later.
    static eng::Touch* down(const eng::Vec2& from) {
        eng::Touch* t = eng::Touch::create(0, from);
        t->retain();
        dispatch(eng::EventTouch::EventCode::BEGAN, t);
        return t;
    }
    // Moved to `at` and lifted there, as the platform reports it (the lift carries its point too).
    static void up(eng::Touch* t, const eng::Vec2& at) {
        t->setTouchInfo(0, at);
        dispatch(eng::EventTouch::EventCode::MOVED, t);
        t->setTouchInfo(0, at);
        dispatch(eng::EventTouch::EventCode::ENDED, t);
        t->release();
    }
    // Down at `from`, moved to `to` and lifted there.
    static void swipe(const eng::Vec2& from, const eng::Vec2& to) { up(down(from), to); }
    static void tap(const eng::Vec2& at) { swipe(at, at); }

    // The sprite shows the picture: its frame on the HUD sheet, or the picture file itself.
    static bool showsPicture(const eng::Sprite* sprite, const std::string& path) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            return sprite->getSpriteFrame() == frame;
        return sprite->getTexture() == eng::TextureCache::getInstance()->addImage(path);
    }
    eng::Vec2 trackpadCentre() const {
        const eng::Rect box = fieldsOf(scene)._trackpad->getBoundingBox();
        return box.origin + eng::Vec2(0.5f * box.size.width, 0.5f * box.size.height);
    }
    // A started round whose items have been launched and fly.
    void flyingRound(int tutorialStep = 6) {
        if (scene->isInGame()) {
            settings()->setIntegerForKey("tutorial_step", tutorialStep);
            scene->restart(true);
        } else {
            startRound(tutorialStep);
        }
        tap(trackpadCentre());
        for (int i = 0; i < 120 && board->gameState != GameState::Flight; ++i)
            step();
        ASSERT_EQ(board->gameState, GameState::Flight);
        ASSERT_FALSE(board->flyingItems.empty());
    }
    // Sprites on the board showing this picture.
    // Whether a sprite shows `picture`: its file, or the frame of that name on a sheet.
    static bool shows(const eng::Sprite* sprite, const char* picture) {
        if (sprite->getTexture() == eng::TextureCache::getInstance()->addImage(picture)) return true;
        std::string name = picture;
        name = name.substr(name.find_last_of('/') + 1);
        const eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        return frame && frame->getTexture() == sprite->getTexture() &&
               frame->getRect() == sprite->getTextureRect();
    }
    int boardSprites(const char* picture) const {
        int n = 0;
        for (eng::Node* child : board->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child); sprite && shows(sprite, picture)) ++n;
        return n;
    }
    eng::Sprite* lastBoardSprite(const char* picture) const {
        eng::Sprite* found = nullptr;
        for (eng::Node* child : board->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child); sprite && shows(sprite, picture))
                found = sprite;
        return found;
    }
};

} // namespace play_test
