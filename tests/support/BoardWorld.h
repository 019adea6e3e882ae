#pragma once
// Headless world of the board tests and benchmarks: an isolated settings store, tiny pictures of
// known sizes under the names the board uses, a running scene, a seeded random sequence, a
// recorder of custom events and a 1/60 s manual clock; and the scripted player's moves.
#include "Classes/Game/GameField.h"
#include "engine/Engine.h"
#include "tests/support/TestSupport.h"
#include <string>
#include <vector>

namespace board_test {

using lumora_test::kFrame;
constexpr float kSide = 520.f;

// Phases with starts at 0, 300 and 1000, step lengths 0.25, 0.2 and 0.15 s, one simple pattern
// each; index 4 and 8 exist for the extra life.
std::string testPhasesXml();

// Everything a board needs around it; used by the test fixture and the benchmarks.
class BoardWorld {
public:
    BoardWorld();
    ~BoardWorld();
    BoardWorld(const BoardWorld&) = delete;
    BoardWorld& operator=(const BoardWorld&) = delete;

    GameField* makeBoard(float side = kSide);
    void step(int frames = 1);
    // Steps until the board is back in Orbit after a turn end, or the frame limit; returns the
    // frames stepped.
    int runUntilTurnEnd(int maxFrames = 2000);

    // Names of the custom events sent since the last reset, in order.
    std::vector<std::string> events;
    int count(const std::string& name) const;

    eng::Scene* scene = nullptr;
    std::string storePath;

private:
    lumora_test::TempDir _folder;
};

// An orbiting item on the outline cell `outlineIndex` (type and colour set), as spawning leaves it.
GameItem* addOrbiting(GameField* board, int outlineIndex, int type = ItemType::Planet, int colour = 0);
// The outline index of a rim cell in the first lap.
int outlineIndexOf(const GameField* board, const eng::Vec2& cell);
// Requests a launch the way the scene does.
void requestLaunch(GameField* board);
// Requests the turn end and runs the frame on which it happens.
void endTurnNow(BoardWorld& world, GameField* board);
// A hash of the board's observable state: score, lives, waves, phase, state, every listed and
// every flying item with its cell, type and colour.
unsigned long long hashBoard(const GameField* board);
// Whether the lists and the map agree: no item both flying and listed, every listed item on its
// own cell, every cell on the grid, no item twice in a list. Empty string when consistent.
std::string checkConsistency(const GameField* board);

// One turn as a player plays it: wait in orbit, launch (with the fast-forward held or not), and
// optionally halt after some frames, then either redirect (spending a wave) or end the turn.
struct TurnInput {
    int waitFrames = 0;
    bool boost = false;
    int haltAfter = -1; // frames after the launch; -1 lets the flight end by itself
    int redirect = -1;  // 0 … 3: right, down, left, up; -1 ends the turn at the halt
};
// Plays one turn to its "roundEnd" (or a frame limit); returns false when none came.
bool playTurn(BoardWorld& world, GameField* board, const TurnInput& input);
// What the scene does for a new round: empty board, three lives, score 0, the opening pattern
// and eight planets around the centre.
void restartRound(GameField* board);

} // namespace board_test
