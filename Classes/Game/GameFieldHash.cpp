// The board's state checksum, which a replayed round compares turn by turn with its recording.
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"

#include <cstring>

namespace {

// FNV-1a over the bytes of each value, little end first.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void mix(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    void mixInt(long long v) { mix(static_cast<uint64_t>(v)); }
    // The exact bits: a score that differs in its last place is another score.
    void mixFloat(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
};

} // namespace

uint64_t GameField::stateHash() const {
    Hasher h;
    h.mixFloat(score);
    h.mixInt(lives);
    h.mixInt(gravityWaves);
    h.mixInt(currentPhase);
    h.mixInt(gameState);
    for (const auto& [cell, item] : occupancy) {
        if (!item) continue;
        h.mixFloat(cell.x);
        h.mixFloat(cell.y);
        h.mixInt(item->type);
        h.mixInt(item->colorID);
    }
    h.mixInt(-1); // between the resting and the moving items
    for (const GameItem* item : flyingItems) {
        h.mixFloat(item->gridPos.x);
        h.mixFloat(item->gridPos.y);
        h.mixInt(item->type);
        h.mixInt(item->colorID);
        h.mixInt(item->orbitIndex);
        h.mixInt(item->state);
    }
    return h.h;
}
