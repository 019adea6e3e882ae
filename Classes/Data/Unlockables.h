#pragma once
// The six celestial objects the player unlocks by score or by one large combination; each gives a
// lasting bonus. Holds their fixed texts and pictures; the unlocked flags live in the settings.
#include "engine/base/Singletons.h"
#include <string>

class Unlockables {
public:
    static constexpr int kItemCount = 6;

    static Unlockables* getInstance();
    // Forgets the singleton so that the next getInstance loads it afresh; for tests.
    static void destroyInstance();

    void init();

    bool isItemUnlocked(int item);
    // Writes the flag and flushes the settings store.
    void setUnlocked(int item, bool unlocked);

    // These stop the program for an item outside 0 … 5.
    int getUnlockValueForItem(int item);
    std::string getNameForItem(int item);
    std::string getLockTextForItem(int item);
    std::string getUnlockTextForItem(int item);
    // Picture path without extension; viewers append ".png", "_locked.png" or "_large.png".
    std::string getImageForItem(int item);

    void setPreviousScore(int score);
    int getPreviousScore();

    std::string names[kItemCount];
    std::string lockTexts[kItemCount];
    std::string unlockTexts[kItemCount];
    std::string images[kItemCount];
    int unlockValues[kItemCount] = {};

private:
    Unlockables() = default;
    friend class eng::Singletons;
    static Unlockables* _instance;
};
