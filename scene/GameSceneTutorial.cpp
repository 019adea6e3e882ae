// The tutorial's lessons, run inside the first rounds: stopping the planets, combining them,
// stopping around an obstacle ring, holding fast-forward and, later, gravity waves.
#include "Classes/Game/GameField.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/audio/Pitch.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/Phases.h"
#include "engine/action/Bounce.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Sprite.h"
#include "scene/GameScene.h"

#include "managers/SoundManager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kHandAtlas[] = "assets/menuUI/swipeAtlas.png";
// Frames of the hand atlas in pixels: raised, and pressing.
const eng::Rect kHandRaised(0, 0, 155, 111);
// Both frames measure 155 by 111, so swapping them leaves the hand in place: its anchor is a
// fraction of the frame size, and unequal frames would make it jump.
const eng::Rect kHandPressing(0, 116, 155, 111);

eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}

// Two planets of one colour on neighbouring rim cells.
Phases::Pattern lessonPattern() {
    // Lessons 0 to 3 all spawn this same pair, so a change here alters the start of all four.
    Phases::Pattern p;
    p.positions = {0, 1};
    p.codes = {Phases::Color1, Phases::Color1};
    return p;
}

// Scale 0 and transparent, then a fade-in with a small overshooting bounce to scale k.
void popIn(eng::Sprite* sprite, float k) {
    // The bounce passes its target and settles on it in 0.375 seconds, just inside the 0.4 second
    // fade. With k = 2 the scale runs 0, 2.2, 1.9, 2.05 and ends at 2.
    sprite->setScale(0);
    sprite->setOpacity(0);
    sprite->runAction(eng::Spawn::create(
        {eng::FadeIn::create(0.4f),
         eng::bounceScale({{0.2f, 1.1f * k}, {0.1f, 0.95f * k}, {0.05f, 1.025f * k}, {0.025f, k}})}));
}

// Builds the pointing hand as a child of parent and returns it without any action; the caller adds
// the press loop and pushes it to _tutorialNodes so that clearTutorial can remove it. Here scale
// is a height in the parent's units that the whole atlas would fill, not a factor.
eng::Sprite* makeHand(eng::Node* parent, float scale, const eng::Vec2& position) {
    eng::Sprite* hand = eng::Sprite::create(kHandAtlas);
    hand->setGlobalZOrder(12);
    // The scale is taken against the whole atlas, both frames.
    const float atlasHeight = hand->getContentSize().height;
    hand->setTextureRect(eng::Rect(0, 0, 155, 110));
    // The anchor lies a tenth of a frame width beyond the left edge. Rotation and scaling turn
    // about that point, and position says where it lands.
    hand->setAnchorPoint(eng::Vec2(-0.1f, 0.7f));
    hand->setRotation(90);
    // With an atlas 240 high and scale 120 the factor is 0.5, which draws a 111 pixel frame 55.5
    // high. An atlas of height 0 gives an invisible hand instead of a division by zero.
    hand->setScale(atlasHeight > 0 ? scale / atlasHeight : 0.f);
    hand->setPosition(position);
    parent->addChild(hand);
    return hand;
}

// The action holds the hand by bare pointer. Both lessons that use it run it on that same hand, so
// keep it there rather than on a node that may live longer.
eng::CallFunc* showFrame(eng::Sprite* hand, const eng::Rect& frame) {
    return eng::CallFunc::create([hand, frame] { hand->setTextureRect(frame); });
}

} // namespace

// Sets up one lesson: it fades out the old pictures, drops the old listeners, then builds the
// pictures, board, counters and listeners of the given step. Steps 0 to 3 and 5 have a lesson; 4
// only loads a picture. From here on stopPlanets and madeCombination count the player's progress.
void GameScene::showTutorialStep(int step) {
    _tutorialStep = step;
    // Must come before the switch, since it fades out whatever _tutorialNodes holds and would
    // otherwise take the new lesson's pictures too.
    clearTutorial();
    // A round restarted in the middle of a lesson would otherwise keep that lesson's listeners
    // beside the new ones and count every stop twice.
    stopListeningForLessonStops();
    stopListeningForLessonCombinations();
    const eng::Size pad = _trackpad->getContentSize();
    const float tw = pad.width, th = pad.height;

    // The next lesson's picture decodes while this one is played.
    static const char* const kNextPicture[] = {"assets/menuUI/tut_1.png", "assets/menuUI/tut_2.png",
                                               "assets/menuUI/tut_3.png", "assets/menuUI/tut_4.png",
                                               "assets/menuUI/tut_4.png"};
    // The index is the current step and the entry is the picture to come. Steps 3 and 4 both name
    // tut_4, as lesson 5 is the next to show a picture. The range check keeps step 5 from reading
    // past the five entries.
    if (step >= 0 && step < 5) eng::TextureCache::getInstance()->addImage(kNextPicture[step]);

    switch (step) {
    case 0: {
        eng::Sprite* picture = createHudSprite("assets/menuUI/tut_0.png");
        picture->setAnchorPoint(eng::Vec2(0.5f, 1.f));
        picture->setPosition(eng::Vec2(0.5f * tw, -0.05f * th));
        picture->setScale(0.25f * th / picture->getContentSize().height);
        _trackpad->addChild(picture);
        _tutorialNodes.push_back(picture);

        _tutorialKeepsLives = true;
        // Counts down in stopPlanets: stops one and two leave 2 and 1, and the third reaches 0 and
        // completes the lesson.
        _tutorialCounter = 3;
        listenForLessonStops();
        _gameField->setLives(4);

        eng::Sprite* hand = makeHand(_trackpad, 0.3f * th, eng::Vec2(0.51f * tw, 0.57f * th));
        // A short tap every 2.2 seconds: the pressing frame and the touch effect start together,
        // hold for 0.2 seconds, then the hand rests raised for 2.
        hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {showFrame(hand, kHandPressing), eng::CallFunc::create([this] { makeTouchEffect(); }),
             eng::DelayTime::create(0.2f), showFrame(hand, kHandRaised), eng::DelayTime::create(2.f)})));
        _tutorialNodes.push_back(hand);

        _gameField->clear();
        _gameField->spawnItems(lessonPattern());
        break;
    }
    case 1: {
        eng::Sprite* picture = eng::Sprite::create("assets/menuUI/tut_1.png");
        picture->setPosition(eng::Vec2(0.5f * tw, 0.5f * th));
        _trackpad->addChild(picture);
        popIn(picture, 1.75f * th / picture->getContentSize().height);
        _tutorialNodes.push_back(picture);

        listenForLessonCombinations();
        _tutorialKeepsLives = true;

        _gameField->clear();
        // Lower corners of four 2 by 2 blocks, one for each colour index. Colour 1 starts at {3,
        // 8} and fills (3, 8), (4, 8), (3, 9) and (4, 9).
        const int corners[4][2] = {{3, 3}, {3, 8}, {8, 3}, {8, 8}};
        for (int colour = 0; colour < 4; ++colour) {
            const float x = static_cast<float>(corners[colour][0]),
                        y = static_cast<float>(corners[colour][1]);
            for (const eng::Vec2& cell :
                 {eng::Vec2(x, y), eng::Vec2(x + 1, y), eng::Vec2(x, y + 1), eng::Vec2(x + 1, y + 1)})
                _gameField->addStaticGameItem(ItemType::Planet, colour, cell, true);
        }

        _gameField->spawnItems(lessonPattern());
        // Counts combinations in this lesson, not stops: madeCombination lowers it, while
        // stopPlanets returns before reaching it when the step is 1.
        _tutorialCounter = 2;
        _gameField->setLives(4);
        // The allowance of stops. If the fifth comes before the second combination, stopPlanets
        // starts the lesson again.
        _tutorialStopCounter = 5;
        listenForLessonStops();
        break;
    }
    case 2: {
        eng::Sprite* picture = eng::Sprite::create("assets/menuUI/tut_2.png");
        picture->setPosition(eng::Vec2(0.5f * tw, 0.5f * th));
        _trackpad->addChild(picture);
        popIn(picture, 1.75f * th / picture->getContentSize().height);
        _tutorialNodes.push_back(picture);

        const std::vector<eng::Vec2> ring = _gameField->getInnerOutline();
        _gameField->clear();
        // Colours repeat 0, 1, 2 along the ring, so neighbouring entries of the list never share
        // one.
        for (size_t i = 0; i < ring.size(); ++i)
            _gameField->addStaticGameItem(ItemType::Planet, static_cast<int>(i % 3), ring[i], true);

        _gameField->spawnItems(lessonPattern());
        _tutorialCounter = 2;
        listenForLessonStops();
        _tutorialKeepsLives = true;
        _gameField->setLives(4);
        break;
    }
    case 3: {
        // This lesson hangs on the fast-forward button, so its positions are in the button's own
        // space: the picture starts at 1.2 button widths, just past the right edge.
        const eng::Size button = _forwardButton->getContentSize();
        const float fw = button.width, fh = button.height;
        eng::Sprite* picture = eng::Sprite::create("assets/menuUI/tut_3.png");
        picture->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        picture->setPosition(eng::Vec2(1.2f * fw, 0.5f * fh));
        _forwardButton->addChild(picture);
        popIn(picture, 3.f * fh / picture->getContentSize().height);
        _tutorialNodes.push_back(picture);

        _tutorialCounter = 3;
        listenForLessonStops();
        // Unlike lessons 0 to 2, this one clears the flag and gives a single life.
        _tutorialKeepsLives = false;
        _gameField->setLives(1);
        _gameField->clear();
        _gameField->spawnItems(lessonPattern());

        // The height comes from the trackpad although the parent is the button, so the hand's size
        // follows the pad and not the button's content size.
        eng::Sprite* hand = makeHand(_forwardButton, 0.7f * _trackpad->getBoundingBox().size.height,
                                     eng::Vec2(0.51f * fw, 0.57f * fh));
        // Pressed for 2 seconds and raised for 0.5, the reverse of lesson 0's rhythm, to show a
        // hold instead of a tap.
        hand->runAction(eng::RepeatForever::create(
            eng::Sequence::create({showFrame(hand, kHandPressing), eng::DelayTime::create(2.f),
                                   showFrame(hand, kHandRaised), eng::DelayTime::create(0.5f)})));
        _tutorialNodes.push_back(hand);
        break;
    }
    case 5: {
        eng::Sprite* picture = eng::Sprite::create("assets/menuUI/tut_4.png");
        picture->setPosition(eng::Vec2(0.5f * tw, 0.5f * th));
        _trackpad->addChild(picture);
        popIn(picture, 1.9f * th / picture->getContentSize().height);
        _tutorialNodes.push_back(picture);

        // Played on the board as it stands: nothing is cleared or spawned, and the lives and
        // _tutorialKeepsLives stay as they were. When the counter runs out stopPlanets does
        // nothing, and the listener stays on.
        _tutorialCounter = 3;
        listenForLessonStops();
        break;
    }
    default:
        break;
    }
    // Lessons 0 to 3 empty the board, which sets its score back to 0 without announcing it.
    if (step >= 0 && step <= 3) scoreChanged();
}

void GameScene::clearTutorial() {
    std::vector<std::string> pictures;
    for (eng::Node* node : _tutorialNodes) {
        // A picture already fading out keeps its fade; every one removes itself.
        node->runAction(eng::Sequence::create({eng::FadeOut::create(0.3f), eng::RemoveSelf::create()}));
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        if (sprite && sprite->getTexture() && !sprite->getTexture()->getPath().empty())
            pictures.push_back(sprite->getTexture()->getPath());
    }
    // Emptying the list makes a second call harmless, which matters because stopPlanets clears and
    // then calls showTutorialStep, which clears again.
    _tutorialNodes.clear();
    if (pictures.empty()) return;
    // A lesson's pictures (over a megabyte each) leave the texture cache once their sprites have
    // faded out and gone, unless the next lesson shows them again or a sheet holds them.
    runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([pictures] {
                                         for (const std::string& path : pictures)
                                             eng::TextureCache::getInstance()->removeTextureIfUnused(path);
                                     })}));
}

// Flashes a picture over the board, 0.87 of its width: for a board 500 wide and a picture 870 wide
// the scale is 0.5. It is not put in _tutorialNodes, so clearTutorial leaves it alone and it
// removes itself after a second.
void GameScene::displayDoneSprite() {
    eng::Sprite* done = eng::Sprite::create("assets/sprites/done.png");
    done->setPosition(_gameField->getPosition());
    const float width = done->getContentSize().width;
    done->setScale(width > 0 ? 0.87f * _gameField->getBoundingBox().size.width / width : 0.f);
    done->setOpacity(100);
    _gameLayer->addChild(done, 100);
    done->runAction(eng::Sequence::create({eng::FadeOut::create(1.f), eng::RemoveSelf::create()}));
}

// Handles one stop of the planets. In lesson 1 stops use up an allowance and lead to a restart; in
// lessons 0, 2 and 3 they are the progress itself and lead to completion.
void GameScene::stopPlanets() {
    if (_tutorialStep == 1) {
        if (--_tutorialStopCounter < 1) {
            stopListeningForLessonStops();
            stopListeningForLessonCombinations();
            clearTutorial();
            // Rebuilds the board and sets the counters back to 2 combinations and 5 stops, so
            // combinations made before the restart are lost.
            showTutorialStep(1);
            // lrand48 is never negative, so the remainder is 0 to 5 semitones.
            const float pitch = eng::pitchForSemitones((int)(lrand48() % 6), 0.5f);
            SoundManager::getInstance()->playSound("assets/soundranger/scifi_general48.wav", pitch, 0.f,
                                                   0.3f);
            showFailureFlash();
        }
        return;
    }
    if (--_tutorialCounter >= 1) return;
    switch (_tutorialStep) {
    case 0:
    case 2:
        clearTutorial();
        // Just raises a flag; the next lesson is not built in this method.
        _tutorialAdvance = true;
        stopListeningForLessonStops();
        displayDoneSprite();
        break;
    case 3: {
        clearTutorial();
        stopListeningForLessonStops();
        auto* settings = eng::UserDefault::getInstance();
        // The stored step becomes 4 while _tutorialStep stays 3. With _tutorialAdvance false and
        // no done picture, this lesson ends without asking for another.
        keys::kTutorialStep.set(4);
        settings->flush();
        _tutorialAdvance = false;
        break;
    }
    default:
        // Lesson 5 completes at a turn end.
        break;
    }
}

// Runs for lesson 1 alone, the one lesson that listens for combinations. The second combination
// completes it.
void GameScene::madeCombination() {
    if (--_tutorialCounter >= 1) return;
    clearTutorial();
    _tutorialAdvance = true;
    stopListeningForLessonCombinations();
    // The stop listener goes too, or later stops would use up the allowance and restart a lesson
    // already completed.
    stopListeningForLessonStops();
    displayDoneSprite();
}

namespace {

// A listener the scene keeps a handle of: held until it is taken off, since the dispatcher lets go
// of it once it is removed, by whoever.
eng::EventListenerCustom* addHeldListener(const char* name, std::function<void()> handler) {
    eng::EventListenerCustom* listener =
        dispatcher()->addCustomEventListener(name, [handler](eng::EventCustom*) { handler(); });
    // This retain is paired with the release in removeHeldListener; a listener dropped any other
    // way would leak.
    listener->retain();
    return listener;
}

// Takes the pointer by reference so that the scene's field becomes null, which makes a repeated
// call do nothing.
void removeHeldListener(eng::EventListenerCustom*& listener) {
    if (!listener) return;
    dispatcher()->removeEventListener(listener);
    listener->release();
    listener = nullptr;
}

} // namespace

// Any earlier listener is removed first, so at most one is held and a stop is counted once.
void GameScene::listenForLessonStops() {
    removeHeldListener(_lessonStopListener);
    _lessonStopListener = addHeldListener("stoppedPlanets", [this] { stopPlanets(); });
}

void GameScene::listenForLessonCombinations() {
    removeHeldListener(_lessonCombinationListener);
    _lessonCombinationListener = addHeldListener("planetCombination", [this] { madeCombination(); });
}

void GameScene::stopListeningForLessonStops() {
    removeHeldListener(_lessonStopListener);
}

void GameScene::stopListeningForLessonCombinations() {
    removeHeldListener(_lessonCombinationListener);
}
