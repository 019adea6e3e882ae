// Arbitrary bytes as a replay file: the reader either refuses them with a reason or reads a replay
// that keeps its own rules, and writing that replay and reading it again gives the same bytes. Each
// input is read twice: as it is, and with a checksum that matches put at its end, so that the
// fuzzer reaches the body's reading instead of stopping at the checksum.
#include "Classes/Data/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void readOne(const uint8_t* data, size_t size) {
    std::string error;
    const auto r = replay::decode(data, size, error);
    if (!r) {
        if (error.empty()) abort();
        return;
    }
    for (size_t i = 1; i < r->events.size(); ++i)
        if (r->events[i].frame < r->events[i - 1].frame) abort();
    for (const auto& e : r->events)
        if (e.frame < 0 || static_cast<size_t>(e.frame) >= r->frameMicros.size()) abort();
    const std::vector<uint8_t> again = replay::encode(*r, &error);
    if (again.empty()) abort();
    const auto back = replay::decode(again.data(), again.size(), error);
    if (!back || replay::encode(*back) != again) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readOne(data, size);
    std::vector<uint8_t> sealed(data, data + size);
    const uint64_t sum = replay::checksum(sealed.data(), sealed.size());
    for (int i = 0; i < 8; ++i)
        sealed.push_back(static_cast<uint8_t>(sum >> (8 * i)));
    readOne(sealed.data(), sealed.size());
    return 0;
}
