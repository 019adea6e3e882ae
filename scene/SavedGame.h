#pragma once
// The text of a saved round: decimal integers, each followed by one comma ("0,3,120,0,0,2,400,
// 0,2,5,-1,1,0,6,6,-1,"). Seven round values, the orbiting items (type, colour, orbit index)
// up to a -1, the resting items (type, colour, cell x, cell y) up to a final -1. A daily or practice
// round adds, after that, the marker -2 with the version 1, its kind (1 daily, 2 practice), its day
// as YYYYMMDD and the turns ended so far; a normal round's file is exactly as it always was. Pure
// text in and out, so that the reader can be tested and fuzzed without a scene.
#include "scene/RoundState.h"

#include <string>
#include <vector>

struct SavedGame {
    struct Flying {
        int type = 0;
        int colorID = 0;
        int orbitIndex = 0;
    };
    struct Resting {
        int type = 0;
        int colorID = 0;
        int x = 0;
        int y = 0;
    };

    // What a value may hold so that the board can take it as it stands.
    struct Limits {
        int outlineSize = 0; // orbit indices 0 … outlineSize − 1
        int gridSize = 13;   // cells 0 … gridSize − 1 on both axes
        // Lives minLives … maxLives. A flight can lose more planets than lives are left, and a
        // round paused before that turn's end is saved below 0; it is still a whole round.
        int minLives = -169;
        int maxLives = 6;
        int maxGravityWaves = 5;
        int phaseCount = 1; // phases 0 … phaseCount − 1
        // Score and bonus points each at most this, so that their sum stays an int.
        int maxPoints = 1000000000;
    };

    bool revivalUsed = false;
    int lives = 0;
    int score = 0;
    int bonusPoints = 0;
    int phase = 0;
    int gravityWaves = 0;
    int nextHandScore = 0;
    std::vector<Flying> flying;
    std::vector<Resting> resting;
    // A daily or practice round's day ("" for a normal round) and its turns ended.
    RoundKind kind = RoundKind::Normal;
    std::string day;
    int turnsEnded = 0;

    // The round as the file keeps it (the score truncated toward zero), and back; the pace is not
    // kept: a restored round plays at its phase's.
    static SavedGame fromRound(const RoundState& round);
    RoundState toRound() const;

    std::string encode() const;
    // Reads a whole saved round. Returns false, with the reason in `error`, for any text that is
    // not exactly one complete round of values the limits allow: empty, cut short (before the
    // seventh value, inside a record, without the final marker), text that is not a number, a
    // number that does not fit, an unknown item type, a planet colour outside 0 … 3, an orbit
    // index outside the outline, a cell outside the board, or anything after the final marker but
    // one whole daily part of a known version (a real day, a daily or practice kind, turns ≥ 0).
    // `out` is only written on success.
    static bool decode(const std::string& text, const Limits& limits, SavedGame& out, std::string& error);

    // What the saved round took so far sits beside the flag in the settings store, written in the
    // same commit: "turns,seconds,groups,largest". A damaged tally counts the round from nothing.
    static std::string encodeTally(const RoundState::Tally& t);
    static RoundState::Tally decodeTally(const std::string& text);
};
