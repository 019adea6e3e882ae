/*
 * Accepts sound requests and does nothing; the casts prevent unused-parameter warnings.
 */
#include "ui/MenuSound.h"

void MenuSound::play(const std::string& name, int semitones, float gain) {
    (void)name;
    (void)semitones;
    (void)gain;
}
