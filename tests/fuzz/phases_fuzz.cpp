// Feeds arbitrary text to the phases reader and the pattern-code parser, then uses the result the
// way the board does: phase look-ups by score and pattern draws.
#include "Classes/Game/Phases.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    srand48(static_cast<long>(size));

    Phases phases;
    phases.loadFromString(text);
    for (int score : {-1, 0, 299, 300, 1000, 1 << 30}) {
        const Phases::Phase& phase = phases.getPhaseForScore(score);
        const Phases::Pattern pattern = phase.getRandomPattern();
        if (pattern.positions.size() != pattern.codes.size()) abort();
        for (int code : pattern.codes)
            if (code < 0 || code > 8) abort();
    }

    Phases::Pattern pattern;
    Phases::parsePatternCode(text, pattern);
    if (pattern.positions.size() != pattern.codes.size()) abort();
    return 0;
}
