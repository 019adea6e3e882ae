// The WAV reader: our sound assets and the PCM layouts OpenAL plays read as they are; a file cut
// short, with sizes that disagree or with a format we do not play is refused with the reason.
#include "engine/audio/WavReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace eng;

namespace {

// Feeds WavReader::read with asset files, with generated WAVs and with damaged copies of a
// generated one. The helpers patch fields at fixed offsets in an existing buffer, so a test can
// take a good file and alter a single value. A successful read fills a WavSound; a refusal returns
// false, explains itself in a string and leaves the samples empty.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v & 0xff);
    out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    // Little-endian, low half first. The buffer must already reach at + 4, since nothing here
    // grows it.
    put16(out, at, uint16_t(v & 0xffff));
    put16(out, at + 2, uint16_t(v >> 16));
}

// A canonical PCM WAV: RIFF header (0), "fmt " chunk (12, fields from 20), "data" chunk (36).
std::vector<uint8_t> makeWav(int channels, int bits, uint32_t rate, uint32_t frames) {
    const uint32_t frame = uint32_t(channels * bits / 8), dataSize = frames * frame;
    // Allocated at full size up front because the writes below only overwrite; whatever they leave
    // untouched, the samples included, stays 0x40. 100 mono 16-bit frames give 44 + 200 = 244
    // bytes.
    std::vector<uint8_t> w(44 + dataSize, 0x40);
    std::copy_n("RIFF", 4, w.begin());
    put32(w, 4, 36 + dataSize);
    std::copy_n("WAVEfmt ", 8, w.begin() + 8);
    put32(w, 16, 16);
    put16(w, 20, 1);
    put16(w, 22, uint16_t(channels));
    put32(w, 24, rate);
    put32(w, 28, rate * frame);
    put16(w, 32, uint16_t(frame));
    put16(w, 34, uint16_t(bits));
    std::copy_n("data", 4, w.begin() + 36);
    put32(w, 40, dataSize);
    return w;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(WavReader, ReadsEveryShippedSoundAndThePcmLayoutsWePlay) {
    int files = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(LUMORA_TEST_ASSETS_ROOT) + "/assets/soundranger")) {
        // Only files directly in this folder are visited, as the iterator does not descend into
        // subfolders.
        if (e.path().extension() != ".wav") continue;
        SCOPED_TRACE(e.path().string());
        auto bytes = readFile(e.path());
        WavSound sound;
        std::string why;
        ASSERT_TRUE(WavReader::read(bytes.data(), bytes.size(), sound, why)) << why;
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.bitsPerSample, 16);
        EXPECT_EQ(sound.sampleRate, 44100);
        EXPECT_GT(sound.samples.size(), 1000u);
        ++files;
    }
    // Without this, a folder holding no .wav files would pass untested.
    EXPECT_GE(files, 10);

    for (int channels : {1, 2})
        for (int bits : {8, 16}) {
            auto wav = makeWav(channels, bits, 22050, 300);
            WavSound sound;
            std::string why;
            ASSERT_TRUE(WavReader::read(wav.data(), wav.size(), sound, why)) << why;
            EXPECT_EQ(sound.channels, channels);
            EXPECT_EQ(sound.bitsPerSample, bits);
            // The size is in bytes, not samples: 300 stereo 16-bit frames make 1200.
            EXPECT_EQ(sound.samples.size(), 300u * channels * bits / 8);
        }

    // Other chunks are skipped, an odd-sized one with its pad byte.
    auto wav = makeWav(1, 16, 22050, 10);
    // The chunk declares 3 bytes but takes 4 with its pad, 12 in all with the header. A reader
    // that ignored the pad would look for the next chunk one byte early.
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    // The insertion grows the file from 64 to 76 bytes, so the RIFF size must become 68; otherwise
    // the read would be refused for disagreeing with the length.
    put32(wav, 4, uint32_t(wav.size() - 8));
    WavSound sound;
    std::string why;
    EXPECT_TRUE(WavReader::read(wav.data(), wav.size(), sound, why)) << why;
    EXPECT_EQ(sound.samples.size(), 20u);
}

TEST(WavReader, RefusesWhatDisagreesWithItsLengthOrIsNotPlainPcm) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*damage)(std::vector<uint8_t>&);
        const char* reason;
    };
    // Where a case shortens the file to reach a later check, it also corrects the RIFF size at
    // offset 4, or the length check would answer first. The format size 0xFFFFFFF0 sits near the
    // 32-bit limit: added to offset 20 in 32 bits it would wrap round to 4 and seem to fit.
    const Case cases[] = {
        {"cut to half", [](auto& w) { w.resize(w.size() / 2); }, "cut short"},
        {"cut inside the header", [](auto& w) { w.resize(30); }, "cut short"},
        {"trailing bytes", [](auto& w) { w.resize(w.size() + 10); }, "disagrees"},
        {"data larger than the file", [](auto& w) { put32(w, 40, 1u << 30); }, "larger than the file"},
        {"format chunk larger than the file", [](auto& w) { put32(w, 16, 0xFFFFFFF0u); },
         "larger than the file"},
        {"cut inside a chunk header",
         [](auto& w) {
             // Forty bytes keep the data tag but not its size, and 32 is the matching RIFF size.
             w.resize(40);
             put32(w, 4, 32);
         },
         "chunk header"},
        {"not RIFF", [](auto& w) { std::copy_n("RIFX", 4, w.begin()); }, "RIFF/WAVE"},
        {"random bytes",
         [](auto& w) {
             // A fixed seed gives the same bytes on each run.
             srand48(1);
             for (auto& b : w)
                 b = uint8_t(lrand48());
         },
         "RIFF/WAVE"},
        {"float samples", [](auto& w) { put16(w, 20, 3); }, "integer PCM"},
        {"six channels", [](auto& w) { put16(w, 22, 6); }, "mono and stereo"},
        {"24-bit", [](auto& w) { put16(w, 34, 24); }, "8- and 16-bit"},
        {"block size wrong", [](auto& w) { put16(w, 32, 4); }, "disagree"},
        {"byte rate wrong", [](auto& w) { put32(w, 28, 1234); }, "disagree"},
        {"no sample rate", [](auto& w) { put32(w, 24, 0); }, "rate"},
        {"format chunk too short", [](auto& w) { put32(w, 16, 12); }, "too short"},
        {"no data chunk", [](auto& w) { std::copy_n("junk", 4, w.begin() + 36); }, "no data"},
        {"no samples",
         [](auto& w) {
             put32(w, 40, 0);
             w.resize(44);
             put32(w, 4, 36);
         },
         "no samples"},
        {"half a sample frame",
         [](auto& w) {
             // Frames are 2 bytes here, so 199 bytes hold 99 frames and one byte over.
             put32(w, 40, 199);
             w.resize(44 + 199);
             put32(w, 4, 36 + 199);
         },
         "whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one case's damage never reaches the next.
        auto wav = makeWav(1, 16, 22050, 100);
        c.damage(wav);
        WavSound sound;
        std::string why;
        EXPECT_FALSE(WavReader::read(wav.data(), wav.size(), sound, why));
        // Matching part of the reason proves that the intended check refused the file, and not
        // some other one.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(sound.samples.empty());
    }
}
