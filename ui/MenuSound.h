#pragma once
// The one place where the toolkit asks for its menu sounds (taps, toggles, closes).
#include <string>

struct MenuSound {
    // Plays a registered menu sound at pitch 2^(semitones/12); unknown names play nothing.
    static void play(const std::string& name, int semitones, float gain);
};
