#pragma once
// Decodes a WAV file held in memory into interleaved 16-bit native-endian PCM with one or two
// channels (what plain OpenAL accepts). Returns false for anything it cannot read; nothing it
// reads can make it read outside `data`. The desktop decodes with SDL; builds without SDL (the
// browser) use our own reader of uncompressed PCM.
#include <cstdint>
#include <vector>

namespace eng {

bool decodeWav(const std::vector<uint8_t>& data, std::vector<uint8_t>& pcm, int& channels, int& rate);

} // namespace eng
