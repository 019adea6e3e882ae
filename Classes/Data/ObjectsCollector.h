#pragma once
// The nine man-made space objects found at random when the player collects a hand; the draw is
// weighted by the current phase. Found flags live in the settings store.
#include "engine/base/Singletons.h"
#include <string>
#include <vector>

class ObjectsCollector {
public:
    class SObject {
    public:
        // Weight of this object in phase `phase` (0 for the first phase): the listed factor, or
        // past the end of the list the last factor plus the increment once per further phase.
        float getProbailityFactorForPhase(int phase);

        std::string name;
        std::string image;
        std::vector<int> probabilityFactors;
        bool unlocked = false;
        int points = 0;
        int id = 0;
        float factorIncrement = 0;
    };

    // No object gets more draw tickets than this, whatever its weight.
    static constexpr int kMaxTicketsPerObject = 1000;

    static ObjectsCollector* getInstance();
    // Forgets the singleton so that the next getInstance loads it afresh; for tests.
    static void destroyInstance();

    // Builds the nine objects and reads their found flags.
    void init();

    int getAmountOfObject();
    // Stops the program for an index outside the list.
    SObject* getObjectForIndex(unsigned int index);
    // Draws one object (eng::RandomStream), each weighted by its tickets for the phase. When no object
    // has a ticket for the phase, nothing is drawn and the first object is returned (nullptr only
    // before init).
    SObject* getRandomObjectForPhase(int phase);

    std::vector<SObject> _objectList;

private:
    ObjectsCollector() = default;
    friend class eng::Singletons;
    static ObjectsCollector* _instance;
};
