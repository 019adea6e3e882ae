#pragma once
// Turns a score into a "top X percent" rank from the ascending score thresholds of
// "assets/ranks.txt" (one integer per line).
#include "engine/base/Singletons.h"
#include <string>
#include <vector>

class Ranks {
public:
    static Ranks* getInstance();
    // Forgets the singleton so that the next getInstance starts empty; for tests.
    static void destroyInstance();

    // Appends the thresholds of "assets/ranks.txt"; a missing file adds none.
    void init();
    // Appends one threshold per line of the text (a blank or non-numeric line adds 0).
    void loadFromString(const std::string& text);

    // X in 1 … 99: the score is in the top X percent. With no thresholds every score gives 1.
    int getPercentageForScore(int score);

    std::vector<int> _ranks;

private:
    Ranks() = default;
    friend class eng::Singletons;
    static Ranks* _instance;
};
