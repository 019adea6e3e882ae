#pragma once
// The null back end: no window, no GL, no sound device. It runs the game's logic frame by frame
// at the fixed step, as fast as it can, with input from the script only: for quick logic-only runs
// of the executable and for fuzzing whole runs. It draws nothing, so screenshots are refused.
#include "engine/core/Application.h"
#include "engine/app/RunOptions.h"

namespace eng {

// Runs the game until it ends; returns the exit code (see AppCore::finish). Asking for a
// screenshot is an unusable option here (2).
int runWithNullBackend(Application& app, const RunOptions& options);

} // namespace eng
