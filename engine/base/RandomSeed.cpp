/*
 * Wraps the C library's shared 48-bit generator and remembers the seed asked for and the seed last
 * applied. A request only stores a value; the sequence changes when applyStart or apply runs.
 * getState and setState move the raw state and leave both remembered seeds alone.
 */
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
    // Tests whether a request exists, not its value, so a requested seed of 0 is honoured.
    const long seed = state().requested ? *state().requested : (long)std::time(nullptr);
    apply(seed);
    return seed;
}

void RandomSeed::apply(long seed) {
    srand48(seed);
    state().applied = seed;
}

void RandomSeed::getState(uint16_t state[3]) {
    // seed48 is the one way to read the state: it sets a new one and returns the old.
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* old = seed48(probe);
    // The returned pointer refers to the library's own buffer, which the next seed48 overwrites,
    // so the words are copied first.
    unsigned short copy[3] = {old[0], old[1], old[2]};
    seed48(copy);
    for (int i = 0; i < 3; ++i)
        state[i] = copy[i];
}

void RandomSeed::setState(const uint16_t state[3]) {
    unsigned short copy[3] = {state[0], state[1], state[2]};
    seed48(copy);
}

std::optional<long> RandomSeed::getApplied() {
    return state().applied;
}

} // namespace eng
