/*
 * Holds the table of findable objects and picks one at random by weight. init fills the list from
 * the table and the saved flags; after that getRandomObjectForPhase asks each object for its
 * weight in the phase, turns the weights into whole tickets and lets one draw choose. Pointers
 * handed out lead into the list itself, so a change made through them is seen by other callers,
 * and a second init makes them stale.
 */
#include "Classes/Data/ObjectsCollector.h"
#include "engine/base/RandomStream.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Singletons.h"

#include "engine/store/UserDefault.h"

#include <cstdlib>

// Index checks stay on in every build type: a bad index is a programming error, never a read
// past the table.
#undef NDEBUG
#include <cassert>

ObjectsCollector* ObjectsCollector::_instance = nullptr;

float ObjectsCollector::SObject::getProbailityFactorForPhase(int phase) {
    // Phases count from 0; a negative one has no weight.
    if (phase < 0 || probabilityFactors.empty()) return 0.f;
    int n = (int)probabilityFactors.size();
    if (phase < n) return (float)probabilityFactors[phase];
    // The first phase past the list still gets the last factor alone: with ten factors ending in 0
    // and an increment of 2, phase 10 gives 0, phase 11 gives 2 and phase 12 gives 4.
    return (float)probabilityFactors.back() + (float)(phase - n) * factorIncrement;
}

ObjectsCollector* ObjectsCollector::getInstance() {
    return eng::Singletons::get(_instance);
}

void ObjectsCollector::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

void ObjectsCollector::init() {
    struct Entry {
        const char* name;
        const char* image;
        int points;
        float increment;
        std::vector<int> factors;
    };
    const Entry table[] = {
        {"Apollo 11 Lunar Module",
         "assets/unlockables/o_apollo11.png",
         30,
         2,
         {10, 10, 80, 70, 40, 30, 30, 20, 10, 0}},
        {"Space Shuttle",
         "assets/unlockables/o_spaceshuttle.png",
         50,
         1,
         {10, 10, 80, 70, 40, 30, 30, 20, 10, 3, 3, 3}},
        {"Rosetta", "assets/unlockables/o_rosetta.png", 60, 2, {2, 2, 10, 13, 48, 63, 65, 70, 40, 40, 20}},
        {"Opportunity",
         "assets/unlockables/o_opportunity.png",
         100,
         3,
         {0, 0, 0, 0, 0, 10, 30, 40, 60, 40, 30}},
        {"Sputnik 1",
         "assets/unlockables/o_sputnik.png",
         150,
         5,
         {0, 0, 0, 0, 0, 0, 0, 2, 5, 20, 30, 20, 25}},
        {"ISS", "assets/unlockables/o_iss.png", 100, 3, {0, 0, 0, 0, 0, 2, 10, 20, 70, 80, 60, 30, 30}},
        {"Voyager 1",
         "assets/unlockables/o_voyager.png",
         150,
         5,
         {0, 0, 0, 0, 0, 0, 0, 2, 10, 20, 40, 50, 60}},
        {"Golden Record",
         "assets/unlockables/o_goldenrecord.png",
         200,
         6,
         {0, 0, 0, 0, 0, 0, 0, 1, 10, 15, 20, 30, 40, 50, 40}},
        {"Mir", "assets/unlockables/o_mir.png", 150, 5, {0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 12, 20, 24, 25}},
    };
    // Emptied first so that a repeated init does not double the objects.
    _objectList.clear();
    int id = 0;
    for (const Entry& e : table) {
        SObject object;
        object.name = e.name;
        object.image = e.image;
        object.probabilityFactors = e.factors;
        object.points = e.points;
        object.id = id;
        object.factorIncrement = e.increment;
        // The flag is looked up by the row's position in the table, so a row inserted or moved
        // would take over another object's saved flag.
        object.unlocked = keys::objectUnlocked(id).get();
        _objectList.push_back(object);
        ++id;
    }
}

int ObjectsCollector::getAmountOfObject() {
    return (int)_objectList.size();
}

// clang-format off
ObjectsCollector::SObject* ObjectsCollector::getObjectForIndex(unsigned int index) {
    assert(index<_objectList.size());
    return &_objectList[index];
}
// clang-format on

ObjectsCollector::SObject* ObjectsCollector::getRandomObjectForPhase(int phase) {
    if (_objectList.empty()) return nullptr;
    // Tickets are laid out object after object; counting them replaces the list itself.
    std::vector<unsigned long> tickets(_objectList.size(), 0);
    unsigned long total = 0;
    for (size_t i = 0; i < _objectList.size(); ++i) {
        float weight = _objectList[i].getProbailityFactorForPhase(phase);
        // The cap is tested on the float, before the cast, so a huge weight never reaches an int;
        // fractions are cut off and a weight below 1 gets no ticket.
        unsigned long count = 0;
        if (weight >= (float)kMaxTicketsPerObject)
            count = kMaxTicketsPerObject;
        else if (weight >= 1.f)
            count = (unsigned long)(int)weight;
        tickets[i] = count;
        total += count;
    }
    // Must come before the draw, whose remainder by 0 would be undefined.
    if (total == 0) return &_objectList[0];
    unsigned long r = (unsigned long)eng::RandomStream::draw() % total;
    for (size_t i = 0; i < _objectList.size(); ++i) {
        // In phase 0 the tickets are 10, 10, 2 and then zeros, 22 in all; r = 21 passes the first
        // two objects and reaches the third as 1, which is below 2.
        if (r < tickets[i]) return &_objectList[i];
        r -= tickets[i];
    }
    return &_objectList.back();
}
