// Arbitrary bytes as a replay file: the reader either refuses them with a reason or reads a replay
// that keeps its own rules, and writing that replay and reading it again gives the same bytes.
#include "Classes/Data/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto r = replay::decode(data, size, error);
    if (!r) {
        if (error.empty()) abort();
        return 0;
    }
    for (size_t i = 1; i < r->events.size(); ++i)
        if (r->events[i].frame < r->events[i - 1].frame) abort();
    for (const auto& e : r->events)
        if (e.frame < 0 || static_cast<size_t>(e.frame) >= r->frameMicros.size()) abort();
    const std::vector<uint8_t> again = replay::encode(*r, &error);
    if (again.empty()) abort();
    const auto back = replay::decode(again.data(), again.size(), error);
    if (!back || replay::encode(*back) != again) abort();
    return 0;
}
