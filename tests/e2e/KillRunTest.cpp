// The real game killed with SIGKILL at a random moment while a scripted player plays, over and over
// on one data folder, each kill followed by a restart that must start cleanly and find what was
// saved: a readable settings store, a best score that never went down, a saved-game flag that
// always has a whole saved round behind it, and that round restored by the restart; the history
// counts each finished round once or not at all (one row per round, numbered without a gap or a
// repeat, the newest the last round recorded) and none of its counts ever goes down; a kept replay
// beside the records always whole (it decodes), the best one never over the record. The rounds a
// restart resumed and the player finished keep their replays too: whole, with a whole saved round
// to start from, and each played again at the end of its chain to its score, every turn checked.
//
// LUMORA_KILLS sets the number of kills (500 by default, fewer under the sanitizers),
// LUMORA_KILL_CHAINS the number of independent data folders played side by side, and
// LUMORA_KILL_SEED the seed of the scripts and kill delays (printed by every run; the moment a
// kill lands still depends on the machine's timing), LUMORA_KILL_DIR the folder of the chains'
// data folders (kept there when a kill fails).
#include "Classes/Data/ReplayFile.h"
#include "Classes/Data/RoundHistory.h"
#include "engine/store/UserDefault.h"
#include "scene/RoundRecorder.h"
#include "scene/SavedGame.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
// Every start builds the whole scene, which the sanitizers slow six to eight times over: the
// plain build makes the full count, this one the same restarts and reads under the sanitizers.
constexpr int kDefaultKills = 24;
constexpr double kRunLimitSeconds = 120;
#else
constexpr int kDefaultKills = 500;
constexpr double kRunLimitSeconds = 30;
#endif
constexpr int kDefaultChains = 2;
constexpr int kPlayFrames = 4000; // the scripted part of a play run
// Frames past the script, so that a run is still going when its kill comes.
constexpr int kTailFrames = 400000;
constexpr int kMaxAttempts = 20;
// The resumed rounds' replays a chain plays again at its end, the newest found first.
constexpr size_t kReplaysPlayedAgain = 16;

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end && *end == '\0' ? n : fallback;
}

// ---- the scripted player -------------------------------------------------------------------------

// A round of real play as a timed input script: the play icon of the title menu, then launches,
// halts, swipes, holds and taps on the trackpad, the pause and back buttons, the back key, the
// fast-forward button, taps anywhere (the game-over panel's buttons among them), and the
// application sent away and brought back now and then, each of which saves the round.
class ScriptWriter {
public:
    explicit ScriptWriter(std::mt19937_64& rng) : _rng(rng) {}

    std::string write(int frames) {
        // The title menu takes its first half second to come in; taps before that are not seen.
        int f = between(30, 50);
        intoTheGame(f);
        while (f < frames - 150) {
            const int roll = between(0, 99);
            if (roll < 20) {
                trackpadTap(f); // launch, or end a halted turn
                f += between(8, 60);
            } else if (roll < 30) {
                trackpadTap(f); // a launch left to fly: planets reach the rim and lives are lost
                f += between(150, 230);
            } else if (roll < 48) {
                // A launch halted after a while and ended by a tap, a hold or a swipe.
                trackpadTap(f);
                f += between(10, 45);
                const int kind = between(0, 2);
                const int x = between(320, 450), y = between(195, 330);
                if (kind == 0) {
                    tap(f, x, y);
                    f += 2;
                } else if (kind == 1) {
                    down(f, x, y);
                    f += between(40, 90); // past the long press
                    up(f, x, y);
                } else {
                    static const int axes[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
                    const int* a = axes[between(0, 3)];
                    const int length = between(60, 160);
                    down(f, x, y);
                    for (int step = 1; step <= 3; ++step)
                        line(f + 2 * step, "move", x + a[0] * length * step / 3,
                             y + a[1] * length * step / 3);
                    f += 8;
                    up(f, x + a[0] * length, y + a[1] * length);
                }
                f += between(10, 40);
            } else if (roll < 58) {
                line(f, "background");
                f += between(2, 30);
                line(f, "foreground");
                f += between(5, 40);
            } else if (roll < 64) {
                tap(f, 95, 885); // pause (and from the pause, the title menu)
                f += between(15, 50);
                if (between(0, 3) > 0) {
                    tap(f, 270, 266); // the paused round's play button
                } else {
                    tap(f, 270, 571); // the paused round's replay button
                }
                f += between(20, 50);
            } else if (roll < 69) {
                line(f, "back");
                f += between(40, 80);
                intoTheGame(f);
            } else if (roll < 73) {
                down(f, 93, 315); // fast forward, held
                f += between(20, 120);
                up(f, 93, 315);
                f += 2;
            } else if (roll < 80) {
                static const int places[][2] = {{105, 266}, {270, 462}, {270, 216}, {270, 571}, {270, 266}};
                const int* p = places[between(0, 4)];
                tap(f, p[0], p[1]);
                f += between(10, 40);
            } else if (roll < 84) {
                tap(f, between(10, 530), between(10, 950));
                f += between(10, 40);
            } else {
                f += between(10, 120);
            }
        }
        return _text.str();
    }

private:
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_rng); }
    void line(int frame, const char* event, int x = -1, int y = -1) {
        _text << frame << ' ' << event;
        if (x >= 0) _text << ' ' << std::clamp(x, 1, 539) << ' ' << std::clamp(y, 1, 959);
        _text << '\n';
    }
    void down(int f, int x, int y) { line(f, "down", x, y); }
    void up(int f, int x, int y) { line(f, "up", x, y); }
    void tap(int f, int x, int y) {
        down(f, x, y);
        up(f + 1, x, y);
    }
    // The title menu's play icon; a round restored or left paused then shows paused, and its
    // play button (mostly) goes on with it.
    void intoTheGame(int& f) {
        tap(f, 270, 216);
        f += between(30, 50);
        if (between(0, 5) > 0) {
            tap(f, 270, 266);
            f += between(20, 40);
        }
    }
    void trackpadTap(int f) { tap(f, between(320, 450), between(195, 330)); }

    std::mt19937_64& _rng;
    std::ostringstream _text;
};

// ---- running the game ---------------------------------------------------------------------------

// The environment of every run: headless, silent, nothing opened on a desktop, shared pictures
// kept in the chain's folder.
std::vector<std::string> gameEnvironment(const fs::path& pictures) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" ||
            name == "ALSOFT_DRIVERS" || name == "XDG_PICTURES_DIR")
            continue;
        env.push_back(entry);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("ALSOFT_DRIVERS=null");
    env.push_back("XDG_PICTURES_DIR=" + pictures.string());
    return env;
}

pid_t spawnGame(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const fs::path& out, const fs::path& err) {
    std::vector<std::string> argv{LUMORA_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> av, ev;
    for (auto& a : argv)
        av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    for (auto& e : env)
        ev.push_back(const_cast<char*>(e.c_str()));
    ev.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, av[0], &files, nullptr, av.data(), ev.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// How a run ended: its wait status, or a hang (killed here after the time limit).
struct Ended {
    int status = 0;
    bool hung = false;
    bool exitedWith(int code) const { return !hung && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signal) const { return !hung && WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    std::string describe() const {
        if (hung) return "still running after " + std::to_string((int)kRunLimitSeconds) + " s (a hang)";
        if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
        return "status " + std::to_string(status);
    }
};

bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Waits until a run is past its start, as seen from outside: the frame statistics it writes come
// out in blocks of 4 KB, the first some 250 frames in, when the round has begun. Returns the
// seconds since `started`, or a negative number when the run ended first or took too long.
double waitForFrames(pid_t pid, const fs::path& stats, Clock::time_point started) {
    for (;;) {
        std::error_code ec;
        const double now = std::chrono::duration<double>(Clock::now() - started).count();
        if (fs::file_size(stats, ec) > 0 && !ec) return now;
        if (hasEnded(pid) || now > kRunLimitSeconds) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

Ended waitWithLimit(pid_t pid, Clock::time_point started) {
    Ended e;
    for (;;) {
        const pid_t r = waitpid(pid, &e.status, WNOHANG);
        if (r == pid) return e;
        if (r < 0 && errno != EINTR) return e;
        if (Clock::now() - started > std::chrono::duration<double>(kRunLimitSeconds)) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &e.status, 0) < 0 && errno == EINTR) {
            }
            e.hung = true;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool isSanitizerReport(const std::string& line) {
    return line.find("ERROR: AddressSanitizer") != std::string::npos ||
           line.find("ERROR: LeakSanitizer") != std::string::npos ||
           line.find("runtime error:") != std::string::npos;
}

// The lines of a restart's log that say something went wrong: any warning or error. A restart
// with no input logs none, whatever the kill before it left.
std::string troubleIn(const fs::path& log) {
    std::istringstream in(e2e::readText(log));
    std::string line, found;
    while (std::getline(in, line))
        if (line.rfind("[lumora warning]", 0) == 0 || line.rfind("[lumora error]", 0) == 0 ||
            isSanitizerReport(line))
            found += line + "\n";
    return found;
}

// The lines of a played run's log that say its start found something damaged. Play itself may
// log errors of the headless desktop (no page or picture viewer to open, no picture to share
// without a renderer); those are not about what a kill left.
std::string damageIn(const fs::path& log) {
    static const char* const signs[] = {"moved aside", "could not be read", "damaged",
                                        "is missing",  "cannot be opened",  "cannot be created"};
    std::istringstream in(e2e::readText(log));
    std::string line, found;
    while (std::getline(in, line)) {
        bool bad = isSanitizerReport(line);
        for (const char* sign : signs)
            bad = bad || line.find(sign) != std::string::npos;
        if (bad) found += line + "\n";
    }
    return found;
}

// ---- reading what a kill left -------------------------------------------------------------------

// The settings store is one instance per process; the chains take turns with it.
std::mutex g_storeLock;

struct Settings {
    bool readable = false;
    int highScore = 0;
    int highPhase = 0;
    bool hasSavedGame = false;
    int previousScore = 0;
    HistoryTotals totals;
    std::vector<HistoryRound> rounds;
};

// What is wrong with the history as a kill left it, measured against the last state checked;
// empty when nothing is. Each round recorded has its own row, numbered on from the one before,
// and the newest row is the round whose records the same commit wrote (its score is the previous
// score); no count of the totals is lower than before.
std::string historyFault(const Settings& now, const Settings& before) {
    const HistoryTotals& t = now.totals;
    const HistoryTotals& b = before.totals;
    if (t.rounds < b.rounds || t.scoreSum < b.scoreSum || t.seconds < b.seconds ||
        t.groupsCleared < b.groupsCleared || t.best < b.best || t.bestPhase < b.bestPhase ||
        t.largestGroup < b.largestGroup)
        return "a count of the history went down: rounds " + std::to_string(b.rounds) + " -> " +
               std::to_string(t.rounds) + ", score sum " + std::to_string(b.scoreSum) + " -> " +
               std::to_string(t.scoreSum);
    const int64_t kept = std::min<int64_t>(t.rounds, RoundHistory::kKeptRounds);
    if (static_cast<int64_t>(now.rounds.size()) != kept)
        return std::to_string(now.rounds.size()) + " rows for " + std::to_string(t.rounds) +
               " rounds counted";
    for (size_t i = 0; i < now.rounds.size(); ++i)
        if (now.rounds[i].number != t.rounds - kept + 1 + static_cast<int64_t>(i))
            return "row " + std::to_string(i) + " is round " + std::to_string(now.rounds[i].number) + " of " +
                   std::to_string(t.rounds);
    // The rows that were there before are the same rows: a round is never counted again.
    for (const HistoryRound& old : before.rounds) {
        if (old.number <= t.rounds - kept) continue;
        if (!(now.rounds[static_cast<size_t>(old.number - (t.rounds - kept + 1))] == old))
            return "round " + std::to_string(old.number) + " was written over";
    }
    if (!now.rounds.empty() && now.rounds.back().score != now.previousScore)
        return "the newest row's score " + std::to_string(now.rounds.back().score) +
               " is not the last round's " + std::to_string(now.previousScore);
    if (!now.rounds.empty() && now.totals.best < now.highScore)
        return "the history's best is below the best score";
    return "";
}

// Opens the store through the game's own store class. A store it cannot read is moved aside by
// it, which shows as a file beside the store.
Settings readSettings(const fs::path& dataDir) {
    std::lock_guard<std::mutex> lock(g_storeLock);
    Settings s;
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath((dataDir / "settings.sqlite").string());
    eng::UserDefault* store = eng::UserDefault::getInstance();
    s.highScore = store->getIntegerForKey("high_score", 0);
    s.highPhase = store->getIntegerForKey("high_phase", 0);
    s.hasSavedGame = store->getBoolForKey("has_unfinished_game", false);
    s.previousScore = store->getIntegerForKey("prev_score", 0);
    s.totals = RoundHistory::totals();
    s.rounds = RoundHistory::rounds();
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath("");
    s.readable = true;
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) s.readable = false;
    return s;
}

// The game's own strict reader on a saved round. The ranges that depend on the board are left
// wide here; the restart checks them (a round it cannot take is logged as damaged).
bool wholeSavedRound(const std::string& text, std::string& error) {
    SavedGame::Limits limits;
    limits.outlineSize = 100000;
    limits.maxLives = 100000;
    limits.minLives = -100000;
    limits.maxGravityWaves = 100000;
    limits.phaseCount = 100000;
    SavedGame g;
    return SavedGame::decode(text, limits, g, error);
}

// Temporaries of whole-file writes in a folder: all of them, or those of one file.
int temporaryFiles(const fs::path& dir, const std::string& of = "") {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (of.empty() ? name.find(".tmp-") != std::string::npos : name.rfind("." + of + ".tmp-", 0) == 0)
            ++n;
    }
    return n;
}

// ---- one chain of kills on one data folder ------------------------------------------------------

struct ChainResult {
    int kills = 0;
    int selfExits = 0;       // runs that ended on their own before their kill (not counted)
    int playedToTheEnd = 0;  // runs not killed, played to the end of their script
    int restoresChecked = 0; // kills after which a saved round was flagged and the restart resumed it
    int afterSave = 0;       // kills that came after the killed run had saved a round
    int midWrite = 0;        // kills that left a whole-file write's temporary behind
    int replaysSeen = 0;     // kept replays found whole after a kill
    int resumedSeen = 0;     // of them, replays of rounds resumed from a saved game
    int resumedRounds = 0;   // different resumed rounds among them
    int playedAgain = 0;     // resumed rounds' replays played again to their score
    int bestRaised = 0;      // kills after which the best score was higher than before
    int best = 0;
    int roundsCounted = 0; // finished rounds in the history at the end
    int leftoverTemporaries = 0;
    std::string failure; // empty when every kill passed
};

class Chain {
public:
    Chain(int index, uint64_t seed, int kills, fs::path dir)
        : _index(index), _seed(seed), _kills(kills), _dir(std::move(dir)) {}

    ChainResult run() {
        fs::remove_all(_dir);
        fs::create_directories(data());
        fs::create_directories(_dir / "pictures");
        _env = gameEnvironment(_dir / "pictures");
        // Half of the chains start with the lessons behind them, so that they reach whole rounds
        // early; the rest begin as a first start does, lessons and all.
        if (_index % 2 == 1) {
            std::lock_guard<std::mutex> lock(g_storeLock);
            eng::UserDefault::setStorePath((data() / "settings.sqlite").string());
            eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
            eng::UserDefault::getInstance()->flush();
            eng::UserDefault::destroyInstance();
            eng::UserDefault::setStorePath("");
        }
        if (!playToTheEnd(0)) return _result;
        for (int k = 1, attempt = 0; k <= _kills && _result.failure.empty();) {
            if (k % 10 == 0 && attempt == 0 && !playToTheEnd(k)) break;
            if (killOnce(k, attempt)) {
                if (k % 250 == 0) {
                    std::printf("chain %d: %d kills\n", _index, k);
                    std::fflush(stdout);
                }
                ++k;
                attempt = 0;
            } else if (++attempt == kMaxAttempts) {
                fail(k, "every one of " + std::to_string(kMaxAttempts) + " runs ended before its kill");
            }
        }
        _result.leftoverTemporaries = temporaryFiles(data());
        _result.resumedRounds = static_cast<int>(_resumed.size());
        if (_result.failure.empty()) playResumedAgain();
        std::printf("chain %d: a run %.3f s, of it %.3f s in play\n", _index, _runSeconds, _playSeconds);
        if (_result.failure.empty()) fs::remove_all(_dir / "snapshot");
        return _result;
    }

private:
    fs::path data() const { return _dir / "data"; }
    fs::path snapshot() const { return _dir / "snapshot"; }
    fs::path stats() const { return _dir / "frames.csv"; }

    // The script and delay of a kill's attempt: a run that ends on its own first (the back key on
    // the title menu quits the game) is played again with another.
    std::mt19937_64 rngFor(int kill, int attempt = 0) const {
        std::seed_seq seq{static_cast<uint32_t>(_seed), static_cast<uint32_t>(_seed >> 32),
                          static_cast<uint32_t>(_index), static_cast<uint32_t>(kill),
                          static_cast<uint32_t>(attempt)};
        return std::mt19937_64(seq);
    }

    void fail(int kill, const std::string& what) {
        std::ostringstream s;
        s << "chain " << _index << ", kill " << kill << ": " << what << "\n  data folder kept: " << data()
          << "\n  state right after the kill: " << snapshot() << "\n  script: " << (_dir / "play.txt");
        _result.failure = s.str();
    }

    std::vector<std::string> common(long seed) const {
        return {"--backend",  "null",          "--assets", LUMORA_TEST_ASSETS_ROOT,
                "--data-dir", data().string(), "--seed",   std::to_string(seed)};
    }

    // A play of a whole script, not killed: it must end cleanly within the time limit and leave
    // the settings as a kill must. These runs, one first and then one every tenth kill, show how
    // long a run lasts on this machine, and the kill delays are spread over that; they also catch
    // a hang or a crash in play on what the kills left.
    bool playToTheEnd(int k) {
        std::mt19937_64 rng = rngFor(k, kMaxAttempts);
        writeFile(_dir / "play.txt", ScriptWriter(rng).write(kPlayFrames));
        std::vector<std::string> args = common(static_cast<long>(rng() % 100000));
        args.insert(args.end(), {"--script", (_dir / "play.txt").string(), "--frames",
                                 std::to_string(kPlayFrames), "--stats", stats().string()});
        fs::remove(stats()); // the last run's, until this one's start opens it afresh
        const auto started = Clock::now();
        const pid_t pid = spawnGame(args, _env, _dir / "play.out", _dir / "play.err");
        if (pid < 0) {
            fail(k, "the game could not be started");
            return false;
        }
        const double inPlay = waitForFrames(pid, stats(), started);
        const Ended e = waitWithLimit(pid, started);
        // The first run may find cold caches and a later one a busy machine: the measure follows
        // every run played to its end.
        const double run = std::chrono::duration<double>(Clock::now() - started).count();
        const double play = inPlay > 0 ? run - inPlay : 0;
        _runSeconds = k == 0 ? run : 0.5 * (_runSeconds + run);
        _playSeconds = k == 0 ? play : 0.5 * (_playSeconds + play);
        if (!e.exitedWith(0) || !damageIn(_dir / "play.err").empty()) {
            fail(k, "a play run left to its end (before this kill) ended with " + e.describe() + "\n" +
                        e2e::readText(_dir / "play.err"));
            return false;
        }
        const Settings now = readSettings(data());
        std::string error;
        if (!now.readable || now.highScore < _last.highScore || now.highPhase < _last.highPhase ||
            (now.hasSavedGame && !wholeSavedRound(e2e::readText(data() / "ssai.ai"), error))) {
            fail(k, "a play run left to its end (before this kill) left the settings unreadable, a best "
                    "lowered or a flagged round not whole");
            return false;
        }
        if (const std::string fault = historyFault(now, _last); !fault.empty()) {
            fail(k, "a play run left to its end (before this kill): " + fault);
            return false;
        }
        _result.roundsCounted = static_cast<int>(now.totals.rounds);
        _last = now;
        _result.best = std::max(_result.best, now.highScore);
        ++_result.playedToTheEnd;
        return true;
    }

    // One kill and the restart after it; false when the run ended by itself before its kill (it
    // is then played again with another delay).
    bool killOnce(int k, int attempt) {
        std::mt19937_64 rng = rngFor(k, attempt);
        writeFile(_dir / "play.txt", ScriptWriter(rng).write(kPlayFrames));
        // Most kills come while the player plays, at a moment after the round has begun; the rest
        // anywhere in the run, the start's own writes among them.
        const bool inPlay = rng() % 4 != 0 && _playSeconds > 0;
        const double delay =
            std::uniform_real_distribution<double>(0, inPlay ? _playSeconds : _runSeconds)(rng);
        std::vector<std::string> args = common(static_cast<long>(rng() % 100000));
        args.insert(args.end(), {"--script", (_dir / "play.txt").string(), "--frames",
                                 std::to_string(kPlayFrames + kTailFrames), "--stats", stats().string()});

        const auto savedBefore = savedAt();
        fs::remove(stats()); // the last run's, until this one's start opens it afresh
        const auto started = Clock::now();
        const pid_t pid = spawnGame(args, _env, _dir / "play.out", _dir / "play.err");
        if (pid < 0) {
            fail(k, "the game could not be started");
            return true;
        }
        double from = 0;
        if (inPlay) from = std::max(0.0, waitForFrames(pid, stats(), started));
        std::this_thread::sleep_until(started + std::chrono::duration<double>(from + delay));
        kill(pid, SIGKILL);
        const Ended killed = waitWithLimit(pid, started);
        if (killed.exitedWith(0)) {
            ++_result.selfExits;
            return false;
        }
        if (!killed.killedBy(SIGKILL)) {
            fail(k, "the played run ended with " + killed.describe() + " before its kill\n" +
                        e2e::readText(_dir / "play.err"));
            return true;
        }
        if (const std::string t = damageIn(_dir / "play.err"); !t.empty()) {
            fail(k, "the played run (started on what the previous kill left) logged:\n" + t);
            return true;
        }
        ++_result.kills;
        if (savedAt() != savedBefore) ++_result.afterSave;
        return check(k, rng);
    }

    bool check(int k, std::mt19937_64& rng) {
        // What the kill left, kept apart: the restart below works on the data folder itself.
        fs::remove_all(snapshot());
        fs::create_directories(snapshot());
        for (const auto& entry : fs::directory_iterator(data()))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), snapshot() / entry.path().filename());
        if (temporaryFiles(snapshot()) > _temporariesBefore) ++_result.midWrite;

        const Settings left = readSettings(snapshot());
        if (!left.readable) {
            fail(k, "the settings store left by the kill cannot be read");
            return true;
        }
        // The best score and the furthest phase are only ever raised.
        if (left.highScore < _last.highScore || left.highPhase < _last.highPhase) {
            fail(k, "the best went down: score " + std::to_string(_last.highScore) + " -> " +
                        std::to_string(left.highScore) + ", phase " + std::to_string(_last.highPhase) +
                        " -> " + std::to_string(left.highPhase));
            return true;
        }
        if (left.highScore > _last.highScore) ++_result.bestRaised;
        if (const std::string fault = historyFault(left, _last); !fault.empty()) {
            fail(k, fault);
            return true;
        }
        const std::string saved = e2e::readText(snapshot() / "ssai.ai");
        if (left.hasSavedGame && !fs::exists(snapshot() / "ssai.ai")) {
            fail(k, "the settings say a saved game exists, and there is no ssai.ai");
            return true;
        }
        // Flagged or not (a resumed round leaves its file behind), a saved round is never torn.
        if (std::string error; fs::exists(snapshot() / "ssai.ai") && !wholeSavedRound(saved, error)) {
            fail(k, std::string("ssai.ai is not whole (") + error + "), and the settings say a saved game " +
                        (left.hasSavedGame ? "exists" : "does not exist") + ": " + saved);
            return true;
        }
        // A kept replay is whole whenever it is there, and the best one never beats the record (the
        // record is committed first; a kill between the two leaves the previous best replay).
        for (const char* name : {"replay_last.lmr", "replay_best.lmr"}) {
            if (!fs::exists(snapshot() / name)) continue;
            const std::string bytes = e2e::readText(snapshot() / name);
            std::string error;
            const auto r =
                replay::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
            if (!r) {
                fail(k, std::string(name) + " is not whole: " + error);
                return true;
            }
            ++_result.replaysSeen;
            if (RoundRecorder::resumesSavedGame(*r)) {
                if (!RoundRecorder::checkResumed(*r, error)) {
                    fail(k, std::string(name) + " of a resumed round: " + error);
                    return true;
                }
                ++_result.resumedSeen;
                if (std::find(_resumed.begin(), _resumed.end(), bytes) == _resumed.end())
                    _resumed.push_back(bytes);
            }
            if (std::string(name) == "replay_best.lmr" && r->finalScore > left.highScore) {
                fail(k, "the best round's replay scores " + std::to_string(r->finalScore) +
                            ", over the record " + std::to_string(left.highScore));
                return true;
            }
        }
        if (fs::exists(snapshot() / "shareImage.png")) {
            e2e::Picture picture;
            if (!e2e::loadPicture(snapshot() / "shareImage.png", picture)) {
                fail(k, "shareImage.png is not a whole picture");
                return true;
            }
        }

        // The restart: a short run that must end cleanly and log nothing wrong. When a round was
        // flagged, the run goes to the background at once, which saves the round it holds: the
        // restored one, read back exactly.
        std::vector<std::string> args = common(static_cast<long>(rng() % 100000));
        args.insert(args.end(), {"--frames", "3"});
        if (left.hasSavedGame) {
            writeFile(_dir / "restart.txt", "1 background\n");
            args.insert(args.end(), {"--script", (_dir / "restart.txt").string()});
        }
        const auto started = Clock::now();
        const pid_t pid = spawnGame(args, _env, _dir / "restart.out", _dir / "restart.err");
        if (pid < 0) {
            fail(k, "the restart could not be started");
            return true;
        }
        const Ended e = waitWithLimit(pid, started);
        if (!e.exitedWith(0)) {
            fail(k, "the restart ended with " + e.describe() + "\n" + e2e::readText(_dir / "restart.err"));
            return true;
        }
        if (const std::string t = troubleIn(_dir / "restart.err"); !t.empty()) {
            fail(k, "the restart logged:\n" + t);
            return true;
        }
        if (left.hasSavedGame) {
            if (e2e::readText(data() / "ssai.ai") != saved) {
                fail(k, "the restart did not resume the saved round: it saved\n  " +
                            e2e::readText(data() / "ssai.ai") + "\n  where the kill left\n  " + saved);
                return true;
            }
            // The restart's save replaced the file whole and left none of the temporaries that
            // killed saves before it had left.
            if (const int stale = temporaryFiles(data(), "ssai.ai"); stale > 0) {
                fail(k, std::to_string(stale) + " temporary files of ssai.ai are left after a save");
                return true;
            }
            ++_result.restoresChecked;
        }
        const Settings after = readSettings(data());
        // A restart that resumes a round counts nothing: the round has not ended.
        if (after.totals != left.totals || after.rounds != left.rounds) {
            fail(k, "the restart changed the history: rounds " + std::to_string(left.totals.rounds) + " -> " +
                        std::to_string(after.totals.rounds));
            return true;
        }
        if (!after.readable || after.highScore != left.highScore || after.highPhase != left.highPhase ||
            (left.hasSavedGame && !after.hasSavedGame)) {
            fail(k, "the restart changed the settings: best score " + std::to_string(left.highScore) +
                        " -> " + std::to_string(after.highScore) + ", phase " +
                        std::to_string(left.highPhase) + " -> " + std::to_string(after.highPhase) +
                        ", saved game " + std::to_string(left.hasSavedGame) + " -> " +
                        std::to_string(after.hasSavedGame));
            return true;
        }
        _last = after;
        _result.best = std::max(_result.best, after.highScore);
        _result.roundsCounted = static_cast<int>(after.totals.rounds);
        _temporariesBefore = temporaryFiles(data());
        return true;
    }

    // The resumed rounds' replays the kills left, played again: each to its recorded score with
    // every turn after the resume matching.
    void playResumedAgain() {
        for (size_t i = 0; i < _resumed.size() && i < kReplaysPlayedAgain; ++i) {
            const std::string& bytes = _resumed[_resumed.size() - 1 - i];
            const fs::path file = _dir / "resumed.lmr";
            writeFile(file, bytes);
            const std::vector<std::string> args = {
                "--backend", "null", "--assets", LUMORA_TEST_ASSETS_ROOT, "--replay", file.string()};
            const auto started = Clock::now();
            const pid_t pid = spawnGame(args, _env, _dir / "replay.out", _dir / "replay.err");
            if (pid < 0) {
                fail(_kills, "the replay of a resumed round could not be started");
                return;
            }
            const Ended e = waitWithLimit(pid, started);
            if (!e.exitedWith(0)) {
                fs::copy_file(file, _dir / "resumed-failed.lmr", fs::copy_options::overwrite_existing);
                fail(_kills, "the replay of a resumed round (kept as " +
                                 (_dir / "resumed-failed.lmr").string() + ") ended with " + e.describe() +
                                 "\n" + e2e::readText(_dir / "replay.out"));
                return;
            }
            ++_result.playedAgain;
        }
    }

    // When the saved round was last replaced (the epoch when there is none).
    fs::file_time_type savedAt() const {
        std::error_code ec;
        const auto t = fs::last_write_time(data() / "ssai.ai", ec);
        return ec ? fs::file_time_type{} : t;
    }

    static void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    int _index;
    uint64_t _seed;
    int _kills;
    fs::path _dir;
    std::vector<std::string> _env;
    double _runSeconds = 0;  // an unkilled play run, start to end
    double _playSeconds = 0; // the part of it after its frame statistics first showed
    Settings _last;
    int _temporariesBefore = 0;
    // The different replays of resumed rounds found after the kills, oldest first.
    std::vector<std::string> _resumed;
    ChainResult _result;
};

TEST(KillRunTest, GameKilledWhilePlayingRestartsWithEverythingSaved) {
    const long kills = std::max(1L, envNumber("LUMORA_KILLS", kDefaultKills));
    const long chains = std::clamp(envNumber("LUMORA_KILL_CHAINS", kDefaultChains), 1L, kills);
    const uint64_t seed = static_cast<uint64_t>(
        envNumber("LUMORA_KILL_SEED", static_cast<long>(std::random_device{}() % 1000000000)));
    std::printf("kill test: %ld kills in %ld chains, seed %llu (replay with LUMORA_KILL_SEED=%llu "
                "LUMORA_KILLS=%ld LUMORA_KILL_CHAINS=%ld)\n",
                kills, chains, (unsigned long long)seed, (unsigned long long)seed, kills, chains);
    std::fflush(stdout);

    const char* place = std::getenv("LUMORA_KILL_DIR");
    const fs::path root =
        place && *place ? fs::path(place) : fs::path(LUMORA_TEST_BINARY_DIR) / "e2e-work" / "kill";
    std::vector<ChainResult> results(static_cast<size_t>(chains));
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (long c = 0; c < chains; ++c) {
        const int share = static_cast<int>(kills / chains + (c < kills % chains ? 1 : 0));
        threads.emplace_back([&, c, share] {
            results[static_cast<size_t>(c)] =
                Chain(static_cast<int>(c), seed, share, root / ("chain-" + std::to_string(c))).run();
        });
    }
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    ChainResult total;
    for (const ChainResult& r : results) {
        total.kills += r.kills;
        total.selfExits += r.selfExits;
        total.playedToTheEnd += r.playedToTheEnd;
        total.restoresChecked += r.restoresChecked;
        total.midWrite += r.midWrite;
        total.afterSave += r.afterSave;
        total.bestRaised += r.bestRaised;
        total.replaysSeen += r.replaysSeen;
        total.resumedSeen += r.resumedSeen;
        total.resumedRounds += r.resumedRounds;
        total.playedAgain += r.playedAgain;
        total.best = std::max(total.best, r.best);
        total.roundsCounted += r.roundsCounted;
        total.leftoverTemporaries += r.leftoverTemporaries;
        EXPECT_TRUE(r.failure.empty()) << "seed " << seed << "\n" << r.failure;
    }
    std::printf(
        "kill test: %d kills in %.1f s (%d runs ended before their kill and were played again, %d "
        "runs played to their end); "
        "%d kills came after the run had saved a round, %d during a whole-file write; %d restarts "
        "resumed a saved round; the best score rose after %d kills (highest %d); %d finished rounds in "
        "the histories; %d temporary files left; %d kept replays found whole, %d of them of %d resumed "
        "rounds, %d of which played again to their score\n",
        total.kills, seconds, total.selfExits, total.playedToTheEnd, total.afterSave, total.midWrite,
        total.restoresChecked, total.bestRaised, total.best, total.roundsCounted, total.leftoverTemporaries,
        total.replaysSeen, total.resumedSeen, total.resumedRounds, total.playedAgain);
    EXPECT_EQ(total.kills, kills);
    // The play must reach what the kills are meant to hit: saved rounds to resume, and (in a
    // hundred kills or more; a few dozen may finish none) resumed rounds played to their end.
    EXPECT_GT(total.restoresChecked, 0);
    if (kills >= 100) {
        EXPECT_GT(total.playedAgain, 0);
    }
}

} // namespace
