#pragma once
// Runs an Application on the desktop: window and GL context, renderer, input, background and
// foreground, the frame loop, and the automation of scripted runs (fixed 1/60 s steps, timed
// input, screenshots). main() parses the command line and hands both to runApplication.
#include "engine/app/Application.h"
#include "engine/app/sdl/RunOptions.h"

namespace eng {

// Returns the process exit code: 0 after a normal end; 2 for unusable options or a malformed
// script (nothing is started then); 1 when the platform or the game cannot start, or a requested
// screenshot was not written.
int runApplication(Application& app, const RunOptions& options);

} // namespace eng
