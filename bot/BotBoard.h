#pragma once
// The automatic player's copy of the board: the items listed on the cells, the items in flight and
// the board's rules for a flight step, a halt, a swipe and the turn end, so that the player can try
// every move on the copy before it makes one with its touches. Read from a GameField, never written
// back; plain fixed-size data, cheap to copy for each move tried.
#include <array>
#include <cstdint>

class GameField;

namespace bot {

class BotBoard {
public:
    static constexpr int kSide = 13;
    static constexpr int kCells = kSide * kSide;
    static constexpr int kMaxPieces = 224;
    static constexpr int kMaxFlyers = 24;

    struct Piece {
        int8_t type = 0; // ItemType
        int8_t colour = 0;
    };
    struct Flyer {
        int16_t piece = -1;
        int8_t x = 0, y = 0;         // the cell it is on or moving into
        int8_t lastX = 0, lastY = 0; // the cell its last step left
        int8_t dx = 0, dy = 0;       // cells per step; zero once halted
        bool flying = true;
    };
    // What the turn brought, without the random turn bonus and the events' percentages.
    struct Outcome {
        int points = 0;
        int planetsLost = 0;
        int groups = 0;
    };

    // The resting items the field lists, and its phase; no flyers. False when the field holds more
    // than this copy can (then nothing is planned on it).
    bool readField(const GameField& field);
    // A flyer of the given type and colour on a rim cell, with the impulse a launch from there gives.
    bool addLaunched(int type, int colour, int x, int y, int lastX, int lastY);

    // One flight step of every flying item, in list order; returns whether any is still flying.
    bool flightStep();
    // Flies until every item has stopped (at most `maxSteps` steps).
    void flyOut(int maxSteps = 40);
    // The halt: every flyer freezes on its cell.
    void halt();
    // A swipe after a halt: every flyer sets off along (dx, dy).
    void redirect(int dx, int dy);
    // The turn end: what still flies comes to rest, the items that stopped act, groups score and
    // clear.
    void endTurn();

    // How good the board is for the player after endTurn, with `lives` left before the turn.
    double evaluate(int lives) const;

    int flyerCount() const { return _flyerCount; }
    const Flyer& flyer(int i) const { return _flyers[i]; }
    bool hasFlying() const;
    const Outcome& outcome() const { return _outcome; }

    static bool isRim(int x, int y) { return x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1; }
    static bool isValid(int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide; }

private:
    int listed(int x, int y) const { return isValid(x, y) ? _cells[y * kSide + x] : -1; }
    void list(int x, int y, int piece);
    void unlist(int x, int y, int piece);
    int addPiece(int type, int colour);
    void step(int flyerIndex);
    bool canMove(int flyerIndex, uint32_t visited) const;
    int flyerAt(int x, int y, int except) const;
    void collectBlockers(const Flyer& f, int (&cells)[3][2], int& count) const;
    void stopFlyer(int flyerIndex);
    void removeFlyer(int flyerIndex);
    void forgetStopped(int piece);
    void actOnStop(int piece, int x, int y);
    int groupFrom(int start, std::array<int8_t, kCells>& seen, int* members) const;
    void clearGroups();

    std::array<int16_t, kCells> _cells{};
    std::array<Piece, kMaxPieces> _pieces{};
    int _pieceCount = 0;
    std::array<Flyer, kMaxFlyers> _flyers{};
    int _flyerCount = 0;
    // Pieces that came to rest this turn, in stopping order, with the cell each stopped on.
    struct Stopped {
        int16_t piece;
        int8_t x, y;
    };
    std::array<Stopped, kMaxFlyers> _stopped{};
    int _stoppedCount = 0;
    int _phase = 0;
    Outcome _outcome;
};

} // namespace bot
