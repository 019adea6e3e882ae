// Sound effects on OpenAL Soft's null backend: what a played source is set to, silencing, voice
// reuse under load, and files that cannot be played.
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Appends the low byte first, as WAV stores its numbers little-endian: 0x1234 goes out as 0x34,
// 0x12. put32 relies on this and sends its low half first.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

// A PCM WAV of `seconds` of a square wave.
std::vector<uint8_t> makeWav(int channels, int bits, int rate, float seconds) {
    // The cast drops a partial frame. Half a second at 22050 Hz gives 11025 frames, which in
    // 16-bit mono take 22050 bytes.
    uint32_t frames = uint32_t(rate * seconds);
    uint32_t bytesPerFrame = uint32_t(channels * bits / 8);
    uint32_t dataSize = frames * bytesPerFrame;
    std::vector<uint8_t> out;
    for (char c : std::string("RIFF"))
        out.push_back(uint8_t(c));
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk with
    // its header and 8 of the data header make 36, then the samples.
    put32(out, 36 + dataSize);
    for (char c : std::string("WAVEfmt "))
        out.push_back(uint8_t(c));
    // The fmt body is 16 bytes long for plain PCM, whose format code is the 1 written next. The
    // fields after it must keep this order and width.
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * bytesPerFrame);
    put16(out, uint16_t(bytesPerFrame));
    put16(out, uint16_t(bits));
    for (char c : std::string("data"))
        out.push_back(uint8_t(c));
    put32(out, dataSize);
    for (uint32_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) {
            // The level flips every 50 frames, so a full wave takes 100: about 220 Hz at a rate of
            // 22050. Each channel gets the same value.
            bool high = (i / 50) % 2 == 0;
            // 8-bit WAV samples are unsigned around 128, so 200 and 56 lie 72 above and below
            // silence. 16-bit samples are signed, and the cast keeps the bit pattern of -8000.
            if (bits == 8)
                out.push_back(high ? 200 : 56);
            else
                put16(out, uint16_t(high ? 8000 : -8000));
        }
    return out;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        dir = fs::temp_directory_path() / ("lumora_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Set before the engine is created, so that lines logged during its creation are collected
        // too. The sink holds this fixture's address and must be cleared before the fixture goes.
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { logLines.push_back(line); });
        audio = eng::AudioEngine::getInstance();
        // A fatal failure here skips the test body, but TearDown still runs and cleans up.
        ASSERT_TRUE(audio->hasDevice()) << "needs OpenAL Soft with ALSOFT_DRIVERS=null";
    }
    // The engine goes first, while the sink and the files it may have used are still there.
    void TearDown() override {
        eng::AudioEngine::destroyInstance();
        eng::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test hands its path to the engine.
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        return path;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int logCount(const std::string& needle) const {
        int n = 0;
        for (const auto& l : logLines)
            n += l.find(needle) != std::string::npos;
        return n;
    }

    fs::path dir;
    std::vector<std::string> logLines;
    // Not owned: the pointer dangles after destroyInstance, so a test that destroys the engine
    // must fetch it again before using it.
    eng::AudioEngine* audio = nullptr;
};

TEST_F(AudioEngineTest, PlayedSourceHasRequestedPitchGainAndPan) {
    // Two seconds keep each sound playing while its source is queried.
    std::string mono = write("mono.wav", makeWav(1, 16, 22050, 2.f));
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    } cases[] = {
        {1.f, 0.f, 1.f, 1.f, 0.f, 1.f},
        {1.5f, -0.5f, 0.3f, 1.5f, -0.5f, 0.3f},
        {0.75f, 1.f, 0.f, 0.75f, 1.f, 0.f},
        // Out-of-range requests are brought into range rather than failing or corrupting the mixer.
        {0.f, 3.f, -1.f, 1.f, 1.f, 0.f},
        {-2.f, -7.f, 2.f, 1.f, -1.f, 2.f},
    };
    // A pitch of zero or below becomes 1, pan is clamped to -1..1, and a negative gain becomes 0,
    // while a gain of 2 passes unchanged.
    for (const Case& c : cases) {
        int id = audio->playEffect(mono, false, c.pitch, c.pan, c.gain);
        ASSERT_GE(id, 0);
        eng::AudioEngine::SourceInfo info = audio->getSourceInfo(id);
        EXPECT_TRUE(info.valid);
        EXPECT_TRUE(info.playing);
        EXPECT_FLOAT_EQ(info.pitch, c.wantPitch) << "pitch " << c.pitch;
        EXPECT_FLOAT_EQ(info.pan, c.wantPan) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(info.gain, c.wantGain) << "gain " << c.gain;
    }
}

// The run holds the device back until its first frame is shown: what the game asked for meanwhile
// (its menu sounds, the volume, the opening chime) is done once it opens.
TEST_F(AudioEngineTest, DeferredDeviceOpensWhenToldAndDoesWhatWasAskedMeanwhile) {
    std::string tap = write("tap.wav", makeWav(1, 16, 22050, 0.5f));
    std::string hum = write("hum.wav", makeWav(1, 16, 22050, 2.f));
    // SetUp has already made an engine with an open device, so that one must go before deferral
    // can be seen on a new one.
    eng::AudioEngine::destroyInstance();
    eng::AudioEngine::deferDevice(true);
    audio = eng::AudioEngine::getInstance();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "opened while deferred";
    audio->setEffectsVolume(0.5f);
    audio->preloadEffect(tap);
    // Looped, so it cannot have run out by the time it is checked. An id is handed out even though
    // no source exists yet.
    const int played = audio->playEffect(hum, true, 1.5f, 0.f, 0.25f);
    const int stopped = audio->playEffect(hum);
    ASSERT_GE(played, 0);
    EXPECT_NE(played, stopped);
    audio->stopEffect(stopped);
    EXPECT_FALSE(audio->getSourceInfo(played).valid);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    eng::AudioEngine::openDeviceIfCreated();
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    // The id given out before the device opened now leads to the real source.
    const eng::AudioEngine::SourceInfo info = audio->getSourceInfo(played);
    EXPECT_TRUE(info.playing);
    EXPECT_FLOAT_EQ(info.pitch, 1.5f);
    EXPECT_FLOAT_EQ(info.gain, 0.25f);
    EXPECT_FALSE(audio->getSourceInfo(stopped).playing);
    // Loaded when the device opened: it plays with its file gone.
    fs::remove(tap);
    EXPECT_GE(audio->playEffect(tap), 0);

    // No longer deferred: nothing is made by the call, and an engine made later opens at once.
    eng::AudioEngine::destroyInstance();
    eng::AudioEngine::openDeviceIfCreated();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The `audio` member is not updated here and must not be used from now on; TearDown destroys
    // the new engine through the static call.
    eng::AudioEngine::getInstance();
    EXPECT_NE(alcGetCurrentContext(), nullptr);
}

TEST_F(AudioEngineTest, ConvertsEightBitStereo) {
    std::string stereo = write("stereo8.wav", makeWav(2, 8, 11025, 1.f));
    int id = audio->playEffect(stereo);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(audio->getSourceInfo(id).playing);
}

TEST_F(AudioEngineTest, EffectsVolumeZeroSilencesAtOnce) {
    std::string mono = write("mono.wav", makeWav(1, 16, 22050, 2.f));
    int before = audio->playEffect(mono);
    ASSERT_GE(before, 0);

    audio->setEffectsVolume(0.f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.f);
    // Starts at -1 so that a read that failed could not pass for silence.
    ALfloat listenerGain = -1;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 0.f) << "what already plays must go quiet too";
    // At volume zero a new sound is refused outright, not started silently.
    EXPECT_EQ(audio->playEffect(mono), -1);

    audio->setEffectsVolume(0.35f);
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_FLOAT_EQ(listenerGain, 0.35f);
    EXPECT_GE(audio->playEffect(mono), 0);
}

TEST_F(AudioEngineTest, HundredsOfPlaysReuseVoices) {
    // Five-second sounds are meant to outlast the loop, so voices have to be taken from sounds
    // still playing.
    std::string mono = write("mono.wav", makeWav(1, 16, 22050, 5.f));
    int first = -1, last = -1;
    for (int i = 0; i < 500; ++i) {
        int id = audio->playEffect(mono, false, 1.f, 0.f, 0.5f);
        ASSERT_GE(id, 0) << "play " << i;
        if (i == 0) first = id;
        last = id;
    }
    // An id names one play, not a voice: after a takeover the old id turns invalid instead of
    // describing the newer sound.
    EXPECT_NE(first, last);
    EXPECT_TRUE(audio->getSourceInfo(last).playing);
    // The first sound's voice was taken over by a newer one.
    EXPECT_FALSE(audio->getSourceInfo(first).valid);
}

TEST_F(AudioEngineTest, StopAndUnload) {
    std::string mono = write("mono.wav", makeWav(1, 16, 22050, 2.f));
    int id = audio->playEffect(mono);
    ASSERT_GE(id, 0);
    audio->stopEffect(id);
    EXPECT_FALSE(audio->getSourceInfo(id).playing);

    // Looped, so only the unload can have ended it.
    int again = audio->playEffect(mono, true);
    ASSERT_GE(again, 0);
    audio->unloadEffect(mono);
    EXPECT_FALSE(audio->getSourceInfo(again).playing);
    EXPECT_GE(audio->playEffect(mono), 0) << "an unloaded effect loads again on demand";
    // Music calls are harmless when nothing plays.
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, UnplayableFilesPlayNothingAndLogOnce) {
    std::string missing = (dir / "missing.wav").string();
    std::string garbage = write("garbage.wav", std::vector<uint8_t>(300, 0x5a));
    std::vector<uint8_t> truncated = makeWav(1, 16, 22050, 1.f);
    // Thirty bytes end inside the fmt body: 12 of RIFF header, 8 of chunk header and 10 of the 16
    // that follow.
    truncated.resize(30);
    std::string cut = write("cut.wav", truncated);
    std::vector<uint8_t> half = makeWav(1, 16, 22050, 1.f);
    // The header stays whole and still announces 44100 data bytes, but only 22028 of them are left
    // in the 22072-byte file.
    half.resize(half.size() / 2);
    std::string halfCut = write("half.wav", half);
    // Three attempts per file may leave only one log line with its path, so a failed load has to
    // be remembered.
    for (const std::string& path : {missing, garbage, cut, halfCut}) {
        audio->preloadEffect(path);
        EXPECT_EQ(audio->playEffect(path), -1) << path;
        EXPECT_EQ(audio->playEffect(path), -1) << path;
        EXPECT_EQ(logCount(path), 1) << path;
    }
    EXPECT_FALSE(audio->getSourceInfo(-1).valid);
    EXPECT_FALSE(audio->getSourceInfo(12345).valid);
}

// Run by its own test entry with an audio driver that does not exist; skipped where a device is.
TEST(AudioWithoutDeviceTest, EverythingIsASilentNoOp) {
    // A plain TEST, since the fixture's SetUp insists on a device.
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    if (audio->hasDevice()) {
        // GTEST_SKIP returns from the test, so the engine has to be destroyed before it.
        eng::AudioEngine::destroyInstance();
        GTEST_SKIP() << "an audio device is present";
    }
    fs::path dir = fs::temp_directory_path() / ("lumora_nodevice_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "mono.wav").string();
    // The file is a well-formed WAV, so the -1 below comes from the missing device.
    std::vector<uint8_t> wav = makeWav(1, 16, 22050, 0.5f);
    std::ofstream(path, std::ios::binary).write((const char*)wav.data(), (std::streamsize)wav.size());

    audio->preloadEffect(path);
    EXPECT_EQ(audio->playEffect(path), -1);
    EXPECT_FALSE(audio->getSourceInfo(0).valid);
    audio->setEffectsVolume(0.5f);
    // The volume is kept and reported even with no device to apply it to.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    // These calls have no result to check; the test passes if they return without crashing.
    audio->stopEffect(0);
    audio->stopAllEffects();
    audio->unloadEffect(path);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    eng::AudioEngine::destroyInstance();
    fs::remove_all(dir);
}

} // namespace
