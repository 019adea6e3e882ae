#pragma once
// The test page's runs besides a player's: a replay the page hands over (`?replay`), played by the
// same player as the desktop's --replay in a data folder kept in memory, or the automatic player
// (`?bot=N`, `?botturns=N`) keeping every round's replay, also in memory. Only the test build of the
// page (tools/web.sh --test-hooks) has them; web/test-hooks.js gives the page their hooks.
#include "engine/app/InputSource.h"
#include "engine/app/RunOptions.h"
#include "engine/app/web/WebBackend.h"

#include <functional>

namespace webtest {

struct Run {
    eng::InputSource* input = nullptr; // the run's input source, if any
    // Called as the game launches, before its start-up reads the settings.
    std::function<void()> launching;
};

// Reads the page's address and sets the options and the setup of the run it asks for.
Run configure(eng::RunOptions& options, eng::WebRunSetup& setup);

} // namespace webtest
