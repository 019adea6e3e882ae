#pragma once
// The active theme's colour for a key as the 8-bit RGB that labels, sprites and draw nodes take;
// white for a missing key.
#include "engine/base/Math.h"

#include <string>

eng::Color3B ThemeColor(const std::string& key);
