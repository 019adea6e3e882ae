#pragma once
// The slowly glowing dust behind the menu screens: particles that appear anywhere on the screen,
// stay where they appear, grow and fade out. Each screen gives its own base colour.
#include "engine/base/Math.h"

namespace eng {
class ParticleSystem;
} // namespace eng

namespace MenuDust {

// An endless dust field over a screen of the given size, in `base` colour.
eng::ParticleSystem* create(const eng::Color3B& base, const eng::Size& visible);

} // namespace MenuDust
