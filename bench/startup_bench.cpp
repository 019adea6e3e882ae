// Start to first frame, and peak memory, of the game against the empty SDL2 + GLES2 + OpenAL
// program (bench_empty_frame), each run as its own process on the same driver (offscreen, OpenAL's
// null output) and window size, alternately, so that both see the same load.
//
//   bench_startup first-frame [RUNS]   lumora --headless --frames 1 on a fresh data folder: the time
//                                      from just before the process is spawned to the end of its
//                                      first presented frame (marked by first_frame_mark.so)
//   bench_startup memory [RUNS]        peak resident memory (the kernel's maximum RSS of the process)
//                                      of a scripted run from the title menu through a lost round to
//                                      the game-over panel and its share (tests/e2e/lost_round.txt,
//                                      seed 5, lessons done), against the empty program presenting
//                                      as many frames
//   bench_startup frames [RUNS]        the CPU time of every frame (--stats) of the scripted rounds
//                                      of the end-to-end tests (lessons.txt on a fresh install,
//                                      play.txt and lost_round.txt with the lessons done), each run
//                                      RUNS times (default 3): median, 99th percentile, the longest,
//                                      and every frame after the first over 4 ms in every run (a
//                                      third argument measures another build of the game instead)
//
// The first two print each run and then the medians, the spread and the ratio or difference. A third
// argument names another build of the game (an earlier commit, say), run the same way in the same
// rounds, for a before/after figure under the same load.
#include "engine/store/UserDefault.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    double firstFrameMs = -1;  // spawn to the end of the first presented frame
    long firstFrameHwmKb = -1; // peak resident memory at that moment
    long firstFrameRssKb = -1, heapUsedKb = -1, heapFreeKb = -1, heapMappedKb = -1; // and malloc's share
    long peakKb = -1; // peak resident memory of the whole process
    int status = -1;
};

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

Run spawnAndWait(const std::vector<std::string>& args, const fs::path& work) {
    const fs::path mark = work / "first-frame.txt";
    fs::remove(mark);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("LD_PRELOAD=", 0) == 0 || s.rfind("LUMORA_FIRST_FRAME_MARK=", 0) == 0 ||
            s.rfind("SDL_VIDEODRIVER=", 0) == 0 || s.rfind("ALSOFT_DRIVERS=", 0) == 0 ||
            s.rfind("XDG_PICTURES_DIR=", 0) == 0)
            continue;
        env.push_back(s);
    }
    env.push_back("LD_PRELOAD=" LUMORA_MARK_LIBRARY);
    env.push_back("LUMORA_FIRST_FRAME_MARK=" + mark.string());
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("ALSOFT_DRIVERS=null");
    env.push_back("XDG_PICTURES_DIR=" + (work / "pictures").string());
    std::vector<char*> envp, argv;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    for (auto& s : argCopy)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (work / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    Run run;
    const long long start = monotonicNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    std::ifstream in(mark);
    long long at = 0;
    if (in >> at >> run.firstFrameHwmKb >> run.firstFrameRssKb >> run.heapUsedKb >> run.heapFreeKb >>
        run.heapMappedKb)
        run.firstFrameMs = (double)(at - start) / 1e6;
    if (run.status != 0)
        std::fprintf(stderr, "%s exited with %d (output in %s)\n", argv[0], run.status, log.c_str());
    return run;
}

// A data folder with the lessons done, so that the round is the same every time.
void prepareData(const fs::path& data, bool lessonsDone) {
    fs::remove_all(data);
    fs::create_directories(data);
    if (!lessonsDone) return;
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath((data / "settings.sqlite").string());
    eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
    eng::UserDefault::getInstance()->flush();
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath("");
}

struct Spread {
    double median, low, high;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {0, 0, 0};
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void printLoad() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

} // namespace

// Every scripted round RUNS times with --stats. A seeded, scripted run does the same work in the
// same frame each time, while the shared machine's stalls (another process taking the core) land
// anywhere: the per-frame minimum over the runs is the frame's own cost, the maximum what one run
// saw. Returns false when a run fails.
bool frames(int runs, const fs::path& work, const std::string& game) {
    struct Round {
        const char* script;
        const char* seed;
        int frames;
        bool lessonsDone;
    } rounds[] = {
        {"lessons.txt", "5", 2100, false}, {"play.txt", "4", 560, true}, {"lost_round.txt", "5", 1300, true}};
    const fs::path data = work / "data", stats = work / "stats.csv";
    for (const Round& r : rounds) {
        std::vector<double> least(r.frames + 1, 1e9), most(r.frames + 1, 0);
        int maxDrawCalls = 0;
        for (int i = 0; i < runs; ++i) {
            prepareData(data, r.lessonsDone);
            const Run run = spawnAndWait(
                {game, "--headless", "--assets", LUMORA_ASSETS_ROOT, "--data-dir", data.string(), "--frames",
                 std::to_string(r.frames), "--seed", r.seed, "--script",
                 std::string(LUMORA_ASSETS_ROOT "/tests/e2e/") + r.script, "--stats", stats.string()},
                work);
            if (run.status != 0) return false;
            std::ifstream in(stats);
            std::string line;
            std::getline(in, line);
            while (std::getline(in, line)) {
                int frame = 0, drawCalls = 0, quads = 0;
                double ms = 0, wallMs = 0;
                if (std::sscanf(line.c_str(), "%d,%lf,%lf,%d,%d", &frame, &ms, &wallMs, &drawCalls, &quads) !=
                        5 ||
                    frame < 1 || frame > r.frames)
                    continue;
                least[frame] = std::min(least[frame], ms);
                most[frame] = std::max(most[frame], ms);
                if (frame > 1) maxDrawCalls = std::max(maxDrawCalls, drawCalls);
            }
        }
        // The first frame is the start-up's (bench_startup first-frame).
        std::vector<double> own(least.begin() + 2, least.end()), seen(most.begin() + 2, most.end());
        std::string over;
        for (int f = 2; f <= r.frames; ++f)
            if (least[f] > 4.0 && least[f] < 1e9)
                over += " " + std::to_string(f) + " (" + std::to_string(least[f]).substr(0, 5) + ")";
        std::sort(own.begin(), own.end());
        std::sort(seen.begin(), seen.end());
        auto at = [](const std::vector<double>& v, double q) {
            return v[std::min(v.size() - 1, (size_t)(v.size() * q))];
        };
        std::printf(
            "%s (seed %s, %d frames, %d run%s), frames 2-%d, ms: per-frame minimum: median %.3f, 99th "
            "percentile %.3f, longest %.2f; one run's worst: 99th percentile %.3f, longest %.2f; most draw "
            "calls %d\n  frames over 4 ms in every run:%s\n",
            r.script, r.seed, r.frames, runs, runs == 1 ? "" : "s", r.frames, at(own, 0.5), at(own, 0.99),
            own.back(), at(seen, 0.99), seen.back(), maxDrawCalls, over.empty() ? " none" : over.c_str());
    }
    return true;
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "first-frame";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : (what == "first-frame" ? 15 : 3);
    if (what != "first-frame" && what != "memory" && what != "frames") {
        std::fprintf(stderr, "usage: %s first-frame|memory|frames [RUNS [OTHER_GAME]]\n", argv[0]);
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("lumora-startup-" + std::to_string(getpid()));
    fs::create_directories(work / "pictures");
    if (what == "frames") {
        printLoad();
        const bool ok = frames(runs, work, argc > 3 ? argv[3] : LUMORA_GAME);
        printLoad();
        if (ok) fs::remove_all(work); // a failed run's output stays to be read
        return ok ? 0 : 1;
    }
    const fs::path data = work / "data";
    const bool memory = what == "memory";
    const std::string frameCount = memory ? "1300" : "1";

    std::vector<std::string> game = {LUMORA_GAME,  "--headless",  "--assets", LUMORA_ASSETS_ROOT,
                                     "--data-dir", data.string(), "--frames", frameCount};
    if (memory) {
        for (const char* a : {"--seed", "5", "--script", LUMORA_ASSETS_ROOT "/tests/e2e/lost_round.txt"})
            game.push_back(a);
    }
    std::vector<std::string> other;
    if (argc > 3) {
        other = game;
        other[0] = argv[3];
    }
    const std::vector<std::string> empty = {LUMORA_EMPTY, "--frames", frameCount, "--size", "540x960"};

    printLoad();
    Run lastGame, lastEmpty;
    std::vector<double> otherMs, otherPeak;
    std::vector<double> gameMs, emptyMs, gamePeak, emptyPeak, gameFirstPeak, emptyFirstPeak;
    // One unmeasured run of each first, so that both start from warm file caches.
    prepareData(data, memory);
    spawnAndWait(game, work);
    spawnAndWait(empty, work);
    std::printf("%4s %14s %14s %14s %14s %14s %14s\n", "run", "game ms", "empty ms", "game peak MB",
                "empty peak MB", "game@1st MB", "empty@1st MB");
    for (int i = 0; i < runs; ++i) {
        prepareData(data, memory);
        const Run g = spawnAndWait(game, work);
        const Run e = spawnAndWait(empty, work);
        if (!other.empty()) {
            prepareData(data, memory);
            const Run o = spawnAndWait(other, work);
            if (o.status != 0 || o.firstFrameMs < 0) {
                std::fprintf(stderr, "run %d of %s failed\n", i + 1, other[0].c_str());
                return 1;
            }
            otherMs.push_back(o.firstFrameMs);
            otherPeak.push_back(o.peakKb / 1024.0);
        }
        if (g.status != 0 || e.status != 0 || g.firstFrameMs < 0 || e.firstFrameMs < 0) {
            std::fprintf(stderr, "run %d failed (game %d, empty %d)\n", i + 1, g.status, e.status);
            return 1;
        }
        lastGame = g;
        lastEmpty = e;
        gameMs.push_back(g.firstFrameMs);
        emptyMs.push_back(e.firstFrameMs);
        gamePeak.push_back(g.peakKb / 1024.0);
        emptyPeak.push_back(e.peakKb / 1024.0);
        gameFirstPeak.push_back(g.firstFrameHwmKb / 1024.0);
        emptyFirstPeak.push_back(e.firstFrameHwmKb / 1024.0);
        std::printf("%4d %14.1f %14.1f %14.1f %14.1f %14.1f %14.1f\n", i + 1, g.firstFrameMs, e.firstFrameMs,
                    gamePeak.back(), emptyPeak.back(), gameFirstPeak.back(), emptyFirstPeak.back());
    }
    std::printf(
        "at the first frame, last run (MB): resident %.1f / %.1f; malloc in use %.1f / %.1f, freed but kept "
        "%.1f / %.1f, in mmapped blocks %.1f / %.1f (game / empty)\n",
        lastGame.firstFrameRssKb / 1024.0, lastEmpty.firstFrameRssKb / 1024.0, lastGame.heapUsedKb / 1024.0,
        lastEmpty.heapUsedKb / 1024.0, lastGame.heapFreeKb / 1024.0, lastEmpty.heapFreeKb / 1024.0,
        lastGame.heapMappedKb / 1024.0, lastEmpty.heapMappedKb / 1024.0);
    printLoad();
    const Spread gm = spread(gameMs), em = spread(emptyMs), gp = spread(gamePeak), ep = spread(emptyPeak);
    std::printf("start to first frame: game %.1f ms (%.1f-%.1f), empty %.1f ms (%.1f-%.1f), ratio %.2f x\n",
                gm.median, gm.low, gm.high, em.median, em.low, em.high, gm.median / em.median);
    std::printf("peak RSS%s: game %.1f MB (%.1f-%.1f), empty %.1f MB (%.1f-%.1f), difference %+.1f MB\n",
                memory ? " of the scripted round" : " to the first frame", gp.median, gp.low, gp.high,
                ep.median, ep.low, ep.high, gp.median - ep.median);
    if (!other.empty()) {
        const Spread om = spread(otherMs), op = spread(otherPeak);
        std::printf(
            "%s: first frame %.1f ms (%.1f-%.1f), ratio %.2f x; peak RSS %.1f MB, difference %+.1f MB\n",
            other[0].c_str(), om.median, om.low, om.high, om.median / em.median, op.median,
            op.median - ep.median);
    }
    fs::remove_all(work);
    return 0;
}
