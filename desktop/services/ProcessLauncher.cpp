/*
 * Starts helper programs through posix_spawnp and collects their exit. A detached start puts the
 * child's pid in a shared list, and each later start first polls that list, so finished children
 * do not pile up as zombies. The capturing path keeps its child off the list and waits for it
 * itself, so the poll cannot take its exit status.
 */
#include "desktop/services/ProcessLauncher.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace desktop {

namespace {

// Children of spawnDetached that have not been reaped yet. Only these are waited for, so that
// children started by other parts of the program are never taken from them.
std::vector<pid_t>& pendingChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

// The pointers borrow the strings of `args`, which must stay alive and unchanged until the spawn
// call returns. The closing null ends the vector, as exec requires.
std::vector<char*> toArgv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Spawns with stdin from /dev/null and, when `stdoutFd` >= 0, stdout into it. -1 on failure.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd) {
    if (args.empty() || args[0].empty()) return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate on stdout loses close-on-exec, so it survives in the child while the pipe's
    // own descriptors close.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    std::vector<char*> argv = toArgv(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) {
        ENG_WARN("cannot start %s: %s", args[0].c_str(), strerror(rc));
        return -1;
    }
    return pid;
}

} // namespace

size_t reapFinishedChildren() {
    auto& pids = pendingChildren();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        // A result of 0 means still running; that pid stays for the next poll, as does one whose
        // wait was interrupted.
        const pid_t r = waitpid(*it, &status, WNOHANG);
        // Finished, or no longer ours to wait for (ECHILD): forget it either way.
        if (r == *it || (r < 0 && errno != EINTR))
            it = pids.erase(it);
        else
            ++it;
    }
    return pids.size();
}

bool spawnDetached(const std::vector<std::string>& argv) {
    reapFinishedChildren();
    const pid_t pid = spawn(argv, -1);
    if (pid < 0) return false;
    pendingChildren().push_back(pid);
    return true;
}

bool spawnOpener(const std::vector<std::string>& argv) {
    auto isSet = [](const char* name) {
        const char* v = getenv(name);
        return v != nullptr && v[0] != '\0';
    };
    const char* driver = getenv("SDL_VIDEODRIVER");
    const bool headless =
        driver != nullptr && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
    // An empty variable counts as unset, and a headless driver wins even when DISPLAY is set.
    if (headless || (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))) {
        ENG_LOG("no desktop session: not opening %s", argv.size() > 1 ? argv[1].c_str() : "");
        return false;
    }
    return spawnDetached(argv);
}

std::string runAndCapture(const std::vector<std::string>& argv, size_t maxBytes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(argv, fds[1]);
    // The parent must drop its write end, or the read below would never see end of file.
    close(fds[1]);
    std::string out;
    if (pid >= 0) {
        char buf[512];
        for (;;) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Reading goes on past the limit so the child does not block on a full pipe. With 4000
            // of 4096 bytes held, a 512-byte read adds 96.
            if (out.size() < maxBytes)
                out.append(buf, std::min(static_cast<size_t>(n), maxBytes - out.size()));
        }
    }
    close(fds[0]);
    if (pid < 0) return {};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

} // namespace desktop
