#include "engine/app/RunOptions.h"

#include "engine/base/UserText.h"

#include <climits>

namespace eng {

namespace {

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
    static RunOptions options;
    return options;
}

} // namespace

const RunOptions& RunOptions::current() {
    return currentOptions();
}
void RunOptions::setCurrent(const RunOptions& options) {
    currentOptions() = options;
}

std::string RunOptions::usage(const std::string& programName) {
    return "usage: " + programName +
           " [options]\n"
           "  --backend NAME         platform back end: sdl (window, GL, sound; the default) or\n"
           "                         null (the game's logic only: no window, no GL, no sound)\n"
           "  --headless             offscreen video, silent audio; no display needed\n"
           "  --frames N             run N frames of exactly 1/60 s, then quit\n"
           "  --seed S               seed the random sequence with S instead of the time\n"
           "  --size WxH             window size in points (default 540x960)\n"
           "  --data-dir DIR         writable directory (default $XDG_DATA_HOME/lumora)\n"
           "  --assets DIR           folder that holds assets/ (default: $LUMORA_ASSETS, else found\n"
           "                         beside the executable, else in <exe dir>/../share/lumora)\n"
           "  --script FILE          timed input, one event a line (see README)\n"
           "  --screenshot FILE      PNG of the last frame\n"
           "  --screenshot-at F:FILE PNG of frame F (the first frame is 1); may be repeated\n"
           "  --stats FILE           one CSV line per frame: frame, cpu_ms (main thread), wall_ms,\n"
           "                         draw_calls, quads, texture_bytes (in GL), screen (on top)\n"
           "  --bot N                an automatic player plays N rounds through real touches, then quits\n"
           "  --bot-report FILE      one CSV line per round the automatic player played (needs --bot)\n"
           "  --bot-turns N          the automatic player throws each round away after N turns\n"
           "  --help                 this text\n";
}

RunOptions parseRunOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return parseRunOptions(args);
}

RunOptions parseRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (size_t i = 0; i < args.size() && o.isValid(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Both "--frames 60" and "--frames=60".
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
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
            field = (int)n;
        };
        auto noValue = [&]() {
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
            if (takeValue() && !parseWholeNumber(value, LONG_MIN, LONG_MAX, s))
                o.error = "--seed needs a whole number, not " + quoteToken(value);
            o.seed = (long)s;
            o.hasSeed = o.isValid();
        } else if (name == "--size") {
            if (takeValue() && !parseSize(value, o.width, o.height))
                o.error = "--size needs WxH in points (1 to " + std::to_string(RunOptions::kMaxSide) +
                          " each), not " + quoteToken(value);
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
        } else if (name == "--bot") {
            needCount(o.botRounds, "a number of rounds");
        } else if (name == "--bot-report") {
            needNonEmpty(o.botReportFile);
        } else if (name == "--bot-turns") {
            needCount(o.botTurns, "a number of turns");
        } else if (name == "--screenshot-at") {
            if (!takeValue()) break;
            size_t colon = value.find(':');
            long long f = 0;
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !parseWholeNumber(value.substr(0, colon), 1, INT_MAX, f))
                o.error = "--screenshot-at needs FRAME:FILE with a frame from 1 on, not " + quoteToken(value);
            else
                o.screenshotsAt.push_back({(int)f, value.substr(colon + 1)});
        } else {
            o.error = "unknown option " + quoteToken(args[i]);
        }
    }
    if (o.isValid() && !o.botReportFile.empty() && o.botRounds == 0)
        o.error = "--bot-report needs --bot N (the rounds to report)";
    if (o.isValid() && o.botTurns > 0 && o.botRounds == 0) o.error = "--bot-turns needs --bot N";
    if (!o.isValid()) o.showHelp = false;
    return o;
}

} // namespace eng
