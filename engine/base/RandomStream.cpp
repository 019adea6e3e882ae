/*
 * Switches draws between the shared lrand48 sequence and a private state, both reached through one
 * Stream.
 */
#include "engine/base/RandomStream.h"

#include "engine/base/Singletons.h"

#include <cstdlib>

namespace eng {

namespace {

struct Stream {
    bool keyed = false;
    unsigned short state[3] = {0, 0, 0};
};

Stream* slot = nullptr;

Stream& stream() {
    return *Singletons::get(slot);
}

} // namespace

long RandomStream::draw() {
    Stream& s = stream();
    return s.keyed ? nrand48(s.state) : lrand48();
}

void RandomStream::key(uint64_t key) {
    Stream& s = stream();
    s.keyed = true;
    // Takes 16 bits per word, lowest first: key 0x000300020001 gives the state {1, 2, 3}.
    for (int i = 0; i < 3; ++i)
        s.state[i] = static_cast<unsigned short>((key >> (16 * i)) & 0xffff);
}

void RandomStream::release() {
    // The old state words may stay, since key() rewrites all three before they are used again.
    stream().keyed = false;
}

bool RandomStream::isKeyed() {
    return stream().keyed;
}

} // namespace eng
