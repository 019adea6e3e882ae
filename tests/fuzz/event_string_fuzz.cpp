// Feeds arbitrary text to the comma-separated number reader used for saved events and games.
#include "Classes/Data/EventCollector.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> numbers = EventCollector::stringToArray(text);
    // Every number takes at least one character of the text.
    if (numbers.size() > size) __builtin_trap();
    // What the reader gives back must read back the same once written in the game's own form.
    std::string written;
    for (int n : numbers)
        written += std::to_string(n) + ",";
    if (EventCollector::stringToArray(written) != numbers) __builtin_trap();
    return 0;
}
