#pragma once
// The command line of the executable: the platform back end, window size, headless and fixed-length
// runs, the seed of the random sequence, directories, an input script, screenshots and frame
// statistics, and the options the game adds of its own. The same binary is the test harness.
#include <map>
#include <string>
#include <vector>

namespace eng {

struct RunOptions {
    static constexpr int kDefaultWidth = 540; // a portrait phone, in points
    static constexpr int kDefaultHeight = 960;
    // The largest window side in points; the app core also refuses a drawable of more pixels than
    // kMaxSide × kMaxSide or than the GL context can render.
    static constexpr int kMaxSide = 8192;

    bool headless = false; // offscreen video, silent audio
    int frames = 0;        // > 0: run exactly this many frames of 1/60 s, then quit
    bool hasSeed = false;  // the game seeds its random sequence with `seed` instead of the time
    long seed = 0;
    int width = kDefaultWidth, height = kDefaultHeight; // window size in points
    // --size was given: the window is exactly that size. Without it a desktop window opens at the
    // largest size of the game's shape that fits the screen, and may be resized.
    bool hasSize = false;
    // Flashes become fades, bounces plain moves, bursts small; the game's rules do not change.
    bool reduceMotion = false;
    std::string dataDir;        // writable directory ("" = the default)
    std::string assetsDir;      // assets root ("" = the default)
    std::string backend;        // platform back end by name ("" = the default)
    std::string scriptFile;     // timed input
    std::string statsFile;      // one CSV line per frame
    std::string screenshotFile; // PNG of the last frame
    struct ScreenshotAt {
        int frame;
        std::string file;
    };
    std::vector<ScreenshotAt> screenshotsAt; // PNG of frame `frame` (the first frame is 1)
    bool showHelp = false;
    // Frames of exactly 1/60 s on a live platform (a browser under test, a game's automatic
    // player), for reproducible rounds.
    bool fixedStep = false;
    // A headless run that does not wait for the frame interval (a game's automatic player).
    bool unpaced = false;
    // The values of the game's own options that were given, by name ("--bot"); "" for a switch.
    std::map<std::string, std::string> gameValues;

    // Why the command line could not be used; empty when it can.
    std::string error;
    bool isValid() const { return error.empty(); }

    // True when frames advance by exactly 1/60 s instead of measured time.
    bool isFixedStep() const { return fixedStep || headless || frames > 0 || !scriptFile.empty(); }
    bool hasGameValue(const std::string& name) const { return gameValues.count(name) > 0; }
    // The value given for a game option, or "" when it was not given.
    std::string getGameValue(const std::string& name) const;

    // An option the game adds to the command line: its name ("--bot"), the name of its value in
    // the usage ("N", "FILE"; empty for a switch) and its help, one or more lines. The game adds
    // its options before the command line is parsed, and checks their values itself.
    struct GameOption {
        std::string name;
        std::string valueName;
        std::string help;
    };
    static void addGameOption(const GameOption& option);
    static void clearGameOptions();

    // The options of this run, for the game to read (the seed above all).
    static const RunOptions& current();
    static void setCurrent(const RunOptions& options);

    static std::string usage(const std::string& programName);
};

RunOptions parseRunOptions(int argc, char** argv);
// The same from a list of arguments without the program name; for tests and tools.
RunOptions parseRunOptions(const std::vector<std::string>& args);

} // namespace eng
