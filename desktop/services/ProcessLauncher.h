#pragma once
// Starting desktop helper programs (the opener, the user-folder lookup) without a shell: the
// program and each argument are separate strings, so no text can change what runs.
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// Starts argv[0] (looked up on PATH) with the given arguments and returns at once; true when the
// program was started. Tests replace it to see the argument vector without starting anything.
using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

// The real spawner: posix_spawnp with stdin from /dev/null, no waiting. Children started earlier
// that have finished are reaped on each call, without blocking.
bool spawnDetached(const std::vector<std::string>& argv);
// The spawner for the desktop's opener: like spawnDetached, but refuses (with a log line) when
// there is no graphical session to open anything in (no DISPLAY or WAYLAND_DISPLAY, or a
// headless video driver), where xdg-open would fall back to a text browser in the terminal.
bool spawnOpener(const std::vector<std::string>& argv);
// Reaps finished children started by spawnDetached; never blocks. Returns how many are still
// running.
size_t reapFinishedChildren();

// Runs argv to completion and returns its standard output (at most `maxBytes`); empty when it
// could not be started or did not exit normally with status 0.
std::string runAndCapture(const std::vector<std::string>& argv, size_t maxBytes = 4096);

} // namespace desktop
