#pragma once
// --export-history FILE: the player's kept rounds as JSON for whoever wants their data. Alone it
// writes the file from the data folder and the run ends; after --bot it writes the file once the
// automatic player's rounds are over.
#include <string>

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

} // namespace desktop
