#pragma once
// A round as plain values, read without the scene's nodes: the counters, the phase and its pace,
// the items on the board and the scene's own round values (bonus points, the next hand, the
// revival). The saved game, the automatic player and whatever records a round read it from the
// scene and hand it back.
#include "Classes/Data/RoundRecords.h"

#include <string>
#include <vector>

struct RoundState {
    struct Orbiting {
        int type = 0;
        int colorID = 0;
        int orbitIndex = 0; // index of the item's cell in the board's outline
    };
    struct Resting {
        int type = 0;
        int colorID = 0;
        int x = 0;
        int y = 0;
    };

    // What the round took so far, for its row in the history.
    struct Tally {
        int turns = 0;
        float seconds = 0;
        int groupsCleared = 0;
        int largestGroup = 0;
    };

    bool revivalUsed = false;
    int lives = 0;
    // The board's score, without the bonus points.
    float score = 0;
    int bonusPoints = 0;
    int phase = 0;
    int gravityWaves = 0;
    int nextHandScore = 0;
    // Seconds per step of the flying items at the phase's pace; a restored round takes its
    // phase's.
    float stepDuration = 0;
    // The items circling the rim, in the board's order, and the resting ones by cell.
    std::vector<Orbiting> orbiting;
    std::vector<Resting> resting;
    Tally tally;
    // What the round is played as; a daily or practice round keeps its day, and the turns ended so
    // far key its next draws.
    RoundKind kind = RoundKind::Normal;
    std::string day;
    int turnsEnded = 0;

    // The score shown, recorded and shared.
    float getDisplayedScore() const { return score + static_cast<float>(bonusPoints); }
};

// The game layer's slide in from the title menu, part way: where the layer and the menu started
// from, and the seconds it has run, exactly as its steps summed them.
struct BoardSlide {
    float boardX = 0, boardY = 0;
    float menuX = 0, menuY = 0;
    double elapsed = 0;
};
