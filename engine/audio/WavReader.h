#pragma once
// Reads sound effects from WAV files held in memory: RIFF/WAVE with a "fmt " and a "data" chunk,
// integer PCM of 8 or 16 bits, mono or stereo (what OpenAL plays as it is). Every size in the file
// is checked against its length, so a file cut short or with sizes that disagree is refused with a
// reason instead of being played as noise or read past its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct WavSound {
    int channels = 0;      // 1 or 2
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed, native byte order)
    int sampleRate = 0;    // frames per second
    std::vector<uint8_t> samples;
};

class WavReader {
public:
    // Larger files are refused: no sound effect comes near this.
    static constexpr size_t kMaxFileSize = 64u << 20;

    // True with the sound filled in; else false and `why` says what is wrong in a few words.
    static bool read(const uint8_t* data, size_t size, WavSound& sound, std::string& why);
};

} // namespace eng
