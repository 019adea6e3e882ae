// Preloaded into the game and into the empty baseline alike (LD_PRELOAD): when the first frame
// has been presented and finished on the GPU, it writes the monotonic clock in nanoseconds and
// the process's peak and current resident memory so far (kB) to the file $LUMORA_FIRST_FRAME_MARK,
// followed by what malloc holds at that moment (kB): in use, freed but kept, in mmapped blocks.
// Neither program knows it is there, so both are timed the same way.
#include <dlfcn.h>
#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct SDL_Window;

namespace {

long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, field, n) && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static bool marked = false;
    if (real) real(window);
    if (marked) return;
    marked = true;
    using Finish = void (*)();
    if (auto finish = reinterpret_cast<Finish>(dlsym(RTLD_DEFAULT, "glFinish"))) finish();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* file = std::getenv("LUMORA_FIRST_FRAME_MARK");
    if (!file) return;
    if (FILE* out = std::fopen(file, "w")) {
        const struct mallinfo2 heap = mallinfo2();
        std::fprintf(out, "%lld %ld %ld %zu %zu %zu\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                     statusKb("VmHWM"), statusKb("VmRSS"), heap.uordblks / 1024, heap.fordblks / 1024,
                     heap.hblkhd / 1024);
        std::fclose(out);
    }
}
