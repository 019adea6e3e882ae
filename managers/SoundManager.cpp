/*
 * Turns sound requests into calls on the audio engine. Menu names are first looked up to a file
 * path, and requests by name or by path all end in the four-argument playSound; an unregistered
 * name stops at the lookup.
 */
#include "managers/SoundManager.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/audio/Pitch.h"
#include "engine/base/Singletons.h"

#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"

SoundManager* SoundManager::instance = nullptr;

SoundManager* SoundManager::getInstance() {
    return eng::Singletons::get(instance);
}

// Runs on the first getInstance, which can come after AppDelegate has set the effects volume to 0;
// without the check, 0.35 would replace that 0.
SoundManager::SoundManager() {
    // The player's switch wins over the default volume, so the first menu tap stays silent.
    if (!keys::kSoundDeactivated.get()) eng::AudioEngine::getInstance()->setEffectsVolume(0.35f);
}

void SoundManager::addMenuSound(const std::string& name, const std::string& path) {
    _menuSounds.emplace(name, path);
    eng::AudioEngine::getInstance()->preloadEffect(path);
}

int SoundManager::playMenuSound(const std::string& name) {
    auto it = _menuSounds.find(name);
    if (it == _menuSounds.end()) return -1;
    return playSound(it->second);
}

int SoundManager::playMenuSound(const std::string& name, int semitones, float gain) {
    auto it = _menuSounds.find(name);
    if (it == _menuSounds.end()) return -1;
    // The semitone step becomes a pitch factor here, while pan stays at 0.
    return playSound(it->second, eng::pitchForSemitones(semitones), 0.f, gain);
}

int SoundManager::playSound(const std::string& path) {
    return playSound(path, 1.f, 0.f, 1.f);
}

int SoundManager::playSound(const std::string& path, float pitch, float pan, float gain) {
    return eng::AudioEngine::getInstance()->playEffect(path, false, pitch, pan, gain);
}
