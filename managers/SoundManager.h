#pragma once
// Sound effects by file with pitch, pan and gain, and the named menu sounds of the controls.
// The game registers no menu sounds, so their requests are silent. The toolkit's controls reach
// the menu sounds through UISoundPlayer, which the start-up points here.
#include "engine/base/Singletons.h"
#include "ui/UISoundPlayer.h"

#include <map>
#include <string>

class SoundManager : public UISoundPlayer {
public:
    static SoundManager* getInstance();

    // Keeps an existing entry for the name, then preloads the file.
    void addMenuSound(const std::string& name, const std::string& path);
    // Each returns the audio engine's sound id, or -1 when nothing plays (e.g. an unknown name).
    int playMenuSound(const std::string& name);
    int playMenuSound(const std::string& name, int semitones, float gain) override;
    int playSound(const std::string& path);
    int playSound(const std::string& path, float pitch, float pan, float gain);

    bool hasMenuSound(const std::string& name) const { return _menuSounds.count(name) != 0; }

    static SoundManager* instance;

private:
    SoundManager();
    friend class eng::Singletons;
    std::map<std::string, std::string> _menuSounds;
};
