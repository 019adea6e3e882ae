#pragma once
// The player's history on the desktop: --export-history FILE writes the kept rounds as JSON for
// whoever wants their data (alone it writes the file from the data folder and the run ends; after
// --bot once the automatic player's rounds are over), and the leaderboard page lists the same
// rounds as the game's statistics.
#include "desktop/services/LeaderboardPage.h"

#include <string>
#include <vector>

namespace eng {
struct RunOptions;
} // namespace eng

namespace desktop {

void registerHistoryExportOption();
// The file the command line asks for, or "" when it asks for none.
std::string historyExportFile(const eng::RunOptions& options);
// Writes the kept rounds of the history in the store of the run's data folder; false (with a
// message on stderr) when the file cannot be written.
bool exportHistory(const eng::RunOptions& options, const std::string& file);

// The newest rounds of the history, the latest first, at most `limit`, for the leaderboard page.
std::vector<ScoreEntry> latestHistoryRounds(int limit);

} // namespace desktop
