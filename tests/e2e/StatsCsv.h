#pragma once
// The lines of a --stats file, read once, for tests that check every frame of a run against a
// budget (draw calls, main-thread time, textures in GL) and may share one run for all of them.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct StatsLine {
    int frame = 0;
    double cpuMs = 0, wallMs = 0;
    unsigned drawCalls = 0, quads = 0;
    size_t textureBytes = 0;
    std::string screen;
};

inline constexpr const char* kStatsHeader = "frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen";

// Every line of the file after its header, in order. `error` says what was wrong when the file is
// missing, its header is not the one above or a line does not parse (the lines before it are
// kept); empty when all is well.
inline std::vector<StatsLine> readStats(const std::string& path, std::string& error) {
    std::vector<StatsLine> lines;
    std::ifstream in(path);
    std::string text;
    if (!std::getline(in, text)) {
        error = path + ": missing or empty";
        return lines;
    }
    if (text != kStatsHeader) {
        error = path + ": header '" + text + "'";
        return lines;
    }
    error.clear();
    while (std::getline(in, text)) {
        StatsLine line;
        char screen[64] = {};
        if (std::sscanf(text.c_str(), "%d,%lf,%lf,%u,%u,%zu,%63s", &line.frame, &line.cpuMs, &line.wallMs,
                        &line.drawCalls, &line.quads, &line.textureBytes, screen) != 7) {
            error = path + ": line '" + text + "'";
            return lines;
        }
        line.screen = screen;
        lines.push_back(line);
    }
    return lines;
}

// The line of each screen with the most of `field`, by screen name.
template <class Field>
std::map<std::string, StatsLine> mostPerScreen(const std::vector<StatsLine>& lines, Field field) {
    std::map<std::string, StatsLine> most;
    for (const StatsLine& line : lines) {
        auto it = most.find(line.screen);
        if (it == most.end() || field(line) > field(it->second)) most[line.screen] = line;
    }
    return most;
}

} // namespace e2e
