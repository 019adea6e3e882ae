// The browser build's WAV reader: the same samples SDL gives for every sound the game ships, and
// malformed files refused without reading past their end.
#include "engine/app/FileUtils.h"
#include "engine/audio/WavDecoder.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks decodeWav in two ways: against SDL's own loader on the asset files, and against small
// WAVs assembled in memory whose expected samples are written out by hand. The decoder takes the
// whole file as bytes and hands back 16-bit samples as bytes, plus channel count and rate. makeWav
// can also produce headers that contradict themselves, which the refusal test relies on.
std::vector<uint8_t> readFile(const std::string& path) {
    return eng::FileUtils::getInstance()->getDataFromFile(path);
}

void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back((uint8_t)x);
    v.push_back((uint8_t)(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, (uint16_t)x);
    put16(v, (uint16_t)(x >> 16));
}

// A WAV of `format`, `channels` × `bits` at 8000 Hz holding `samples`.
std::vector<uint8_t> makeWav(uint16_t format, uint16_t channels, uint16_t bits,
                             const std::vector<uint8_t>& samples, uint16_t blockAlign = 0) {
    std::vector<uint8_t> w;
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back((uint8_t)t[i]);
    };
    tag("RIFF");
    put32(w, (uint32_t)(36 + samples.size()));
    tag("WAVE");
    tag("fmt ");
    put32(w, 16);
    put16(w, format);
    put16(w, channels);
    put32(w, 8000);
    put32(w, 8000u * channels * bits / 8);
    // Zero asks for the block size that follows from the format; another value is written as
    // given, so a test can make it disagree. For 2 channels of 16 bits the derived size is 4.
    put16(w, blockAlign ? blockAlign : (uint16_t)(channels * bits / 8));
    put16(w, bits);
    tag("data");
    put32(w, (uint32_t)samples.size());
    for (uint8_t b : samples)
        w.push_back(b);
    return w;
}

std::vector<int16_t> asSamples(const std::vector<uint8_t>& pcm) {
    // Copying the bytes avoids reading a byte buffer through an int16_t pointer. Samples come out
    // in the machine's byte order, and an odd last byte is left out.
    std::vector<int16_t> s(pcm.size() / 2);
    std::memcpy(s.data(), pcm.data(), s.size() * 2);
    return s;
}

TEST(WavDecoderPcmTest, GivesWhatSdlGivesForEveryShippedSound) {
    int checked = 0;
    const std::string root = eng::FileUtils::getInstance()->getAssetsRoot() + "/assets";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // The comparison is case-sensitive, so a file ending in .WAV is passed over.
        if (entry.path().extension() != ".wav") continue;
        const std::vector<uint8_t> file = readFile(entry.path().string());
        std::vector<uint8_t> ours;
        int channels = 0, rate = 0;
        ASSERT_TRUE(eng::decodeWav(file, ours, channels, rate)) << entry.path();

        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        // SDL reads straight from file's memory, which must therefore outlive the call. The
        // argument 1 makes SDL close the stream itself, whether or not loading succeeds.
        ASSERT_TRUE(SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), (int)file.size()), 1, &spec, &buf, &len));
        EXPECT_EQ(spec.format, AUDIO_S16SYS) << entry.path();
        EXPECT_EQ(channels, spec.channels) << entry.path();
        EXPECT_EQ(rate, spec.freq) << entry.path();
        // Compares byte for byte, so a difference in rounding or length fails too. These checks
        // are non-fatal, which lets the loop reach SDL_FreeWAV.
        EXPECT_EQ(ours, std::vector<uint8_t>(buf, buf + len)) << entry.path();
        SDL_FreeWAV(buf);
        ++checked;
    }
    // Guards against a wrong or empty assets folder, where the loop would pass without comparing
    // anything.
    EXPECT_GT(checked, 10);
}

TEST(WavDecoderPcmTest, ConvertsSampleWidthsAndKeepsTwoChannels) {
    // Unsigned 8-bit samples are centred and scaled: 0xff gives (255 - 128) * 256 = 32512. Wider
    // samples lose their low bytes, so 0x12 0x34 0x56 becomes 0x5634. In the last case 5 bytes
    // hold one 4-byte frame, and the spare byte 7 is dropped.
    struct Case {
        const char* name;
        uint16_t channels, bits;
        std::vector<uint8_t> samples;
        int wantChannels;
        std::vector<int16_t> want;
    } cases[] = {
        {"8-bit is unsigned", 1, 8, {0x00, 0x80, 0xff}, 1, {-32768, 0, 32512}},
        {"16-bit stereo", 2, 16, {0x01, 0x00, 0xff, 0xff}, 2, {1, -1}},
        {"24-bit keeps the top bytes", 1, 24, {0x12, 0x34, 0x56}, 1, {0x5634}},
        {"32-bit keeps the top bytes", 1, 32, {0, 0, 0x00, 0x80}, 1, {-32768}},
        {"four channels: the front two", 4, 16, {1, 0, 2, 0, 3, 0, 4, 0}, 2, {1, 2}},
        {"a half frame at the end is dropped", 2, 16, {5, 0, 6, 0, 7}, 2, {5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pcm;
        int channels = 0, rate = 0;
        ASSERT_TRUE(eng::decodeWav(makeWav(1, c.channels, c.bits, c.samples), pcm, channels, rate)) << c.name;
        EXPECT_EQ(channels, c.wantChannels) << c.name;
        EXPECT_EQ(rate, 8000) << c.name;
        EXPECT_EQ(asSamples(pcm), c.want) << c.name;
    }
}

TEST(WavDecoderPcmTest, RefusesWhatItCannotRead) {
    const std::vector<uint8_t> good = makeWav(1, 1, 16, {1, 0, 2, 0});
    std::vector<uint8_t> hugeFmt = good;
    hugeFmt[16] = 0xff; // the fmt chunk claims more than the file holds
    hugeFmt[17] = 0xff;
    hugeFmt[18] = 0xff;
    // Stored low byte first, the size now reads 0x7fffffff in a 48-byte file.
    hugeFmt[19] = 0x7f;
    struct Case {
        const char* name;
        // The cuts are made by offset in the good file: 36 bytes end right before the data chunk,
        // and 30 bytes leave 10 of the 16 format bytes. The mismatched frame size is 3 where 2
        // channels of 16 bits need 4.
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(good.begin() + 4, good.end())},
        {"compressed", makeWav(2, 1, 4, {1, 2})},
        {"odd sample width", makeWav(1, 1, 12, {1, 2})},
        {"no channels", makeWav(1, 0, 16, {1, 2})},
        {"frame size does not match", makeWav(1, 2, 16, {1, 2, 3, 4}, 3)},
        {"no samples", makeWav(1, 1, 16, {})},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"truncated fmt chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"chunk longer than the file", hugeFmt},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pcm;
        int channels = 0, rate = 0;
        EXPECT_FALSE(eng::decodeWav(c.file, pcm, channels, rate)) << c.name;
    }
}

} // namespace
