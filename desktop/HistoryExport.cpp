/*
 * Registers a command-line option that takes a file name, and writes the kept rounds to that file
 * as JSON. The caller passes the name from historyExportFile to exportHistory, which sets the
 * writable folder before it reads the rounds.
 */
#include "desktop/HistoryExport.h"

#include "Classes/Data/RoundHistory.h"
#include "engine/app/RunOptions.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"

#include <cstdio>
#include <filesystem>

namespace desktop {

namespace {

const char kOption[] = "--export-history";

} // namespace

void registerHistoryExportOption() {
    eng::RunOptions::addGameOption(
        {kOption, "FILE", "writes every kept round of the player's history as JSON, then quits\n"
                          "(after the rounds of --bot when both are given)"});
}

std::string historyExportFile(const eng::RunOptions& options) {
    return options.hasGameValue(kOption) ? options.getGameValue(kOption) : std::string();
}

bool exportHistory(const eng::RunOptions& options, const std::string& file) {
    // A run of the game has set the data folder already; an export alone sets it as a run would.
    if (!options.dataDir.empty()) {
        // With an error_code, absolute() reports failure here instead of throwing, and the folder
        // is then used as given. Normalizing is purely textual: /a/./b/../c becomes /a/c.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::absolute(options.dataDir, ec);
        eng::FileUtils::getInstance()->setWritablePath(ec ? options.dataDir
                                                          : dir.lexically_normal().string());
    }
    // The rounds are read before the UserDefault instance is destroyed, so the write needs only
    // this string.
    const std::string json = RoundHistory::toJson(RoundHistory::rounds());
    eng::UserDefault::destroyInstance();
    if (!eng::FileUtils::getInstance()->writeStringToFile(json, file)) {
        std::fprintf(stderr, "lumora: the history could not be written to %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace desktop
