/*
 * Turns the command line into a RunOptions value and writes the usage text. Two process-wide
 * stores sit behind it: the options of the current run and the list of options the game has added.
 * Parsing and usage both read that list, so the game's options must be registered before either is
 * called. Parsing does not touch the current options; the caller hands the result to setCurrent.
 * Problems are reported through the `error` field, and the first one ends the parse.
 */
#include "engine/app/RunOptions.h"

#include "engine/store/FileUtils.h"
#include "engine/base/AppName.h"
#include "engine/base/UserText.h"

#include <algorithm>
#include <climits>

namespace eng {

namespace {

// Splits at the first x, so "540x960" gives "540" and "960". Both sides are parsed into locals
// first; w and h keep their old values unless both are good.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseWholeNumber(s.substr(0, x), 1, RunOptions::kMaxSide, a) ||
        !parseWholeNumber(s.substr(x + 1), 1, RunOptions::kMaxSide, b))
        return false;
    w = (int)a;
    h = (int)b;
    return true;
}

RunOptions& currentOptions() {
    // Built on the first call, so it can also be used while other static objects are being
    // initialised.
    static RunOptions options;
    return options;
}

std::vector<RunOptions::GameOption>& gameOptions() {
    static std::vector<RunOptions::GameOption> options;
    return options;
}

// One option of the usage: the name and its value's name in 25 columns, then the help, its
// further lines in the same column.
std::string usageLine(const std::string& option, const std::string& help) {
    std::string line = "  " + option;
    // The 25 columns include the two-space indent: "--data-dir DIR" makes 16 characters and gets 9
    // spaces. An option that fills the column still gets one space before its help.
    line += line.size() < 25 ? std::string(25 - line.size(), ' ') : std::string(" ");
    for (char c : help)
        line += c == '\n' ? std::string("\n") + std::string(25, ' ') : std::string(1, c);
    return line + "\n";
}

} // namespace

const RunOptions& RunOptions::current() {
    return currentOptions();
}
void RunOptions::setCurrent(const RunOptions& options) {
    // Stores a copy; references obtained from current() see the new values, since the object
    // itself stays the same.
    currentOptions() = options;
}

// A switch that was given and an option that was not both yield ""; hasGameValue tells them apart.
std::string RunOptions::getGameValue(const std::string& name) const {
    auto it = gameValues.find(name);
    return it == gameValues.end() ? std::string() : it->second;
}

void RunOptions::addGameOption(const GameOption& option) {
    // Adding a name again replaces the earlier entry, so the usage lists it once, at its newest
    // position.
    std::erase_if(gameOptions(), [&](const GameOption& o) { return o.name == option.name; });
    gameOptions().push_back(option);
}
void RunOptions::clearGameOptions() {
    gameOptions().clear();
}

std::string RunOptions::usage(const std::string& programName) {
    const std::string name = getApplicationName();
    std::string text =
        "usage: " + programName +
        " [options]\n"
        "  --backend NAME         platform back end: sdl (window, GL, sound; the default) or\n"
        "                         null (the game's logic only: no window, no GL, no sound)\n"
        "  --headless             offscreen video, silent audio; no display needed\n"
        "  --frames N             run N frames of exactly 1/60 s, then quit\n"
        "  --seed S               seed the random sequence with S instead of the time\n"
        "  --size WxH             window size in points (default: 540x960 points shown in the\n"
        "                         largest window of that shape the screen holds, resizable)\n"
        "  --reduce-motion        flashes fade, bounces become plain moves, bursts stay small\n";
    // Lines with names known only at run time go through usageLine; the fixed ones are aligned by
    // hand to the same 25 columns.
    text += usageLine("--data-dir DIR", "writable directory (default $XDG_DATA_HOME/" + name + ")");
    text += usageLine("--assets DIR",
                      "folder that holds assets/ (default: $" + FileUtils::getAssetsVariable() +
                          ", else found\nbeside the executable, else in <exe dir>/../share/" + name + ")");
    text += "  --script FILE          timed input, one event a line (see README)\n"
            "  --screenshot FILE      PNG of the last frame\n"
            "  --screenshot-at F:FILE PNG of frame F (the first frame is 1); may be repeated\n"
            "  --stats FILE           one CSV line per frame: frame, cpu_ms (main thread), wall_ms,\n"
            "                         draw_calls, quads, texture_bytes (in GL), screen (on top)\n";
    for (const GameOption& option : gameOptions())
        text += usageLine(option.valueName.empty() ? option.name : option.name + " " + option.valueName,
                          option.help);
    return text + "  --help                 this text\n";
}

RunOptions parseRunOptions(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. A std::string cannot be built from a null pointer, so
    // a null entry becomes an empty argument.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return parseRunOptions(args);
}

RunOptions parseRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    // The validity test stops the loop after the first error, so a later argument cannot overwrite
    // its message. takeValue also advances i.
    for (size_t i = 0; i < args.size() && o.isValid(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Both "--frames 60" and "--frames=60".
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // Only the first '=' splits, so "--script=a=b" has the value "a=b".
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        // Gets the option's value from after the '=' or from the next argument. In the second case
        // it steps i forward, so the loop does not read the value as an option. On failure it has
        // already set the error.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) {
                o.error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto needNonEmpty = [&](std::string& field) {
            if (!takeValue()) return;
            // An empty value can come from "--stats=" or from an empty argument. It is refused
            // because "" in these fields means "not given".
            if (value.empty())
                o.error = name + " needs a non-empty value";
            else
                field = value;
        };
        // A count from 1 on; `what` names it in the message ("a number of rounds").
        auto needCount = [&](int& field, const char* what) {
            long long n = 0;
            if (takeValue() && !parseWholeNumber(value, 1, INT_MAX, n))
                o.error = name + " needs " + what + " from 1 on, not " + quoteToken(value);
            // Written even after an error, so the field means something only while isValid()
            // holds.
            field = (int)n;
        };
        auto noValue = [&]() {
            // Catches forms such as "--headless=1". The caller sets its flag regardless, but the
            // error ends the parse.
            if (hasInlineValue) o.error = name + " takes no value";
        };

        if (name == "--headless") {
            noValue();
            o.headless = true;
        } else if (name == "--help" || name == "-h") {
            noValue();
            o.showHelp = true;
        } else if (name == "--frames") {
            needCount(o.frames, "a whole number");
        } else if (name == "--seed") {
            long long s = 0;
            // The bounds are those of long, not long long, so the value fits the field where long
            // has 32 bits.
            if (takeValue() && !parseWholeNumber(value, LONG_MIN, LONG_MAX, s))
                o.error = "--seed needs a whole number, not " + quoteToken(value);
            o.seed = (long)s;
            // The loop only gets here with no earlier error, so this says whether this very option
            // was accepted.
            o.hasSeed = o.isValid();
        } else if (name == "--size") {
            if (takeValue() && !parseSize(value, o.width, o.height))
                o.error = "--size needs WxH in points (1 to " + std::to_string(RunOptions::kMaxSide) +
                          " each), not " + quoteToken(value);
            o.hasSize = o.isValid();
        } else if (name == "--reduce-motion") {
            noValue();
            o.reduceMotion = true;
        } else if (name == "--data-dir") {
            needNonEmpty(o.dataDir);
        } else if (name == "--assets") {
            needNonEmpty(o.assetsDir);
        } else if (name == "--backend") {
            needNonEmpty(o.backend);
        } else if (name == "--stats") {
            needNonEmpty(o.statsFile);
        } else if (name == "--script") {
            needNonEmpty(o.scriptFile);
        } else if (name == "--screenshot") {
            needNonEmpty(o.screenshotFile);
        } else if (name == "--screenshot-at") {
            // Leaves the argument loop; takeValue has set the error.
            if (!takeValue()) break;
            // The first colon ends the frame, so a file name may hold more: "60:a:b.png" means
            // frame 60 and file "a:b.png". "60:" is refused for its empty name.
            size_t colon = value.find(':');
            long long f = 0;
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !parseWholeNumber(value.substr(0, colon), 1, INT_MAX, f))
                o.error = "--screenshot-at needs FRAME:FILE with a frame from 1 on, not " + quoteToken(value);
            else
                o.screenshotsAt.push_back({(int)f, value.substr(colon + 1)});
        } else if (auto game = std::find_if(gameOptions().begin(), gameOptions().end(),
                                            [&](const RunOptions::GameOption& g) { return g.name == name; });
                   game != gameOptions().end()) {
            // The game's options are looked up after the built-in ones, so a built-in name wins
            // over a game option of the same name.
            if (game->valueName.empty())
                noValue();
            else if (takeValue())
                o.gameValues[name] = value;
            // Records a switch as present with "". For an option with a value the entry already
            // exists, and emplace leaves it as it is.
            if (o.isValid()) o.gameValues.emplace(name, "");
        } else {
            // Quotes the argument as typed, including any "=value" part that was cut from `name`.
            o.error = "unknown option " + quoteToken(args[i]);
        }
    }
    // With "--help --bogus" the error wins, so a caller that looks at showHelp first does not miss
    // it.
    if (!o.isValid()) o.showHelp = false;
    return o;
}

} // namespace eng
