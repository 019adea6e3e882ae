#pragma once
// Stateless easing curves: each maps a position t in [0, 1] to an eased position.
namespace eng::easing {

float linear(float t);
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadInOut(float t);
float backOut(float t);

} // namespace eng::easing
