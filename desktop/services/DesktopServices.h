#pragma once
// Desktop implementations of the platform classes the game calls (game service, links, share),
// registered in the native-call registry under the names and signatures the game looks up.
#include "desktop/services/LeaderboardPage.h"
#include "desktop/services/ProcessLauncher.h"

#include <functional>
#include <vector>

#include <string>

namespace desktop {

class LocalGameService;

struct ServicesOptions {
    Spawner spawner;         // how the opener is started; default: spawnOpener
    std::string picturesDir; // where shared pictures go; default: the user's pictures folder
    // The rounds the leaderboard page lists, the latest first; default: the service's own.
    std::function<std::vector<ScoreEntry>()> rounds;
};

// Opens `url` with xdg-open when it is a web address; anything else is refused with a log line.
// Returns whether the opener was started.
bool openWebAddress(const std::string& url, const Spawner& spawner);

// The game service registered last; null before registration. For the desktop's own use and
// tests.
LocalGameService* registeredGameService();

void registerDesktopServices(const std::string& writableDir, ServicesOptions options);

} // namespace desktop

// Registers the desktop services with their defaults; the store and pages go into `writableDir`.
// Calling it again replaces the earlier registration.
void registerDesktopServices(const std::string& writableDir);
