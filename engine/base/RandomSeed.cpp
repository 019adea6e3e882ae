#include "engine/base/RandomSeed.h"

#include <cstdlib>
#include <ctime>

namespace eng {

namespace {
struct SeedState {
    std::optional<long> requested;
    std::optional<long> applied;
};
SeedState& state() {
    static SeedState s;
    return s;
}
} // namespace

void RandomSeed::request(long seed) {
    state().requested = seed;
}
void RandomSeed::clearRequest() {
    state().requested.reset();
}
std::optional<long> RandomSeed::getRequested() {
    return state().requested;
}

long RandomSeed::applyStart() {
    const long seed = state().requested ? *state().requested : (long)std::time(nullptr);
    apply(seed);
    return seed;
}

void RandomSeed::apply(long seed) {
    srand48(seed);
    state().applied = seed;
}

std::optional<long> RandomSeed::getApplied() {
    return state().applied;
}

} // namespace eng
