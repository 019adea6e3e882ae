#pragma once
// How the toolkit's controls ask for their menu sounds without knowing who plays them. The game
// names a source at start-up; with none named every request is silent.
#include <string>

class UISoundPlayer {
public:
    virtual ~UISoundPlayer() = default;

    // Plays the named menu sound shifted by `semitones` at `gain`; the sound id, or -1 when
    // nothing plays.
    virtual int playMenuSound(const std::string& name, int semitones, float gain) = 0;

    // Where the player comes from. The source is asked at every request rather than once, so a
    // player that is created lazily is still created by the first sound that needs it.
    using Source = UISoundPlayer* (*)();
    static void setSource(Source source);
    // The current player, or nullptr when no source is named (or it has none).
    static UISoundPlayer* get();
    // Asks the current player for the sound; does nothing without one.
    static void play(const std::string& name, int semitones, float gain);
};
