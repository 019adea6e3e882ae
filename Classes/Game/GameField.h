#pragma once
// The board: a square grid on which items rest, orbit the rim and fly. It keeps the score, lives,
// gravity waves and phase, moves the items step by step, lets the specials act and scores the
// same-coloured groups at every turn end, and spawns the next pattern.
#include "engine/action/VanishGroup.h"
#include "engine/base/HiddenVirtual.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/Phases.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Sprite;
class EventListenerTouchAllAtOnce;
} // namespace eng

// The board's movement state. Plain enum so that the scene can store and compare it as an int;
// 1 and 4 are never entered by the board (the scene treats 4 like 3).
enum GameState : int {
    Orbit = 0,
    Flight = 2,
    HaltRequested = 3,
    LaunchRequested = 5,
    TurnEndRequested = 6,
};

class GameField : public eng::Node {
public:
    // Node tag of every item on the board; `clear` sweeps items that are in no list by it.
    static constexpr int kItemTag = 55;
    // Local z-order of score labels and the hand inside `contentNode`.
    static constexpr int kLabelZ = 200;

    static GameField* create();
    bool init() override;
    ~GameField() override;

    // --- grid ------------------------------------------------------------------------------
    // Sets the grid to n × n and appends one clockwise lap of rim cells to `outline`.
    void setResolution(int n);
    // Sizes the board and its content node, rescales the grid picture and appends another
    // outline lap. Takes the size by value and is deliberately not the node's own setter.
    LUMORA_HIDES_VIRTUAL_BEGIN
    void setContentSize(eng::Size size);
    LUMORA_HIDES_VIRTUAL_END
    // Side of one cell in points (content node width ÷ columns).
    float getCellSize() const;
    eng::Vec2 getPointForGridPosCentered(const eng::Vec2& cell) const;
    eng::Vec2 getGridPosForPoint(const eng::Vec2& point) const;
    bool isGridPosValid(const eng::Vec2& cell) const;
    bool isGridPosOutline(const eng::Vec2& cell) const;
    // The ring one cell inside the rim, clockwise from its top-left corner.
    std::vector<eng::Vec2> getInnerOutline() const;
    // The item listed on the cell, or nullptr (no entry, or an entry naming no item).
    GameItem* getItemForGridPos(const eng::Vec2& cell) const;
    // Items resting on the up to eight surrounding inner cells, in a fixed offset order.
    std::vector<GameItem*> getAllNeighbours(const eng::Vec2& cell) const;

    // --- state -----------------------------------------------------------------------------
    float getScore() const { return score; }
    int getLifes() const { return lives; }
    int getMaxLifes() const { return maxLives; }
    int getMaxGravityWaves() const { return maxGravityWaves; }
    int getNumberGravityWaves() const { return gravityWaves; }
    int getCurrentPhase() const { return currentPhase; }

    // Each stores and then announces the value ("game_score_changed", "game_life_changed",
    // "game_gravityWaves_changed"), also when it did not change. A positive, non-silent score
    // gain is credited as event points.
    void setScore(float newScore, bool silent);
    void setLives(int n);
    void setNumberOfGravityWaves(int n);
    void setUserInteractionEnabled(bool enabled);
    bool isUserInteractionEnabled() const { return userInteractionEnabled; }

    // --- placement -------------------------------------------------------------------------
    // A new item on the cell's centre; type, colour and state are the caller's.
    GameItem* addGameItem(const eng::Vec2& cell, bool occupy);
    // A resting item of a type and colour, listed on the cell; nullptr (and nothing placed) when
    // the cell already holds a resting item or lies outside the grid.
    GameItem* addStaticGameItem(int type, int colorID, const eng::Vec2& cell, bool animated);
    // Lists the item under its `gridPos` (unless another item is listed there) and forgets the
    // entry under its previous cell.
    void occupyGridPos(GameItem* item);
    // Takes the item's entry off the map; the node itself stays for the caller to animate.
    void decoupleGameItemFromGameField(GameItem* item);
    // Bookkeeping of one movement step toward `cell`.
    void moveItem(GameItem* item, const eng::Vec2& cell);
    // Bursts, unlists and (after `delay` seconds) fades out the item listed on the cell.
    void destroyItem(const eng::Vec2& cell, float delay);
    // Empties the board and resets score, phase, movement state and timers (lives and gravity
    // waves stay).
    void clear();
    // A checksum of what the rules see (the resting, orbiting and flying items with their types,
    // colours and cells, the score, lives, gravity waves, phase and movement state), none of the
    // drawing: two boards that play on the same way hash the same.
    uint64_t stateHash() const;
    // Shows the resting items of another board, not animated.
    void copy(const GameField& other);

    // --- feedback --------------------------------------------------------------------------
    void spawnScoreLabel(int points, const eng::Vec2& point, const eng::Color3B& colour);
    // Marks a rim cell where an item was lost: indicator, death line beyond the edge, burst.
    void spawnDeadIndicator(const eng::Vec2& cell);

    // --- movement --------------------------------------------------------------------------
    void update(float dt) override;
    // Re-anchors flying items on the cell they are drawn in; the drawn position is kept through
    // a decaying offset.
    void calcErrorOffset();
    void startAllFlyingItems();
    void processMovement(GameItem* item);
    bool canFlyingItemMoveRecursive(GameItem* item);
    // First flying item other than `item` whose `gridPos` or `lastGridPos` is the cell.
    GameItem* getFlyingGameItemForGridPos(const eng::Vec2& cell, const GameItem* item) const;
    void stopFlyingItem(GameItem* item);
    // Sends every flying (or orbiting, or halted) item on along `direction`.
    void redirectFlyingItems(const eng::Vec2& direction);
    // Freezes every flying item where it is drawn.
    void stopAllFlyingItems();
    // The turn end: everything comes to rest, specials act, groups score, the phase is updated
    // and the next pattern spawned; then "roundEnd".
    void stopAllCompletely();

    // --- reactions -------------------------------------------------------------------------
    // The one-time action of an item that came to rest this turn.
    void flyingTokenStopped(GameItem* item);
    // Scores and clears every group of five or more same-coloured planets on the inner cells.
    void checkReactions();

    // --- spawning --------------------------------------------------------------------------
    // Places a pattern's items on the rim as orbiting items, from a random start, with a fresh
    // colour permutation.
    void spawnItems(const Phases::Pattern& pattern);
    // Puts the hand on a resting planet, preferring planets with same-coloured neighbours.
    void spawnHand();

    // --- fields ----------------------------------------------------------------------------
    // Columns (x) and rows (y); always square.
    eng::Vec2 gridSize;
    int maxLives = 1;
    int maxGravityWaves = 5;
    int lives = 1;
    int gravityWaves = 1;
    float score = 0;
    float stepTimer = 0;
    double pressStartTime = -1;
    bool userInteractionEnabled = true;
    float baseStepDuration = 0.25f;
    float stepDuration = 0.25f;
    // Items that came to rest during the current flight, in stopping order.
    std::vector<GameItem*> stoppedItems;
    std::vector<eng::Sprite*> deadIndicators;
    eng::Sprite* linesSprite = nullptr;
    // Parent of everything on the board; its space has its origin at the grid's bottom-left.
    eng::Node* contentNode = nullptr;
    // Held so that a hand removed by someone else never leaves a dangling pointer behind.
    eng::RefPtr<eng::Sprite> hand;
    // Rim cells, lap after lap; orbit and spawn index it modulo its length.
    std::vector<eng::Vec2> outline;
    int currentPhase = 0;
    // Planets in the combination being announced: read by listeners of "planetCombination".
    int lastCombinationSize = 0;
    // Turns ended in this round.
    int turnsEnded = 0;
    // Called at every turn end before its first draw, with the number of the turn ending (1, 2,
    // …): a daily round keys the draws that shape it there.
    std::function<void(int)> onTurnEnd;
    // Cell → resting item, ordered column-major (x first, then y). An entry may name no item.
    std::map<eng::Vec2, GameItem*> occupancy;
    // Items that orbit or fly, in spawn order.
    std::vector<GameItem*> flyingItems;
    // The moving items in the order drawFlyingItems last placed them by their rows (compared by
    // address only; never dereferenced).
    std::vector<const GameItem*> rowPlacedItems;
    // The board's last child arrival right after that placing.
    uint64_t rowPlacedArrival = 0;
    double elapsedTime = 0;
    float launchBlockedUntil = 0;
    int gameState = GameState::Orbit;
    bool speedBoost = false;

protected:
    GameField() = default;
    friend struct eng::Creator;

private:
    bool canFlyingItemMoveRecursive(GameItem* item, std::vector<const GameItem*>& visited);
    // Blockers of a step: the items listed on the cell ahead and, for a diagonal step, on the two
    // side cells; each with the cell it is listed under.
    void collectBlockers(const GameItem* item, std::vector<std::pair<GameItem*, eng::Vec2>>& blockers) const;
    eng::Vec2 clampToGrid(const eng::Vec2& cell) const;
    void orbitStep();
    void flightStep();
    void drawFlyingItems();
    // Whether placing the moving items by their rows again would leave the board's drawing order
    // as it is (see drawFlyingItems).
    bool flyingOrderUnchanged() const;
    void dropTrail(GameItem* item, bool orbit);
    void loseOnRim(GameItem* item);
    void applyPhaseForScore();
    void playSound(const std::string& path, float pitch, float gain);
    void removeFromList(std::vector<GameItem*>& list, const GameItem* item);

    eng::EventListenerTouchAllAtOnce* touchListener = nullptr;
    // The trails the moving items leave, fading and shrinking out over half a second.
    eng::VanishGroup trails{0.5f, 0, 0.f};
};
