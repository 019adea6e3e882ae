/*
 * Keeps the board: a square grid of cells drawn inside contentNode, the items on it, and the map
 * occupancy that tells which item is listed on a cell. Placing an item sets its gridPos and then
 * lists it through occupyGridPos(); moveItem() changes only the item's own cells, and the next
 * occupyGridPos() brings the map up to date. Cells turn into points through getCellSize(), so
 * positions follow the width of contentNode. Changes of score, lives and gravity waves are
 * announced as events, while touches only record when a press began and restore the length of a
 * step.
 */
#include "Classes/Game/GameField.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Game/BoardPictures.h"
#include "Classes/Game/ExplosionParticle.h"
#include "engine/action/Bounce.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "ui/LabelHeader.h"
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace {

// Cells per side: indices run from 0 to 12, with 0 and 12 forming the rim around 11 x 11 inner
// cells.
constexpr int kResolution = 13;
constexpr float kDefaultStepDuration = 0.25f;

eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}

// Uniform scale that makes a picture `targetWidth` wide; 1 for a picture that failed to load.
float scaleForWidth(const eng::Node* picture, float targetWidth) {
    const float width = picture->getContentSize().width;
    return width > 0 ? targetWidth / width : 1.f;
}

} // namespace

GameField* GameField::create() {
    return eng::createInitialized<GameField>();
}

bool GameField::init() {
    if (!Node::init()) return false;

    touchListener = eng::EventListenerTouchAllAtOnce::create();
    // A further finger put down restarts the press time; -1 means that no press is being timed.
    touchListener->onTouchesBegan = [this](const std::vector<eng::Touch*>&, eng::Event*) {
        pressStartTime = elapsedTime;
    };
    // With a base of 0.25 s and a step shortened to 0.125 s, a timer at 0.05 s becomes 0.1 s: 40
    // percent of the step in both cases, so items do not jump. Lifting one finger ends the press
    // even if another is still down.
    auto touchesEnded = [this](const std::vector<eng::Touch*>&, eng::Event*) {
        // Keep the progress through the current step when the step gets its base length back.
        if (stepDuration > 0) stepTimer = stepTimer * (baseStepDuration / stepDuration);
        stepDuration = baseStepDuration;
        pressStartTime = -1;
    };
    touchListener->onTouchesEnded = touchesEnded;
    // A cancelled touch is no longer held either; otherwise the boost would see it forever.
    touchListener->onTouchesCancelled = touchesEnded;
    // The field holds its own reference, released in the destructor, so the pointer can still be
    // asked there whether it is registered.
    touchListener->retain();
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    scheduleUpdate();

    const float side = 0.8f * eng::Director::getInstance()->getWinSize().width;
    contentNode = eng::Node::create();
    contentNode->eng::Node::setContentSize(eng::Size(side, side));
    contentNode->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    contentNode->setPosition(eng::Vec2::ZERO);
    addChild(contentNode);

    linesSprite = eng::Sprite::create("assets/sprites/gamefield.png");
    linesSprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    linesSprite->setScale(scaleForWidth(linesSprite, side));
    linesSprite->setPosition(eng::Vec2(side * 0.5f, side * 0.5f));
    contentNode->addChild(linesSprite);
    setResolution(kResolution);

    // clear() calls into hand when it is not null, so it has to be emptied first.
    hand = nullptr;
    clear();

    // clear() resets the base length but not the current one, nor the clock, the lives or the
    // waves; these get their first values here.
    baseStepDuration = stepDuration = kDefaultStepDuration;
    elapsedTime = 0;
    pressStartTime = -1;
    currentPhase = 0;
    maxLives = 1;
    // Assigned directly and not through setLives(), so no event goes out while the field is still
    // being built; the same holds for gravityWaves below.
    lives = maxLives;
    maxGravityWaves = 5;
    // Needs the listener created above: the switch is passed on only to a listener that exists.
    setUserInteractionEnabled(true);
    speedBoost = false;
    gravityWaves = 1;
    return true;
}

GameField::~GameField() {
    if (touchListener) {
        if (touchListener->isRegistered()) dispatcher()->removeEventListener(touchListener);
        touchListener->release();
    }
}

// --- grid ----------------------------------------------------------------------------------------

void GameField::setResolution(int n) {
    // One call walks the rim in order: for n = 13 along row 12 to (12, 12), along column 12 to
    // (12, 0), along row 0 to (0, 0) and along column 0 to (0, 11). That makes 13 + 12 + 12 + 11 =
    // 48 cells, with no corner entered twice.
    gridSize = eng::Vec2(static_cast<float>(n), static_cast<float>(n));
    const int c = n, r = n;
    for (int i = 0; i < c; ++i)
        outline.emplace_back(i, r - 1);
    for (int i = 1; i < r; ++i)
        outline.emplace_back(c - 1, r - 1 - i);
    for (int i = 1; i < c; ++i)
        outline.emplace_back(c - 1 - i, 0);
    for (int i = 1; i < r - 1; ++i)
        outline.emplace_back(0, i);
}

void GameField::setContentSize(eng::Size size) {
    // The qualified name reaches the base class; a plain call would enter this method again
    // without end.
    eng::Node::setContentSize(size);
    contentNode->eng::Node::setContentSize(size);
    const float width = contentNode->getContentSize().width;
    // The line picture is a quarter wider than the grid and centred on it: for a width of 400 it
    // measures 500 and reaches 50 past each side.
    linesSprite->setScale(scaleForWidth(linesSprite, width) * 1.25f);
    linesSprite->setPosition(eng::Vec2(width * 0.5f, contentNode->getContentSize().height * 0.5f));
    setResolution(static_cast<int>(gridSize.x));
}

float GameField::getCellSize() const {
    // Only the width counts, as cells are square: 650 wide with 13 cells gives 50. The result is 0
    // while there is no grid, which callers that divide by it must check.
    return gridSize.x > 0 ? contentNode->getContentSize().width / gridSize.x : 0.f;
}

eng::Vec2 GameField::getPointForGridPosCentered(const eng::Vec2& cell) const {
    const float cs = getCellSize();
    // With cells of 50, cell (2, 0) has its centre at (125, 25). The cell is not checked, so cells
    // beyond the rim give points outside the board.
    return {cs * cell.x + cs / 2, cs * cell.y + cs / 2};
}

eng::Vec2 GameField::getGridPosForPoint(const eng::Vec2& point) const {
    const float cs = getCellSize();
    if (cs <= 0) return {0, 0};
    // Rounding down, not toward zero, keeps points left of the board off it: with cells of 50, x =
    // -10 gives column -1 and not 0. The result may lie outside the grid; isGridPosValid() tells.
    return {std::floor(point.x / cs), std::floor(point.y / cs)};
}

bool GameField::isGridPosValid(const eng::Vec2& cell) const {
    return cell.x >= 0 && cell.x < gridSize.x && cell.y >= 0 && cell.y < gridSize.y;
}

bool GameField::isGridPosOutline(const eng::Vec2& cell) const {
    // One matching coordinate is enough, so a cell outside the grid such as (0, 20) passes too;
    // test with isGridPosValid() first where that matters.
    return cell.x == 0 || cell.y == 0 || cell.x == gridSize.x - 1 || cell.y == gridSize.y - 1;
}

std::vector<eng::Vec2> GameField::getInnerOutline() const {
    // The ring one cell inside the rim, walked in the same direction as the outline. For 13 cells
    // a side the loops add 11 + 10 + 10 + 9 = 40 cells; their shifted bounds keep the corners from
    // appearing twice.
    const int c = static_cast<int>(gridSize.x), r = static_cast<int>(gridSize.y);
    std::vector<eng::Vec2> ring;
    for (int i = 1; i <= c - 2; ++i)
        ring.emplace_back(i, r - 2);
    for (int i = 2; i <= r - 2; ++i)
        ring.emplace_back(c - 2, r - 1 - i);
    for (int i = 2; i <= c - 2; ++i)
        ring.emplace_back(c - 1 - i, 1);
    for (int i = 2; i <= r - 3; ++i)
        ring.emplace_back(1, i);
    return ring;
}

GameItem* GameField::getItemForGridPos(const eng::Vec2& cell) const {
    auto it = occupancy.find(cell);
    // nullptr covers both a cell without an entry and an entry that names no item.
    return it == occupancy.end() ? nullptr : it->second;
}

std::vector<GameItem*> GameField::getAllNeighbours(const eng::Vec2& cell) const {
    static const eng::Vec2 kOffsets[8] = {{-1, 0}, {-1, 1}, {0, 1},  {1, 1},
                                          {1, 0},  {1, -1}, {0, -1}, {-1, -1}};
    std::vector<GameItem*> result;
    for (const auto& offset : kOffsets) {
        const eng::Vec2 neighbour = cell + offset;
        // Items on the rim do not count as neighbours: cell (1, 1) can have at most three, on (1,
        // 2), (2, 2) and (2, 1).
        if (!isGridPosValid(neighbour) || isGridPosOutline(neighbour)) continue;
        if (GameItem* item = getItemForGridPos(neighbour)) result.push_back(item);
    }
    return result;
}

eng::Vec2 GameField::clampToGrid(const eng::Vec2& cell) const {
    // On 13 cells a side, (-1, 14) becomes (0, 12).
    return {eng::clampf(cell.x, 0, gridSize.x - 1), eng::clampf(cell.y, 0, gridSize.y - 1)};
}

// --- state ---------------------------------------------------------------------------------------

void GameField::setScore(float newScore, bool silent) {
    // Taken before score is overwritten. Going from 10 to 12.5 reports 2 points to the collector,
    // while score itself keeps the half.
    const double gain = std::trunc(static_cast<double>(newScore) - static_cast<double>(score));
    // A falling score must not get here: a negative gain has no meaningful unsigned value.
    if (gain > 0 && !silent) EventCollector::getInstance()->addPoints(static_cast<unsigned>(gain));
    score = newScore;
    dispatcher()->dispatchCustomEvent("game_score_changed");
}

void GameField::setLives(int n) {
    // The number is stored as given, without applying maxLives, and before the event, so that a
    // listener reading it sees the new one.
    lives = n;
    dispatcher()->dispatchCustomEvent("game_life_changed");
}

void GameField::setNumberOfGravityWaves(int n) {
    gravityWaves = n;
    dispatcher()->dispatchCustomEvent("game_gravityWaves_changed");
}

void GameField::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled = enabled;
    if (touchListener) touchListener->setEnabled(enabled);
}

// --- placement -----------------------------------------------------------------------------------

GameItem* GameField::addGameItem(const eng::Vec2& cell, bool occupy) {
    // A cell may already hold a listed item (an asteroid a halted flight left on the rim, or a
    // second item of one pattern): the new item is placed all the same, like any orbiting item
    // passing over that cell, and occupyGridPos leaves the earlier listing alone.
    GameItem* item = GameItem::create();
    const float cs = getCellSize();
    item->setContentSize(eng::Size(1.25f * cs, 1.25f * cs));
    const eng::Vec2 centre = getPointForGridPosCentered(cell);
    item->setPosition(centre);
    // Items are wider than a cell and overlap. Row 0 gets order 100 and row 12 gets 88, so lower
    // rows are drawn over higher ones.
    contentNode->addChild(item, 100 - static_cast<int>(cell.y));
    item->setTag(kItemTag);
    item->gridPos = cell;
    // Equal to gridPos at first, so that the first occupyGridPos() has no earlier cell to give up.
    item->lastGridPos = cell;
    item->stepStartPoint = centre;
    if (occupy) occupyGridPos(item);
    return item;
}

GameItem* GameField::addStaticGameItem(int type, int colorID, const eng::Vec2& cell, bool animated) {
    // Cells come from saved games too: one outside the grid is ignored rather than listed.
    if (!isGridPosValid(cell)) return nullptr;
    // An item that moveItem() has sent on keeps its old entry until occupyGridPos() runs. It no
    // longer stands on this cell, so it does not cause a refusal.
    if (GameItem* existing = getItemForGridPos(cell)) {
        if (existing->gridPos == cell) return nullptr;
    }
    GameItem* item = addGameItem(cell, false);
    item->setType(type);
    item->setColorID(colorID);
    if (animated) {
        item->setScale(0);
        // From 0 to 0.49 s, so that items pop up one after another. The draw advances the shared
        // lrand48 sequence, which an unanimated placement leaves untouched.
        const float delay = static_cast<float>(lrand48() % 50) / 100.f;
        item->runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay), eng::bounceScale({{0.2f, 1.1f}, {0.1f, 0.95f}, {0.05f, 1.0f}})}));
    }
    item->setLocalZOrder(100 - static_cast<int>(cell.y));
    occupyGridPos(item);
    item->state = ItemState::Resting;
    return item;
}

void GameField::occupyGridPos(GameItem* item) {
    // After a move from (3, 1) to (4, 1), the entry of (3, 1) goes and (4, 1) is listed. The old
    // entry is erased only if it names this item, since another may be listed there; likewise an
    // item already listed on (4, 1) stays and this one remains unlisted.
    auto previous = occupancy.find(item->lastGridPos);
    if (previous != occupancy.end() && previous->second == item) occupancy.erase(previous);
    auto it = occupancy.find(item->gridPos);
    if (it == occupancy.end()) {
        occupancy.emplace(item->gridPos, item);
    } else if (it->second == nullptr) {
        // An entry that names no item is an empty cell to every reader; filling it keeps the
        // cell in play instead of leaving an item there that nothing can see.
        it->second = item;
    }
    item->lastGridPos = item->gridPos;
}

void GameField::decoupleGameItemFromGameField(GameItem* item) {
    auto it = occupancy.try_emplace(item->gridPos, nullptr).first;
    // Another item listed on the cell keeps its entry. The item itself stays a child of
    // contentNode.
    if (it->second == item) occupancy.erase(it);
}

void GameField::moveItem(GameItem* item, const eng::Vec2& cell) {
    assert(item && "moveItem needs an item");
    // Must be read before gridPos changes. Neither the node's position nor occupancy changes here;
    // a listed item needs occupyGridPos() before its next move, or lastGridPos no longer names the
    // cell of its entry.
    item->stepStartPoint = getPointForGridPosCentered(item->gridPos);
    item->lastGridPos = item->gridPos;
    item->gridPos = cell;
}

void GameField::destroyItem(const eng::Vec2& cell, float delay) {
    GameItem* item = getItemForGridPos(cell);
    assert(item && "destroyItem needs an item listed on the cell");
    // Where asserts are compiled out, an empty cell leaves the board as it is.
    if (!item) return;

    auto* burst = ExplosionParticle::create(10);
    burst->setColor(GameItem::getColorForID(item->colorID));
    burst->setPosition(item->getPosition());
    contentNode->addChild(burst, 150);

    // With cells of 50, the hand counts as hit when its centre is less than 25 from the item's.
    // Only the event is sent; the hand is not removed here.
    if (hand && item->getPosition().distance(hand->getPosition()) < 0.5f * getCellSize())
        dispatcher()->dispatchCustomEvent("handCollected");

    // The cell is free at once, although the node stays visible for the delay and the 0.1 s of
    // fading after it.
    occupancy.erase(cell);
    // The item leaves the board: no list may keep it, or the turn end would touch a dead node.
    removeFromList(stoppedItems, item);
    removeFromList(flyingItems, item);
    item->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay),
         eng::Spawn::create({eng::ScaleBy::create(0.1f, 0.2f), eng::FadeOut::create(0.1f)}),
         eng::RemoveSelf::create()}));
}

void GameField::removeFromList(std::vector<GameItem*>& list, const GameItem* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void GameField::clear() {
    // Set directly, so neither the collector nor the listeners of the score event hear of the
    // reset.
    score = 0;
    gameState = GameState::Orbit;
    stepTimer = 0;
    currentPhase = 0;
    turnsEnded = 0;
    baseStepDuration = kDefaultStepDuration;
    launchBlockedUntil = 0;
    for (eng::Sprite* indicator : deadIndicators)
        indicator->removeFromParent();
    deadIndicators.clear();
    for (auto& entry : occupancy) {
        if (entry.second) entry.second->removeFromParent();
    }
    occupancy.clear();
    for (GameItem* item : flyingItems)
        item->removeFromParent();
    flyingItems.clear();
    stoppedItems.clear();
    // A copy, because removing a child changes the list being walked. The sweep by tag catches
    // items that no list holds, such as those still fading after destroyItem(); labels and bursts
    // are not given the tag and end by themselves.
    const std::vector<eng::Node*> children = contentNode->getChildren();
    for (eng::Node* child : children) {
        if (child->getTag() == kItemTag) child->removeFromParent();
    }
    if (hand) hand->removeFromParent();
    hand = nullptr;
}

void GameField::copy(const GameField& other) {
    // Clearing first would otherwise empty the very field being copied.
    if (&other == this) return;
    clear();
    for (const auto& entry : other.occupancy) {
        // Only listed items come over, with type, colour and cell, and without the pop-up
        // animation; score, phase and lives are not taken from the other field.
        if (GameItem* item = entry.second) addStaticGameItem(item->type, item->colorID, item->gridPos, false);
    }
}

// --- feedback ------------------------------------------------------------------------------------

void GameField::spawnScoreLabel(int points, const eng::Vec2& point, const eng::Color3B& colour) {
    const float height = eng::Director::getInstance()->getWinSize().height;
    eng::Label* label = LabelHeader::create(std::to_string(points), 0.02f * height, false);
    // Half-way to white: the planets' own colours are too dim for small text on the dark board.
    label->setColor(eng::Color3B((uint8_t)((colour.r + 255) / 2), (uint8_t)((colour.g + 255) / 2),
                                 (uint8_t)((colour.b + 255) / 2)));
    contentNode->addChild(label, kLabelZ);
    label->setPosition(point);
    // Rises a tenth of the window height in two seconds while fading, then removes itself, so
    // nothing has to keep the label.
    label->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(2.f, eng::Vec2(0, 0.1f * height)),
                                                   eng::FadeOut::create(2.f)}),
                               eng::RemoveSelf::create()}));
}

void GameField::spawnDeadIndicator(const eng::Vec2& cell) {
    // d points from the rim cell off the board. Cell (0, 5) gives (-1, 0) and -90 degrees. On a
    // corner both parts of d are set and the later test decides the angle: (0, 0) gives (-1, -1)
    // and 180.
    eng::Vec2 d;
    float angle = 0;
    if (cell.x == 0) {
        angle = -90;
        d.x = -1;
    }
    if (cell.y == 0) {
        d.y = -1;
        angle = 180;
    }
    if (cell.x == gridSize.x - 1) {
        d.x = 1;
        angle = 90;
    }
    if (cell.y == gridSize.y - 1) {
        d.y = 1;
        angle = 0;
    }
    const float cs = getCellSize();
    const eng::Vec2 centre = getPointForGridPosCentered(cell);

    eng::Sprite* indicator = createBoardSprite("assets/sprites/deadIndicator.png");
    indicator->setPosition(centre);
    indicator->setOpacity(150);
    indicator->setScale(0);
    // The final size is half a cell; the bounce overshoots to 1.1 times that and settles on it.
    const float s = scaleForWidth(indicator, cs) * 0.5f;
    indicator->runAction(
        eng::bounceScale({{0.1f, 1.1f * s}, {0.05f, 0.95f * s}, {0.025f, 1.025f * s}, {0.01f, s}}));
    contentNode->addChild(indicator);
    // Remembered so that clear() can remove it; the line below fades within four seconds and
    // removes itself.
    deadIndicators.push_back(indicator);

    eng::Sprite* line = createBoardSprite("assets/sprites/deathLine.png");
    line->setScale(scaleForWidth(line, cs));
    line->setAnchorPoint(eng::Vec2(0.5f, 0.17f));
    line->setColor(eng::Color3B(203, 133, 133));
    line->setRotation(angle);
    // Lies one cell outside the grid on purpose: with cells of 50, the line for cell (0, 5) sits
    // at (-25, 275).
    line->setPosition(getPointForGridPosCentered(cell + d));
    contentNode->addChild(line);
    line->runAction(eng::Sequence::create({eng::FadeTo::create(4.f, 0), eng::RemoveSelf::create()}));

    auto* burst = ExplosionParticle::create(40);
    burst->setColor(eng::Color3B(233, 143, 143));
    burst->setPosition(centre);
    contentNode->addChild(burst, 150);
}

void GameField::playSound(const std::string& path, float pitch, float gain) {
    eng::AudioEngine::getInstance()->playEffect(path, false, pitch, 0.f, gain);
}
