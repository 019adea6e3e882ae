#pragma once
// The pitch of a sound shifted by whole semitones: 2^(semitones / 12) × base (the division in
// floating point), as the audio engine's pitch factor.
#include <cmath>

namespace eng {

inline float pitchForSemitones(int semitones, float base = 1.f) {
    return std::pow(2.f, static_cast<float>(semitones) / 12.f) * base;
}

} // namespace eng
