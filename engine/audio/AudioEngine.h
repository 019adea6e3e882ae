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
    bool hasDevice() const;

private:
    AudioEngine();
    ~AudioEngine();
    friend class Singletons;
    struct Impl;
    Impl* _impl;
    float _effectsVolume = 1.f;
};

} // namespace eng
