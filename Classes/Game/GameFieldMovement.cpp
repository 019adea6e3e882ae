// The board's movement: the per-frame step and its timing, orbiting, launch, the step of one
// flying item with its collisions, halting, redirecting and the turn end.
#include "Classes/Game/BoardPictures.h"
#include "engine/base/RandomStream.h"
#include "engine/audio/Pitch.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameFieldHelper.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Outcome of one item's step: Move enters the next cell, Stop ends its flight, Wait keeps it
// flying on its present cell until the next step.
enum class StepAction { Move, Stop, Wait };

const char* const kPowerDown = "assets/soundranger/powerdown_01.wav";

} // namespace

// Runs at most one step per call and then draws. Handlers that set the timer to a full base step
// make the following state due on the next call, since the boost only ever shortens a step.
void GameField::update(float dt) {
    elapsedTime += dt;
    stepTimer += dt;

    if (speedBoost) {
        const double t = elapsedTime - pressStartTime;
        // The step shrinks with the square of the time held: at 0.4 s the factor is still 1, at
        // 0.6 s about 0.44, and from 0.8 s on it stays at 0.25.
        const double factor = std::clamp(1.0 / ((2.5 * t) * (2.5 * t)), 0.25, 1.0);
        stepDuration = static_cast<float>(baseStepDuration * factor);
    }

    if (stepTimer >= stepDuration) {
        switch (gameState) {
        case GameState::Orbit:
            orbitStep();
            stepTimer -= stepDuration;
            break;
        case GameState::Flight:
            // Taken off before the step, because the step may set the timer itself when the last
            // item stops; subtracting afterwards would delay the turn end.
            stepTimer -= stepDuration;
            flightStep();
            break;
        case GameState::LaunchRequested:
            stepTimer = 0;
            startAllFlyingItems();
            break;
        case GameState::HaltRequested:
            // The timer is left alone, so this repeats on each call while the state lasts. That
            // does no harm, as freezing frozen items changes nothing.
            stopAllFlyingItems();
            break;
        case GameState::TurnEndRequested:
            stepTimer = 0;
            stopAllCompletely();
            break;
        default:
            break;
        }
    }

    drawFlyingItems();
}

void GameField::orbitStep() {
    const long length = static_cast<long>(outline.size());
    if (length == 0) return;
    for (GameItem* item : flyingItems) {
        dropTrail(item, true);
        item->stopAllActions();
        // Indices also come from saved games; bring any value back onto the list.
        const long i = ((item->orbitIndex % length) + length) % length;
        // With 12 rim cells a stored index of -1 is read as 11, so the item moves to cell 0 and
        // faces cell 1. The impulse must not be zero, or the item would not be drawn moving.
        const long next = (i + 1) % length;
        const long after = (i + 2) % length;
        item->orbitIndex = static_cast<int>(next);
        item->impulse = (outline[after] - outline[next]).getNormalized();
        moveItem(item, outline[next]);
    }
}

void GameField::flightStep() {
    // Works on a copy because an item that stops is erased from flyingItems during the pass.
    const std::vector<GameItem*> items = flyingItems;
    for (GameItem* item : items) {
        if (item->state != ItemState::Flying) continue;
        dropTrail(item, false);
        processMovement(item);
    }
    // Nothing left to fly (an empty pattern, or every item taken off): the flight is over.
    if (flyingItems.empty() && gameState == GameState::Flight) {
        gameState = GameState::TurnEndRequested;
        stepTimer = baseStepDuration;
    }
}

void GameField::drawFlyingItems() {
    if (stepDuration <= 0) return;
    // Past the end of a step (a boosted step catching up) the item waits on its target cell
    // instead of being drawn beyond it.
    const float f = std::clamp(stepTimer / stepDuration, 0.f, 1.f);
    // Placing the items by their rows puts each last among the board's children of its row, in
    // list order; when that is where they already are, the board is not sorted again.
    const bool place = !flyingOrderUnchanged();
    if (place) rowPlacedItems.clear();
    for (GameItem* item : flyingItems) {
        // A zero impulse marks a halted item, which keeps the position it was last drawn at.
        if (item->impulse == eng::Vec2::ZERO) continue;
        const eng::Vec2 target = getPointForGridPosCentered(item->gridPos);
        const eng::Vec2 start = item->stepStartPoint;
        // Slides from the step's start to the centre of the target cell, less the offset left by
        // re-anchoring. The offset loses a tenth per drawn frame, so about 48% of it remains after
        // seven frames.
        item->setPosition(start + (target - start) * f - item->errorOffset);
        if (place) {
            // Lower rows get the higher order and cover the rows behind them: row 0 gets 100, row
            // 6 gets 94.
            item->setLocalZOrder(100 - static_cast<int>(item->gridPos.y));
            rowPlacedItems.push_back(item);
        }
        item->errorOffset *= 0.9f;
    }
    // Read only after the whole loop, since setting the z-order counts as an arrival too; an
    // earlier value would never match on the next frame.
    if (place && contentNode) rowPlacedArrival = contentNode->getLastChildArrival();
}

bool GameField::flyingOrderUnchanged() const {
    // Nothing may have been added to the board or moved in its order since the items were
    // placed: the last arrival among its children is still the last item placed.
    if (rowPlacedItems.empty() || !contentNode || contentNode->getLastChildArrival() != rowPlacedArrival)
        return false;
    size_t i = 0;
    for (const GameItem* item : flyingItems) {
        // Must skip the same items as the drawing loop, or the two lists could not line up.
        if (item->impulse == eng::Vec2::ZERO) continue;
        if (i == rowPlacedItems.size() || rowPlacedItems[i++] != item || item->getParent() != contentNode ||
            item->getLocalZOrder() != 100 - static_cast<int>(item->gridPos.y))
            return false;
    }
    // Catches items that have left: with three placed and two still moving, i ends at 2 and the
    // order has to be rebuilt.
    return i == rowPlacedItems.size();
}

void GameField::dropTrail(GameItem* item, bool orbit) {
    eng::Sprite* trail = createBoardSprite("assets/sprites/trail.png");
    const float width = trail->getContentSize().width;
    // The trail is nine tenths of a cell wide: a picture 80 wide on 40-point cells is scaled by
    // 0.45. A picture without width keeps scale 1 instead of dividing by zero.
    trail->setScale(width > 0 ? getCellSize() / width * 0.9f : 1.f);
    trail->setColor(GameItem::getColorForID(item->colorID));
    trail->setPosition(getPointForGridPosCentered(item->gridPos));
    trail->setOpacity(static_cast<uint8_t>((orbit ? 120 : 50) + lrand48() % 20));
    contentNode->addChild(trail, orbit ? 1 : 0);
    trails.add(trail);
}

void GameField::startAllFlyingItems() {
    gameState = GameState::Flight;
    const int columns = static_cast<int>(gridSize.x), rows = static_cast<int>(gridSize.y);
    for (GameItem* item : flyingItems) {
        item->state = ItemState::Flying;
        item->stopAllActions();
        item->setScale(1.4f);
        item->runAction(eng::ScaleTo::create(0.5f, 1.0f));
        item->stepStartPoint = item->getPosition();
        // The direction depends on the rim cell alone; an item already on an inner cell keeps its
        // impulse.
        item->impulse = GameFieldHelper::launchImpulse(item->gridPos, columns, rows, item->impulse);
    }
    // Makes the first flight step, or the turn end of an empty launch, due on the next update.
    stepTimer = baseStepDuration;
    // A launch with nothing to launch ends the turn at once rather than waiting for a flight
    // that cannot end by itself.
    if (flyingItems.empty()) gameState = GameState::TurnEndRequested;
}

void GameField::calcErrorOffset() {
    // Mirrors a timer from the first half of a step into the second: with a base of 0.25, 0.05
    // becomes 0.20. The next step is then at most half a base step away.
    if (stepTimer < 0.5f * baseStepDuration) stepTimer = baseStepDuration - stepTimer;
    const float cs = getCellSize();
    for (GameItem* item : flyingItems) {
        // The look-up point is pushed 5% of a cell along the impulse, 2 points on a 40-point cell,
        // so an item on a border counts as being in the cell it is entering.
        const eng::Vec2 position = item->getPosition();
        // A drawn position can stray just past the rim; items always stay on the grid's cells.
        item->gridPos = clampToGrid(getGridPosForPoint(position + item->impulse * cs * 0.05f));
        item->errorOffset = getPointForGridPosCentered(item->gridPos) - position;
    }
}

void GameField::collectBlockers(const GameItem* item,
                                std::vector<std::pair<GameItem*, eng::Vec2>>& blockers) const {
    const eng::Vec2 next = item->gridPos + item->impulse;
    if (GameItem* b = getItemForGridPos(next)) blockers.emplace_back(b, next);
    // Only diagonal impulses are longer than 1. From (2, 2) heading (1, 1) the cells (3, 3), (3,
    // 2) and (2, 3) are checked, so an item cannot slip between two resting neighbours.
    if (item->impulse.length() > 1) {
        const eng::Vec2 nextX = item->gridPos + eng::Vec2(item->impulse.x, 0);
        const eng::Vec2 nextY = item->gridPos + eng::Vec2(0, item->impulse.y);
        if (GameItem* b = getItemForGridPos(nextX)) blockers.emplace_back(b, nextX);
        if (GameItem* b = getItemForGridPos(nextY)) blockers.emplace_back(b, nextY);
    }
}

GameItem* GameField::getFlyingGameItemForGridPos(const eng::Vec2& cell, const GameItem* item) const {
    for (GameItem* other : flyingItems) {
        if (other == item) continue;
        // The cell an item came from counts as well, so a follower still finds a leader that
        // already moved earlier in the same pass.
        if (other->gridPos == cell || other->lastGridPos == cell) return other;
    }
    return nullptr;
}

bool GameField::canFlyingItemMoveRecursive(GameItem* item) {
    std::vector<const GameItem*> visited;
    return canFlyingItemMoveRecursive(item, visited);
}

// Follows the queue of items heading the same way up to its front, whose own path decides for all
// of them. An item ahead that crosses at an angle leaves the result to the resting blockers and
// the grid edge.
bool GameField::canFlyingItemMoveRecursive(GameItem* item, std::vector<const GameItem*>& visited) {
    // Items that each wait for the one ahead can close a ring (two items that arrived on one cell
    // and were sent back the way they came); a ring cannot move this step.
    if (std::find(visited.begin(), visited.end(), item) != visited.end()) return false;
    // Each item is entered once, which bounds the recursion by the number of flying items.
    visited.push_back(item);

    std::vector<std::pair<GameItem*, eng::Vec2>> blockers;
    collectBlockers(item, blockers);
    const eng::Vec2 next = item->gridPos + item->impulse;
    bool result = blockers.empty() && isGridPosValid(next);
    if (GameItem* ahead = getFlyingGameItemForGridPos(next, item)) {
        if (ahead->impulse == item->impulse) {
            result = canFlyingItemMoveRecursive(ahead, visited);
        } else if (ahead->impulse == -item->impulse) {
            result = false;
        }
    }
    return result;
}

// Decides in three layers: resting blockers and the grid edge first, then a flying item ahead, and
// last the GammaRayBurst rule, which overrides both.
void GameField::processMovement(GameItem* item) {
    const eng::Vec2 next = item->gridPos + item->impulse;
    std::vector<std::pair<GameItem*, eng::Vec2>> blockers;
    collectBlockers(item, blockers);
    GameItem* other = getFlyingGameItemForGridPos(next, item);

    StepAction action = StepAction::Move;
    if (blockers.empty()) {
        if (!isGridPosValid(next)) action = StepAction::Stop;
    } else {
        action = StepAction::Stop;
    }
    if (other) {
        if (other->impulse == item->impulse && canFlyingItemMoveRecursive(item)) {
            action = StepAction::Move;
        } else if (other->impulse == -item->impulse) {
            action = StepAction::Stop;
        } else {
            // Reached for an item crossing ahead and also for a leader that cannot move on. The
            // follower waits; once the leader rests and is listed on its cell, it blocks the
            // follower like any other resting item.
            action = StepAction::Wait;
            blockers.emplace_back(other, other->gridPos);
        }
    }

    if (item->type == ItemType::GammaRayBurst) {
        // This type ploughs on through whatever is ahead, and only the grid edge stops it. Each
        // resting blocker is worth 10 points, so a diagonal step can earn 30.
        action = StepAction::Move;
        for (const auto& [blocker, cell] : blockers) {
            // Flying items are passed over unharmed, and the item must still be listed on the
            // cell, because destroyItem works by cell and not by item.
            if (blocker->state != ItemState::Flying && getItemForGridPos(cell) == blocker) {
                spawnScoreLabel(10, blocker->getPosition(), GameItem::getColorForID(blocker->colorID));
                setScore(score + 10, false);
                destroyItem(cell, 0);
            }
            const float pitch = eng::pitchForSemitones(static_cast<int>(lrand48() % 12));
            const bool second = lrand48() % 2 == 1;
            playSound(second ? "assets/soundranger/electrical_burst_09.wav"
                             : "assets/soundranger/electrical_burst_01.wav",
                      pitch, 1.f);
        }
        if (!isGridPosValid(next)) action = StepAction::Stop;
    }

    switch (action) {
    case StepAction::Move:
        moveItem(item, next);
        break;
    case StepAction::Stop:
        // An item stopped on the rim is lost. This includes one blocked right after launch, before
        // it has left its starting cell.
        if (isGridPosOutline(item->gridPos)) {
            item->setOpacity(40);
            stopFlyingItem(item);
            loseOnRim(item);
        } else {
            stopFlyingItem(item);
        }
        break;
    case StepAction::Wait:
        moveItem(item, item->gridPos);
        break;
    }
}

// A planet costs a life and leaves a mark, an asteroid leaves only the mark, and other types are
// lost without penalty.
void GameField::loseOnRim(GameItem* item) {
    if (item->type == ItemType::Planet || item->type == ItemType::Asteroid) spawnDeadIndicator(item->gridPos);
    if (item->type == ItemType::Planet) {
        setLives(lives - 1);
        playSound(kPowerDown, 1.f, 0.2f);
    }
}

void GameField::stopFlyingItem(GameItem* item) {
    removeFromList(flyingItems, item);
    item->state = ItemState::Resting;
    // Rim cells stay unlisted here, so a lost item does not block those that stop or launch later.
    if (!isGridPosOutline(item->gridPos)) occupyGridPos(item);
    item->setPosition(getPointForGridPosCentered(item->gridPos));
    stoppedItems.push_back(item);
    item->setLocalZOrder(100 - static_cast<int>(item->gridPos.y));
    // The last item to stop ends the flight; the full timer lets the next update run the turn end.
    if (flyingItems.empty()) {
        gameState = GameState::TurnEndRequested;
        stepTimer = baseStepDuration;
    }
}

void GameField::redirectFlyingItems(const eng::Vec2& direction) {
    // Has to run before the impulses are replaced, because it uses the old direction to choose
    // each item's cell.
    calcErrorOffset();
    for (GameItem* item : flyingItems) {
        item->stepStartPoint = item->getPosition();
        item->impulse = direction;
        // Wakes halted items as well, since halting leaves them in flyingItems.
        item->state = ItemState::Flying;
    }
    int semitones = 0;
    if (direction == eng::Vec2(1, 0)) {
        semitones = 3;
    } else if (direction == eng::Vec2(0, -1)) {
        semitones = 7;
    } else if (direction == eng::Vec2(-1, 0)) {
        semitones = 8;
    }
    playSound("assets/soundranger/flyingsaucer_whoosh01.wav", eng::pitchForSemitones(semitones, 0.5f), 1.f);
    gameState = GameState::Flight;
}

// The items rest but stay in flyingItems and are not listed on the grid, so a redirect can send
// them on or the turn end can settle them.
void GameField::stopAllFlyingItems() {
    for (GameItem* item : flyingItems) {
        item->state = ItemState::Resting;
        item->setLocalZOrder(100 - static_cast<int>(item->gridPos.y));
        item->impulse = eng::Vec2::ZERO;
    }
}

void GameField::stopAllCompletely() {
    for (GameItem* item : flyingItems) {
        item->state = ItemState::Resting;
        // A frozen item can be drawn a little past the rim; it comes to rest on the nearest cell.
        item->gridPos = clampToGrid(getGridPosForPoint(item->getPosition()));
        occupyGridPos(item);
        item->setPosition(getPointForGridPosCentered(item->gridPos));
        item->setLocalZOrder(100 - static_cast<int>(item->gridPos.y));
        if (isGridPosOutline(item->gridPos)) {
            item->setOpacity(40);
            loseOnRim(item);
        }
        stoppedItems.push_back(item);
    }

    // Copy: an item's action may destroy another stopped item, which leaves the list.
    const std::vector<GameItem*> stopped = stoppedItems;
    for (GameItem* item : stopped) {
        if (std::find(stoppedItems.begin(), stoppedItems.end(), item) == stoppedItems.end()) continue;
        item->setScale(1.0f);
        flyingTokenStopped(item);
    }
    // Both lists are emptied before the next pattern is spawned, so this turn's items neither
    // orbit again nor act twice.
    stoppedItems.clear();
    flyingItems.clear();

    // Counted before the callback, so the first turn reports 1, and the callback runs ahead of the
    // bonus draw below.
    ++turnsEnded;
    if (onTurnEnd) onTurnEnd(turnsEnded);
    const long r = eng::RandomStream::draw() % 100;
    // Of the remainders 0 to 99, the 9 above 90 give 3 points, the 60 from 31 to 90 give 1, and
    // the 31 up to 30 give 2.
    const int bonus = r > 90 ? 3 : (r > 30 ? 1 : 2);

    checkReactions();

    gameState = GameState::Orbit;
    launchBlockedUntil = static_cast<float>(elapsedTime + 0.2);

    // Runs after the groups have scored, so their points count for the phase. The turn bonus is
    // added afterwards and first counts at the next turn end.
    applyPhaseForScore();

    setScore(score + static_cast<float>(bonus), false);
    stepTimer = baseStepDuration;
    playSound("assets/soundranger/modern_nav_rollover_21.wav",
              eng::pitchForSemitones(static_cast<int>(lrand48() % 4), 0.6f), 0.5f);
    // Sent last, so listeners find the score, phase and movement state of the finished turn in
    // place.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("roundEnd");
}
