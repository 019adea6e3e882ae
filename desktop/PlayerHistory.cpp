/*
 * Serves the kept rounds in two forms: as a JSON file named on the command line, and as a list of
 * score entries for display. Both read RoundHistory::rounds(); the export first points the
 * writable folder at the run's data folder, while the list uses whatever folder is already set.
 */
#include "desktop/PlayerHistory.h"

#include "Classes/Data/RoundHistory.h"
#include "engine/app/RunOptions.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace desktop {

namespace {

const char kOption[] = "--export-history";

} // namespace

void registerHistoryExportOption() {
    eng::RunOptions::addGameOption({kOption, "FILE",
                                    "writes every kept round of the player's history as JSON, then quits\n"
                                    "(after the rounds of --bot when both are given)"});
}

std::string historyExportFile(const eng::RunOptions& options) {
    return options.hasGameValue(kOption) ? options.getGameValue(kOption) : std::string();
}

bool exportHistory(const eng::RunOptions& options, const std::string& file) {
    // A run of the game has set the data folder already; an export alone sets it as a run would.
    if (!options.dataDir.empty()) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::absolute(options.dataDir, ec);
        eng::FileUtils::getInstance()->setWritablePath(ec ? options.dataDir
                                                          : dir.lexically_normal().string());
    }
    // Must follow setWritablePath, so that the folder is in place before the history is read.
    const std::string json = RoundHistory::toJson(RoundHistory::rounds());
    eng::UserDefault::destroyInstance();
    if (!eng::FileUtils::getInstance()->writeStringToFile(json, file)) {
        std::fprintf(stderr, "lumora: the history could not be written to %s\n", file.c_str());
        return false;
    }
    return true;
}

// Walks the rounds from the back, so the last stored comes first; a limit of zero or less gives an
// empty list.
std::vector<ScoreEntry> latestHistoryRounds(int limit) {
    const std::vector<HistoryRound> rounds = RoundHistory::rounds();
    std::vector<ScoreEntry> entries;
    for (auto it = rounds.rbegin(); it != rounds.rend() && static_cast<int>(entries.size()) < limit; ++it) {
        ScoreEntry e;
        e.score = it->score;
        std::tm tm{};
        // The rows' times are whole ISO 8601 UTC times; the page shows them in local time.
        if (std::sscanf(it->playedAt.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &tm.tm_year, &tm.tm_mon,
                        &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) == 6) {
            // tm counts years from 1900 and months from 0: 2024 becomes 124 and March becomes 2.
            // Text that does not yield all six numbers leaves postedAt at its default.
            tm.tm_year -= 1900;
            tm.tm_mon -= 1;
            // timegm reads the fields as UTC; mktime would take them as local time and shift the
            // result by the zone's offset.
            e.postedAt = static_cast<int64_t>(timegm(&tm));
        }
        // The day follows the kind's name after a space, or is left out when empty; a Normal
        // round's note is not set.
        if (it->kind != RoundKind::Normal)
            e.note = std::string(RoundHistory::kindName(it->kind)) + (it->day.empty() ? "" : " " + it->day);
        entries.push_back(e);
    }
    return entries;
}

} // namespace desktop
