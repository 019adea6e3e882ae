// Feeds arbitrary text to the rank table reader and ranks a spread of scores against it.
#include "Classes/Data/Ranks.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ranks::destroyInstance();
    Ranks* ranks = Ranks::getInstance();
    ranks->loadFromString(std::string(reinterpret_cast<const char*>(data), size));
    const int scores[] = {INT_MIN, -1, 0, 1, 100, 5000, INT_MAX};
    for (int score : scores) {
        int rank = ranks->getPercentageForScore(score);
        if (rank < 1 || rank > 99) __builtin_trap();
    }
    for (int t : ranks->_ranks) {
        int rank = ranks->getPercentageForScore(t);
        if (rank < 1 || rank > 99) __builtin_trap();
    }
    Ranks::destroyInstance();
    return 0;
}
