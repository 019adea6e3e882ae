/*
 * Decodes uncompressed PCM WAV data of 8, 16, 24 or 32 bits to 16-bit samples without any library.
 * One pass over the chunks notes the format and where the samples lie; the format is then checked
 * and the frames are converted one by one. Chunks of other kinds are skipped, and the last format
 * and data chunks win if there are several.
 */
#include "engine/audio/WavDecoder.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

uint32_t le32(const uint8_t* p) {
    // Built from single bytes, so neither the pointer's alignment nor the machine's byte order
    // matters. The casts keep the top byte from being shifted into an int's sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

bool decodeWav(const std::vector<uint8_t>& data, std::vector<uint8_t>& pcm, int& channels, int& rate) {
    const size_t size = data.size();
    const uint8_t* d = data.data();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    uint16_t inChannels = 0, bits = 0, blockAlign = 0;
    uint32_t sampleRate = 0;
    const uint8_t* samples = nullptr;
    size_t samplesSize = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t chunk = le32(d + at + 4);
        const size_t body = at + 8;
        // A last chunk longer than the file (a writer that never patched the size) is read to the end.
        const size_t length = std::min<size_t>(chunk, size - body);
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (length < 16) return false;
            uint16_t format = le16(d + body);
            inChannels = le16(d + body + 2);
            sampleRate = le32(d + body + 4);
            blockAlign = le16(d + body + 12);
            bits = le16(d + body + 14);
            // The extensible format keeps the real format tag in the first two bytes of its
            // sub-format, at offset 24.
            if (format == kFormatExtensible && length >= 26) format = le16(d + body + 24);
            if (format != kFormatPcm) return false;
            haveFormat = true;
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            samples = d + body;
            samplesSize = length;
        }
        // Chunks are padded to an even size.
        at = body + (size_t)chunk + (chunk & 1);
        if (at < body) break;
    }
    if (!haveFormat || !samples || inChannels == 0 || sampleRate == 0 || sampleRate > 384000) return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const size_t bytesPerSample = bits / 8;
    // Frames are stepped by blockAlign, so it must match the sample layout: 2 channels of 24 bits
    // need 6. This also rules out a zero divisor below.
    if (blockAlign != inChannels * bytesPerSample) return false;

    channels = inChannels >= 2 ? 2 : 1;
    rate = (int)sampleRate;
    // The division drops an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
    const size_t frames = samplesSize / blockAlign;
    pcm.resize(frames * (size_t)channels * 2);
    int16_t* out = reinterpret_cast<int16_t*>(pcm.data());
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = samples + f * blockAlign;
        // More than two channels: the first two are the front left and right.
        for (int c = 0; c < channels; ++c) {
            const uint8_t* s = frame + (size_t)c * bytesPerSample;
            int16_t v;
            // Shifting the centre from 128 to 0 turns 0 into -32768, 128 into 0 and 255 into
            // 32512. For wider samples the lower bytes are cut off, not rounded: a 24-bit sample
            // loses its first byte.
            if (bits == 8)
                v = (int16_t)(((int)s[0] - 128) << 8); // 8-bit WAV samples are unsigned
            else
                v = (int16_t)le16(s + bytesPerSample - 2); // the two most significant bytes
            *out++ = v;
        }
    }
    return !pcm.empty();
}

} // namespace eng
