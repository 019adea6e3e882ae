#pragma once
// Sound effects on OpenAL Soft: play a WAV once with pitch, pan and gain; an effects volume;
// preload; background-music calls that are safe no-ops when nothing plays. Without an audio
// device everything is silent and nothing fails.
#include <string>

namespace eng {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();
    // While deferred (until openDeviceIfCreated() or deferDevice(false)), an audio engine made
    // does not open the output device: the run asks so at its start, so that starting the device
    // and its mixer does not hold up the first frame. Sounds played and preloaded meanwhile wait
    // (a played one gets its id at once) and start, in order, when the device opens.
    static void deferDevice(bool defer);
    // Ends the waiting: the engine, if one was made, opens its device now; one made later opens it
    // at once. The run calls it once its first frame is on screen.
    static void openDeviceIfCreated();

    // Returns a sound id (>= 0), or -1 when nothing plays (missing file, silenced, no device).
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                   float gain = 1.f);
    void stopEffect(int soundId);
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    // 0 silences at once (also what is playing); 1 is full volume.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }

    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return false; }

    // For tests: the parameters of a sound that was started.
    struct SourceInfo {
        bool valid = false;
        float pitch = 1, gain = 0, pan = 0;
        bool playing = false;
    };
    SourceInfo getSourceInfo(int soundId) const;
    // Opens the device if it is still waiting.
    bool hasDevice();

private:
    AudioEngine();
    ~AudioEngine();
    void openDevice();
    int takeSoundId();
    // Plays on a voice; the sound gets `soundId`, or a new id when it is negative.
    int start(const std::string& path, bool loop, float pitch, float pan, float gain, int soundId);
    friend class Singletons;
    struct Impl;
    Impl* _impl;
    float _effectsVolume = 1.f;
};

} // namespace eng
