#pragma once
// Application initialisation that runs once at start-up: first-start bookkeeping, theme and
// configuration, the game-service login and the seed of the random sequence.
#include "engine/base/Singletons.h"

class GameManager {
public:
    static GameManager* getInstance();
    // Destroys the singleton (which logs out of the game service); for tests.
    static void destroyInstance();

    void init();

private:
    GameManager() = default;
    ~GameManager();
    friend class eng::Singletons;
    static GameManager* _instance;
};
