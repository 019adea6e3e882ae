#pragma once
// The browser back end (emscripten, html5.h): the game in a <canvas id="canvas"> that the page
// sizes (portrait, filling the screen), drawn through WebGL 1 at the device-pixel ratio; touches
// (several fingers) and the mouse as our touches; Escape as the back key; the page hidden or shown
// as background and foreground; the frame loop on the browser's animation frame. The writable
// folder is kept in IndexedDB: it is loaded before the game starts and copied back after every
// whole-file write (the settings store's flushes among them). Web Audio, which browsers start
// suspended, is resumed on the first touch, click or key.
#include "engine/core/Application.h"
#include "engine/app/RunOptions.h"

#include <functional>
#include <string>

namespace eng {

// What a page may add to a run besides its options.
struct WebRunSetup {
    // False: the writable folder lives in memory only, for a run that must leave the player's
    // saved files alone (a replay watched in a scratch folder, say).
    bool persistent = true;
    // Asked once an animation frame before the start, until it returns true: the page may still be
    // handing the run what it needs. None: the run starts as soon as the saved files are loaded.
    std::function<bool()> readyToStart;
};

// Starts the run and returns at once; the browser then calls the frame loop. `app` must outlive
// the page. Returns 0, or the exit code when the run cannot start at all. The page's address may
// add `?seed=N` (the random sequence's seed) and
// `fixedstep` (frames of exactly 1/60 s). The game cannot end the page: its own end request
// goes to the background and straight back, and the game goes on. An unpaced run (`unpaced`)
// does as many frames as fit in a share of each animation frame, as a headless desktop run goes as
// fast as it can.
int runWithWebBackend(Application& app, const RunOptions& options, WebRunSetup setup = {});

// What input reached the core so far, as JSON: counts of downs, moves, ups, cancels, back keys and
// end requests, the last point, the fingers down, whether in the background, the frame in points.
// For a test build's page hooks.
std::string describeWebInput();

} // namespace eng
