#pragma once
// The one owner of the seed of the game's random sequence (srand48 / lrand48). A run's options ask
// for a seed (--seed, the page's ?seed=); the game's start-up applies it once, or the time in
// seconds when none was asked. Whatever seeds the sequence later (a restored, a daily or a
// replayed round) seeds it here too, so the seed in use is always the one this says.
#include <cstdint>
#include <optional>

namespace eng {

class RandomSeed {
public:
    // The seed the run asks for, in place of the time; a later request replaces it.
    static void request(long seed);
    static void clearRequest();
    static std::optional<long> getRequested();

    // The start-up seeding: the requested seed, else the time in seconds. Returns the seed used.
    static long applyStart();
    // Seeds the sequence with exactly `seed`.
    static void apply(long seed);
    // The generator's whole 48-bit state (seed48's three words), read without changing it, and put
    // back: a recorded round starts from exactly the state it started from. Putting a state back
    // is no seeding; the seed last applied stays what getApplied says.
    static void getState(uint16_t state[3]);
    static void setState(const uint16_t state[3]);
    // The seed last applied; none before the first.
    static std::optional<long> getApplied();
};

} // namespace eng
