#pragma once
// Where the game's draws that shape a round come from: the C library's one lrand48 sequence,
// unless a keyed stream is on; then from a 48-bit state of its own (nrand48), so that a round keyed
// by something other than the seed draws the same values whatever else drew from lrand48 in
// between (sounds, trails, effects) and whenever the player touched. Draws that only change how
// things look or sound keep calling lrand48 directly.
#include <cstdint>

namespace eng {

class RandomStream {
public:
    // The next draw, 0 … 2^31 − 1, like lrand48.
    static long draw();
    // Starts the keyed stream again from `key` (its low 48 bits); every draw until the next key or
    // release comes from it.
    static void key(uint64_t key);
    // Back to lrand48.
    static void release();
    static bool isKeyed();
};

} // namespace eng
