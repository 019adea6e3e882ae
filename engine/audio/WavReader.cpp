/*
 * Reads a WAV file strictly: it checks the RIFF length, walks the chunks while noting where the
 * format and samples lie, then checks the format's fields against each other before copying
 * anything. The sound is reset first and filled only after the last check, so a refused file
 * leaves it empty. The samples are copied, so the input need not outlive the call.
 */
#include "engine/audio/WavReader.h"

#include <cstring>
#include <utility>

namespace eng {

namespace {

uint16_t le16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

constexpr uint16_t kFormatPCM = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

bool WavReader::read(const uint8_t* data, size_t size, WavSound& sound, std::string& why) {
    sound = WavSound();
    auto fail = [&](const char* reason) {
        why = reason;
        return false;
    };
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    if (size > kMaxFileSize) return fail("larger than 64 MB");
    // The header's length leaves out its own first 8 bytes: a file of 144 bytes must say 136. The
    // 64-bit sum cannot wrap.
    const uint64_t riffEnd = (uint64_t)le32(data + 4) + 8;
    if (riffEnd > size) return fail("cut short: the header promises more bytes than the file has");
    if (riffEnd < size) return fail("the header's length disagrees with the file's");

    const uint8_t* fmt = nullptr;
    const uint8_t* samples = nullptr;
    size_t samplesSize = 0;
    for (size_t at = 12; at < riffEnd;) {
        if (riffEnd - at < 8) return fail("a chunk header is cut short");
        const uint8_t* chunk = data + at;
        const uint64_t chunkSize = le32(chunk + 4);
        // Compared with what is left after the chunk header, so no addition can overflow; the
        // check above guarantees at least those 8 bytes.
        if (chunkSize > riffEnd - at - 8) return fail("a chunk is larger than the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (fmt) return fail("two format chunks");
            if (chunkSize < 16) return fail("the format chunk is too short");
            // Only remembered here. The fields are read after the loop, so the data chunk may come
            // before the format chunk.
            fmt = chunk + 8;
            const uint16_t tag = le16(fmt);
            if (tag == kFormatExtensible) {
                // The sub-format's first two bytes are the plain format tag it stands for.
                if (chunkSize < 40 || le16(fmt + 24) != kFormatPCM) return fail("not integer PCM");
            } else if (tag != kFormatPCM) {
                return fail("not integer PCM");
            }
        } else if (std::memcmp(chunk, "data", 4) == 0 && !samples) {
            // The first data chunk is used; later ones are skipped like unknown chunks.
            samples = chunk + 8;
            samplesSize = (size_t)chunkSize;
        }
        // Chunks are padded to an even size; the last one may leave its pad byte out.
        at += 8 + (size_t)chunkSize + (chunkSize & 1);
    }
    if (!fmt) return fail("no format chunk");
    if (!samples) return fail("no data chunk");

    const int channels = le16(fmt + 2), bits = le16(fmt + 14);
    const uint32_t rate = le32(fmt + 4), byteRate = le32(fmt + 8);
    const uint16_t blockAlign = le16(fmt + 12);
    if (channels != 1 && channels != 2) return fail("only mono and stereo are supported");
    if (bits != 8 && bits != 16) return fail("only 8- and 16-bit samples are supported");
    if (rate < 1000 || rate > 384000) return fail("sample rate out of range");
    const unsigned frame = (unsigned)(channels * bits / 8);
    // For 16-bit stereo at 44100 Hz, frame is 4 and byteRate must be 176400.
    if (blockAlign != frame || byteRate != rate * frame) return fail("the format's sizes disagree");
    if (samplesSize == 0) return fail("no samples");
    if (samplesSize % frame != 0) return fail("the data is not a whole number of sample frames");

    sound.channels = channels;
    sound.bitsPerSample = bits;
    sound.sampleRate = (int)rate;
    sound.samples.assign(samples, samples + samplesSize);
    // WAV samples are little-endian, so a big-endian machine swaps each pair of bytes; 8-bit
    // samples need no change.
    if (bits == 16 && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        for (size_t i = 0; i + 1 < sound.samples.size(); i += 2)
            std::swap(sound.samples[i], sound.samples[i + 1]);
    return true;
}

} // namespace eng
