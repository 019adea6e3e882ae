#pragma once
// The desktop back end on SDL2: a window with an OpenGL ES 2 context (SDL's offscreen driver for
// headless runs), vsync and swap, SDL's events translated for the app core, and the desktop loop
// that calls AppCore::frame() and sleeps to the frame interval.
#include "engine/core/Application.h"
#include "engine/app/RunOptions.h"

namespace eng {

// Runs the game until it ends; returns the exit code (see AppCore::finish).
int runWithSdl(Application& app, const RunOptions& options);

} // namespace eng
