/*
 * Plays WAV effects through OpenAL. A path is decoded once into a cached buffer, which a voice
 * from a bounded pool of sources then plays under a numeric sound id that callers use to stop or
 * inspect it. Opening the output device can be deferred; until then plays and preloads queue up,
 * and openDevice runs them in order. If the device or its context cannot be had, the engine stays
 * silent and plays return -1. The AL calls need the current context, so the methods check for it
 * before touching voices or buffers.
 */
#include "engine/audio/AudioEngine.h"
#include "engine/base/Singletons.h"

#include "engine/store/FileUtils.h"
#include "engine/audio/WavReader.h"
#include "engine/base/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// Enough voices for bursts of overlapping effects; OpenAL Soft offers 256 in total, and other
// users of the device (none today) keep some headroom.
constexpr size_t kMaxSources = 32;

} // namespace

struct AudioEngine::Impl {
    bool opened = false; // the device was asked for (whether it came or not)
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    // What was asked for while the device waited, done in order when it opens.
    struct Waiting {
        std::string path;
        bool play = false; // else a preload
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        // A queued play carries the id its caller already holds; a preload keeps -1.
        int soundId = -1;
    };
    std::vector<Waiting> waiting;

    struct Voice {
        ALuint source = 0;
        // Survives the end of the sound, so a finished one can still be looked up until its voice
        // is reused or released.
        int soundId = -1;
        uint64_t startedAt = 0; // play order, for choosing which voice to reuse
        // Stays attached after the sound ends, which is how unloadEffect finds the voices it must
        // release first.
        ALuint buffer = 0;
    };
    // Grows on demand, and growing may move the elements, so a Voice pointer must not be kept
    // across acquireVoice.
    std::vector<Voice> voices;
    // Decoded buffers by path; 0 marks a file that failed (logged once, never retried).
    std::unordered_map<std::string, ALuint> buffers;
    int nextSoundId = 0;
    uint64_t playCounter = 0;

    bool ready() const { return context != nullptr; }

    ALuint bufferFor(const std::string& path) {
        auto it = buffers.find(path);
        if (it != buffers.end()) return it->second;
        ALuint buffer = 0;
        WavSound sound;
        std::string why;
        std::vector<uint8_t> file = FileUtils::getInstance()->getDataFromFile(path);
        if (file.empty()) {
            ENG_WARN("audio: cannot read \"%s\"; it stays silent", path.c_str());
        } else if (!WavReader::read(file.data(), file.size(), sound, why)) {
            ENG_WARN("audio: cannot use \"%s\" (%s); it stays silent", path.c_str(), why.c_str());
        } else {
            // Reading the error also clears it, so the check after the next call cannot trip over
            // an older failure.
            alGetError();
            alGenBuffers(1, &buffer);
            if (alGetError() == AL_NO_ERROR) {
                ALenum format = sound.channels == 2
                                    ? (sound.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16)
                                    : (sound.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16);
                alBufferData(buffer, format, sound.samples.data(), (ALsizei)sound.samples.size(),
                             sound.sampleRate);
                if (alGetError() != AL_NO_ERROR) {
                    alDeleteBuffers(1, &buffer);
                    buffer = 0;
                    ENG_WARN("audio: the device refused the samples of \"%s\"", path.c_str());
                }
            } else {
                buffer = 0;
                ENG_WARN("audio: no buffer for \"%s\"", path.c_str());
            }
        }
        // Failures are stored too, as 0, so a broken file costs one read and one warning however
        // often it is played.
        buffers[path] = buffer;
        return buffer;
    }

    // A paused source counts as busy, so its voice is not handed out. If the query fails, the
    // preset state makes the voice look free.
    static bool isPlaying(const Voice& v) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    // A free voice if one exists (the one that finished longest ago), a new one while the pool is
    // below its size, else the voice that started first is cut off.
    Voice* acquireVoice() {
        Voice* oldestFree = nullptr;
        Voice* oldest = nullptr;
        for (Voice& v : voices) {
            // Age is judged by start, not by end: of two finished voices started as plays 5 and 9,
            // the one from play 5 is taken even if it ended last.
            if (!isPlaying(v) && (!oldestFree || v.startedAt < oldestFree->startedAt)) oldestFree = &v;
            if (!oldest || v.startedAt < oldest->startedAt) oldest = &v;
        }
        if (oldestFree) return oldestFree;
        if (voices.size() < kMaxSources) {
            ALuint source = 0;
            alGetError();
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                voices.push_back(Voice{source});
                return &voices.back();
            }
        }
        // Also reached when the pool is below its size but no source could be generated. With no
        // voices at all the result is null and the sound is dropped.
        if (oldest) alSourceStop(oldest->source);
        return oldest;
    }

    Voice* findVoice(int soundId) {
        // Released voices carry -1, so without this check a lookup of the "no sound" id would
        // match one of them.
        if (soundId < 0) return nullptr;
        for (Voice& v : voices)
            if (v.soundId == soundId) return &v;
        return nullptr;
    }
    const Voice* findVoice(int soundId) const { return const_cast<Impl*>(this)->findVoice(soundId); }

    void release(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.buffer = 0;
        v.soundId = -1;
    }
};

static AudioEngine* s_audioEngine = nullptr;
static bool s_deviceDeferred = false;

AudioEngine* AudioEngine::getInstance() {
    return Singletons::get(s_audioEngine);
}

void AudioEngine::destroyInstance() {
    Singletons::destroy(s_audioEngine);
}

// Read only by the constructor, so it has to be set before the engine is created; it does not
// affect an existing one.
void AudioEngine::deferDevice(bool defer) {
    s_deviceDeferred = defer;
}

void AudioEngine::openDeviceIfCreated() {
    s_deviceDeferred = false;
    // Tests the pointer instead of calling getInstance, so no engine is created here. One created
    // later opens its device in its constructor, as the flag is now cleared.
    if (s_audioEngine) s_audioEngine->openDevice();
}

AudioEngine::AudioEngine() : _impl(new Impl) {
    if (!s_deviceDeferred) openDevice();
}

void AudioEngine::openDevice() {
    if (_impl->opened) return;
    // Set before the attempt, so a failed open is not tried again and later requests no longer
    // queue.
    _impl->opened = true;
    // The queue is taken out first, so a failed open drops it on return.
    std::vector<Impl::Waiting> waiting = std::move(_impl->waiting);
    _impl->waiting.clear();
    _impl->device = alcOpenDevice(nullptr);
    if (!_impl->device) {
        ENG_WARN("audio: no output device; sounds are off");
        return;
    }
    _impl->context = alcCreateContext(_impl->device, nullptr);
    if (!_impl->context || !alcMakeContextCurrent(_impl->context)) {
        ENG_WARN("audio: cannot create a context on the output device; sounds are off");
        if (_impl->context) alcDestroyContext(_impl->context);
        _impl->context = nullptr;
        alcCloseDevice(_impl->device);
        _impl->device = nullptr;
        return;
    }
    // The volume may have been set while there was no context to receive it. It also decides below
    // whether queued plays start: at 0 they are dropped, while preloads still load.
    alListenerf(AL_GAIN, _effectsVolume);
    for (const Impl::Waiting& w : waiting) {
        if (!w.play)
            _impl->bufferFor(w.path);
        else if (_effectsVolume > 0.f)
            start(w.path, w.loop, w.pitch, w.pan, w.gain, w.soundId);
    }
}

// Order matters: sources let go of their buffers before those are deleted, and the context must
// not be current when it is destroyed, which comes before closing the device.
AudioEngine::~AudioEngine() {
    if (_impl->ready()) {
        for (Impl::Voice& v : _impl->voices) {
            _impl->release(v);
            alDeleteSources(1, &v.source);
        }
        for (auto& [path, buffer] : _impl->buffers)
            if (buffer) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_impl->context);
        alcCloseDevice(_impl->device);
    }
    delete _impl;
}

// Not a plain query: it opens a deferred device and so starts whatever is queued.
bool AudioEngine::hasDevice() {
    openDevice();
    return _impl->ready();
}

int AudioEngine::takeSoundId() {
    const int id = _impl->nextSoundId;
    // Wraps from INT32_MAX to 0, keeping ids non-negative so that -1 can mean "no sound".
    _impl->nextSoundId = _impl->nextSoundId == INT32_MAX ? 0 : _impl->nextSoundId + 1;
    return id;
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!_impl->opened && _effectsVolume > 0.f) {
        // The id is promised before the file is read. If the play fails later, the id simply
        // matches no voice.
        const int id = takeSoundId();
        _impl->waiting.push_back({path, true, loop, pitch, pan, gain, id});
        return id;
    }
    if (!_impl->ready() || _effectsVolume <= 0.f) return -1;
    return start(path, loop, pitch, pan, gain, -1);
}

int AudioEngine::start(const std::string& path, bool loop, float pitch, float pan, float gain, int soundId) {
    ALuint buffer = _impl->bufferFor(path);
    if (!buffer) return -1;
    Impl::Voice* voice = _impl->acquireVoice();
    if (!voice) return -1;

    // OpenAL rejects a pitch <= 0 and NaNs would poison the mixer: keep every value in its range.
    if (!std::isfinite(pitch) || pitch <= 0.f) pitch = 1.f;
    // Examples: 0 has already become 1, 0.01 is raised to 0.05 and 20 is lowered to 8.
    pitch = std::clamp(pitch, 0.05f, 8.f);
    if (!std::isfinite(gain)) gain = 1.f;
    gain = std::max(gain, 0.f);
    if (!std::isfinite(pan)) pan = 0.f;
    pan = std::clamp(pan, -1.f, 1.f);

    ALuint s = voice->source;
    // The buffer of a source can be changed only while it is not playing or paused.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, (ALint)buffer);
    alSourcef(s, AL_PITCH, pitch);
    alSourcef(s, AL_GAIN, gain);
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Pan a mono sound by putting it on a unit circle around the listener, in front of it:
    // equal loudness everywhere, left/right balance from x.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    // The clamp above keeps the root real. A pan of 0.6 gives x 0.6 and z -0.8, a distance of 1.
    // OpenAL does not position stereo buffers, so pan has no effect on them.
    alSource3f(s, AL_POSITION, pan, 0.f, -std::sqrt(1.f - pan * pan));
    alSourcePlay(s);

    voice->buffer = buffer;
    voice->startedAt = ++_impl->playCounter;
    // Overwriting the id makes the voice's previous sound unknown from here on.
    voice->soundId = soundId >= 0 ? soundId : takeSoundId();
    return voice->soundId;
}

void AudioEngine::stopEffect(int soundId) {
    // A play that is still queued must go as well, or it would sound once the device opens.
    // Testing w.play protects queued preloads, which all hold -1, from a call with -1.
    std::erase_if(_impl->waiting,
                  [soundId](const Impl::Waiting& w) { return w.play && w.soundId == soundId; });
    if (!_impl->ready()) return;
    if (Impl::Voice* v = _impl->findVoice(soundId)) alSourceStop(v->source);
}

void AudioEngine::stopAllEffects() {
    std::erase_if(_impl->waiting, [](const Impl::Waiting& w) { return w.play; });
    if (!_impl->ready()) return;
    for (Impl::Voice& v : _impl->voices)
        alSourceStop(v.source);
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (!_impl->opened) {
        _impl->waiting.push_back({path});
        return;
    }
    if (_impl->ready()) _impl->bufferFor(path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    // Drops only queued preloads; a queued play of the same path stays and loads the file itself.
    std::erase_if(_impl->waiting, [&path](const Impl::Waiting& w) { return !w.play && w.path == path; });
    if (!_impl->ready()) return;
    auto it = _impl->buffers.find(path);
    if (it == _impl->buffers.end()) return;
    ALuint buffer = it->second;
    if (buffer) {
        // A buffer still attached to a source cannot be deleted.
        for (Impl::Voice& v : _impl->voices)
            if (v.buffer == buffer) _impl->release(v);
        alDeleteBuffers(1, &buffer);
    }
    // This forgets a recorded failure too, so the next play or preload reads the file again.
    _impl->buffers.erase(it);
}

void AudioEngine::setEffectsVolume(float volume) {
    if (!std::isfinite(volume)) volume = 0.f;
    _effectsVolume = std::clamp(volume, 0.f, 1.f);
    // The listener gain scales sounds already playing. At 0 a loop runs on silently and is heard
    // again when the volume rises, whereas new plays are refused.
    if (_impl->ready()) alListenerf(AL_GAIN, _effectsVolume);
}

// The game plays no music; these exist so that its background/foreground handling can call them.
void AudioEngine::pauseBackgroundMusic() {}
void AudioEngine::resumeBackgroundMusic() {}
void AudioEngine::stopBackgroundMusic() {}

AudioEngine::SourceInfo AudioEngine::getSourceInfo(int soundId) const {
    SourceInfo info;
    const Impl::Voice* v = _impl->ready() ? _impl->findVoice(soundId) : nullptr;
    if (!v) return info;
    info.valid = true;
    alGetSourcef(v->source, AL_PITCH, &info.pitch);
    alGetSourcef(v->source, AL_GAIN, &info.gain);
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(v->source, AL_POSITION, &x, &y, &z);
    // start stores the clamped pan as x, so it reads back directly.
    info.pan = x;
    info.playing = Impl::isPlaying(*v);
    return info;
}

} // namespace eng
