#pragma once
// Bounces: a scale or a move through a few overshooting steps to where it rests. With motion
// reduced (engine/base/ReducedMotion.h) the same call gives one plain, even move to the last step
// in the same total time, so that anything timed after it happens at the same moment.
#include "engine/action/Action.h"

#include <initializer_list>
#include <utility>

namespace eng {

// (seconds, scale) steps.
ActionInterval* bounceScale(std::initializer_list<std::pair<float, float>> steps);
// (seconds, position) steps.
ActionInterval* bounceMove(std::initializer_list<std::pair<float, Vec2>> steps);

} // namespace eng
