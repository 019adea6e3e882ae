/*
 * Pure functions of t, with no clamping, that run from 0 to 1 as t does, given a positive rate.
 */
#include "engine/action/Easing.h"

#include <cmath>

namespace eng::easing {

static constexpr float kPi = 3.14159265358979f;

float linear(float t) {
    return t;
}
float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
float easeOut(float t, float rate) {
    // Inverse of easeIn at the same rate, so rate must not be zero.
    return std::pow(t, 1.f / rate);
}
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    // Mirrors the first half: t = 0.75 at rate 2 gives 0.875.
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}
float sineIn(float t) {
    return 1.f - std::cos(t * kPi / 2);
}
float sineOut(float t) {
    return std::sin(t * kPi / 2);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.f);
}
float quadInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}
float backOut(float t) {
    const float overshoot = 1.70158f;
    t -= 1;
    // Rises past 1 before settling there: t = 0.5 gives about 1.088.
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

} // namespace eng::easing
