#pragma once
// The running game's name, which the engine gives the game's default folders (the writable one,
// the installed assets, the environment's <NAME>_ASSETS) and its log lines. The game sets it first
// thing, before the command line is read; "app" until then. Kept across resets: it is the program's.
#include <string>

namespace eng {

void setApplicationName(const std::string& name); // an empty name is ignored
const std::string& getApplicationName();

} // namespace eng
