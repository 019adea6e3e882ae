/*
 * Copies a fixed table of six objects into parallel arrays and answers lookups in them by item
 * index. The same index names the object's unlocked flag in the settings store, so the arrays hold
 * nothing about the player's progress. The lookups depend on init() having filled the arrays. The
 * previous round's score is kept in the store as well, and both writers flush at once.
 */
#include "Classes/Data/Unlockables.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Singletons.h"

#include "engine/store/UserDefault.h"

// Index checks stay on in every build type: a bad index is a programming error, never a read
// past the table.
#undef NDEBUG
#include <cassert>

Unlockables* Unlockables::_instance = nullptr;

Unlockables* Unlockables::getInstance() {
    return eng::Singletons::get(_instance);
}

void Unlockables::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

// A row's position is the item's index and also the number in its stored flag's key: moving a row
// would hand one object's flag to another.
void Unlockables::init() {
    struct Entry {
        const char* name;
        int value;
        const char* lockBefore; // the lock text is lockBefore, the value, lockAfter
        const char* lockAfter;  // nullptr: the lock text names no value
        const char* unlockText;
        const char* image;
    };
    // The value is a score in five rows, but in row 4 it is a number of combined planets (12). A
    // row too few would be zero-filled, and its null name must not be assigned to a std::string.
    static const Entry table[kItemCount] = {
        {"VY Canis Majoris", 100, "Effect: Start with +1 life \nUnlock: Score ", " Points",
         "One of the biggest stars known. It is about 1800 times bigger than the sun. \nEffect: Start with "
         "+1 life",
         "assets/unlockables/canis"},
        {"Sombrero Galaxy", 500, "Effect: +10% Points for planet combinations \nUnlock: Score ", " Points",
         "A galaxy far far away. \nEffect: +10% Points for planet combinations",
         "assets/unlockables/sombrero"},
        {"Hoags's Object", 2000, "Effect: Start with +1 life \nUnlock: Unknown", nullptr,
         "A galaxy with a near-perfect ring of hot blue stars. \nEffect: Start with +1 life ",
         "assets/unlockables/hoags"},
        {"Supernova 1987A", 4000, "Effect: Unknown \nUnlock: Score ", " Points",
         "One of the most important supernovas. \nEffect: +10% points for planet combinations",
         "assets/unlockables/supernova"},
        {"Proxima Centauri b", 12, "Effect: Unknown \nUnlock: Combine ", "+ Planets",
         "Next potential earth-like planet. Distance: 4,2 lightyears from earth. \nEffect: Start with +200 "
         "points",
         "assets/unlockables/proxima"},
        {"Crab Nebula", 10000, "Effect: Unknown \nUnlock: Score ", " Points",
         "A beautiful supernova remnant. \nEffect: Start with +10% Points of the previous game",
         "assets/unlockables/crab_nebula"},
    };
    for (int i = 0; i < kItemCount; ++i) {
        const Entry& e = table[i];
        names[i] = e.name;
        unlockValues[i] = e.value;
        // Row 0 becomes "… Unlock: Score 100 Points". Row 2 has no lockAfter, so its text stays "…
        // Unlock: Unknown" and its value of 2000 is not given away.
        lockTexts[i] = e.lockAfter ? e.lockBefore + std::to_string(e.value) + e.lockAfter : e.lockBefore;
        unlockTexts[i] = e.unlockText;
        images[i] = e.image;
    }
}

bool Unlockables::isItemUnlocked(int item) {
    // The item only becomes part of a key's name here and indexes no array; a flag that was never
    // written reads as false.
    return keys::unlockedItem(item).get();
}

void Unlockables::setUnlocked(int item, bool unlocked) {
    auto* settings = eng::UserDefault::getInstance();
    keys::unlockedItem(item).set(unlocked);
    settings->flush();
}

// clang-format off
int Unlockables::getUnlockValueForItem(int item) {
    // The literal 6 stands for kItemCount and has to change with it, here and in the getters
    // below.
    assert(item>=0 && item<6);
    return unlockValues[item];
}

std::string Unlockables::getNameForItem(int item) {
    assert(item>=0 && item<6);
    return names[item];
}

std::string Unlockables::getLockTextForItem(int item) {
    assert(item>=0 && item<6);
    return lockTexts[item];
}

std::string Unlockables::getUnlockTextForItem(int item) {
    assert(item>=0 && item<6);
    return unlockTexts[item];
}

std::string Unlockables::getImageForItem(int item) {
    assert(item>=0 && item<6);
    return images[item];
}
// clang-format on

void Unlockables::setPreviousScore(int score) {
    auto* settings = eng::UserDefault::getInstance();
    keys::kPreviousScore.set(score);
    settings->flush();
}

int Unlockables::getPreviousScore() {
    // Gives 0, the key's fallback, until a score has been stored.
    return keys::kPreviousScore.get();
}
