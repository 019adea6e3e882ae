// The desktop executable: parses the command line, registers the desktop side of the platform
// services and runs the game on the back end the command line picks: SDL2 in a window (or
// headless), or the null back end (the game's logic only). It doubles as the test harness; see
// "Running and testing from the command line" in the README.
#include "engine/Engine.h"
#include "engine/app/null/NullBackend.h"
#include "engine/app/sdl/SdlBackend.h"
#include "desktop/services/DesktopServices.h"
#include "desktop/services/LocalGameService.h"
#include "scene/AppDelegate.h"
#include "scene/ReplayPlayer.h"
#include "scene/RoundRecorder.h"
#include "bot/BotPlayer.h"
#include "screens/TitleMenuView.h"
#include "desktop/PlayerHistory.h"
#include "Classes/Data/DailyRound.h"
#include "engine/base/UserText.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class DesktopApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        // The game-service login happens during the launch, so the services must be there first.
        desktop::ServicesOptions services;
        // The leaderboard page lists the player's history, as the statistics screen reads it.
        services.rounds = [] { return desktop::latestHistoryRounds(desktop::LocalGameService::kKeptRounds); };
        desktop::registerDesktopServices(eng::FileUtils::getInstance()->getWritablePath(), services);
        // A watched replay's scratch data folder starts as the recorded round's settings were.
        if (replayer) RoundRecorder::applySettings(replayer->getRecorded());
        if (!archive.empty()) RoundRecorder::getInstance()->setArchiveFolder(archive);
        return AppDelegate::applicationDidFinishLaunching();
    }
    // With --bot, the automatic player is the run's input source; with --replay, the replay;
    // otherwise a replay watched inside the game while it plays.
    eng::InputSource* getInputSource() override {
        if (replayer) return replayer.get();
        if (bot) return bot.get();
        return AppDelegate::getInputSource();
    }

    std::unique_ptr<bot::BotPlayer> bot;
    std::unique_ptr<ReplayPlayer> replayer;
    std::string archive;
};

// A fresh folder for a watched replay's data, so that watching touches none of the player's.
std::string makeScratchFolder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/lumora-replay-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

void registerDailyOptions() {
    eng::RunOptions::addGameOption({"--daily", "", "start the day's round, as a tap on its entry would"});
    eng::RunOptions::addGameOption(
        {"--date", "YYYY-MM-DD", "the day of the daily round (default: today, UTC)"});
}

// A bad or missing date is an error like any bad option.
bool readDailyOptions(const eng::RunOptions& run, std::string& error) {
    if (run.hasGameValue("--date")) {
        const std::string day = run.getGameValue("--date");
        if (day.empty() || !daily::setToday(day)) {
            error = "--date needs a day written YYYY-MM-DD, not " + eng::quoteToken(day);
            return false;
        }
    }
    daily::requestStartOnLaunch(run.hasGameValue("--daily"));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    AppDelegate::registerWithEngine();
    bot::BotPlayer::registerRunOptions();
    ReplayPlayer::registerRunOptions();
    desktop::registerHistoryExportOption();
    registerDailyOptions();
    eng::RunOptions options = eng::parseRunOptions(argc, argv);
    bot::BotPlayer::Options botOptions;
    if (options.isValid() &&
        (!bot::BotPlayer::readRunOptions(options, (long)std::time(nullptr), botOptions, options.error) ||
         !readDailyOptions(options, options.error)))
        options.showHelp = false;
    const std::string historyFile = desktop::historyExportFile(options);
    if (options.isValid() && options.hasGameValue("--export-history") && historyFile.empty()) {
        options.error = "--export-history needs a file name";
        options.showHelp = false;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "lumora: %s\n%s", options.error.c_str(),
                     eng::RunOptions::usage("lumora").c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(eng::RunOptions::usage("lumora").c_str(), stdout);
        return 0;
    }
    // Alone, the export is the whole run; after the automatic player's rounds it comes last.
    if (!historyFile.empty() && botOptions.rounds == 0)
        return desktop::exportHistory(options, historyFile) ? 0 : 1;
    int (*run)(eng::Application&, const eng::RunOptions&) = nullptr;
    if (options.backend.empty() || options.backend == "sdl")
        run = eng::runWithSdl;
    else if (options.backend == "null")
        run = eng::runWithNullBackend;
    if (!run) {
        std::fprintf(stderr, "lumora: --backend is sdl or null, not \"%.32s\"\n", options.backend.c_str());
        return 2;
    }
    // A desktop player has a keyboard; the title menu names its keys. Runs of a fixed size (tests,
    // headless) keep the menu as it always was.
    TitleMenuView::showsKeyHint = !options.headless && !options.hasSize;
    DesktopApp app;
    app.archive = options.getGameValue("--keep-replays");
    std::string scratch;
    if (options.hasGameValue("--replay")) {
        if (botOptions.rounds > 0 || options.hasGameValue("--daily")) {
            std::fprintf(stderr,
                         "lumora: --replay plays a recorded round; it cannot go with --bot or --daily\n");
            return 2;
        }
        const std::string file = ReplayPlayer::fileOption(options);
        std::string error;
        std::optional<replay::Replay> recorded = ReplayPlayer::readFile(file, error);
        if (!recorded) {
            std::fprintf(stderr, "lumora: --replay %s: %s\n", file.c_str(), error.c_str());
            return ReplayPlayer::kBadFile;
        }
        scratch = makeScratchFolder();
        if (scratch.empty()) {
            std::fprintf(stderr, "lumora: --replay: no scratch data folder could be made\n");
            return 1;
        }
        options.dataDir = scratch;
        // It plays in a window of the size it was played in, unless one is asked for.
        int width = 0, height = 0;
        if (!options.hasSize && RoundRecorder::recordedView(*recorded, width, height)) {
            options.width = width;
            options.height = height;
        }
        // Headless it goes as fast as it can; the frames step the recorded times either way.
        if (options.headless || options.backend == "null") options.unpaced = true;
        app.replayer = std::make_unique<ReplayPlayer>(std::move(*recorded));
    }
    if (botOptions.rounds > 0) {
        // The player's rounds replay: frames of exactly 1/60 s, and headless as fast as they go.
        options.fixedStep = true;
        options.unpaced = true;
        app.bot = std::make_unique<bot::BotPlayer>(botOptions);
        if (!app.bot->isReportWritten()) return 1;
    }
    const int status = run(app, options);
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    if (app.bot && status == 0 && !app.bot->isReportWritten()) return 1;
    if (status == 0 && !historyFile.empty() && !desktop::exportHistory(options, historyFile)) return 1;
    if (app.replayer && status == 0) {
        // Closed or interrupted before its end: nothing was found to differ, but nothing matched.
        if (!app.replayer->isFinished()) std::printf("replay: stopped before the round's end\n");
        return app.replayer->getExitCode();
    }
    return status;
}
