// Fuzzes the WAV reader with arbitrary files: whatever it accepts must be whole sample frames of a
// layout OpenAL plays, taken from inside the file; never a crash, a hang or a leak.
#include "engine/audio/WavReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::WavSound sound;
    std::string why;
    if (!eng::WavReader::read(data, size, sound, why)) {
        if (why.empty() || !sound.samples.empty()) std::abort();
        return 0;
    }
    const size_t frame = (size_t)sound.channels * sound.bitsPerSample / 8;
    if ((sound.channels != 1 && sound.channels != 2) ||
        (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) || sound.sampleRate <= 0 ||
        sound.samples.empty() || sound.samples.size() % frame != 0 || sound.samples.size() > size)
        std::abort();
    return 0;
}
