#pragma once
// What the end-to-end tests of the executable share: one run of the executable with its command
// line, shell quoting, whole-file reads, and the screenshots the runs leave, decoded.
#include "engine/render/ImageIO.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace e2e {

// `s` as one word for the shell, whatever it holds.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the executable on the tests' assets with `args`, its standard output into `out` and its
// standard error into `err` (with the output when `err` is empty), and returns its exit status (-1
// when it did not exit). Pictures the run shares go to a "pictures" folder beside `out`, never into
// the user's own pictures folder.
inline int runGame(const std::vector<std::string>& args, const std::filesystem::path& out,
                   const std::filesystem::path& err = {}) {
    std::string cmd = "XDG_PICTURES_DIR=" + quote((out.parent_path() / "pictures").string()) + " " +
                      quote(LUMORA_EXECUTABLE) + " --assets " + quote(LUMORA_TEST_ASSETS_ROOT);
    for (const auto& a : args)
        (cmd += ' ') += quote(a);
    cmd += " >" + quote(out.string()) + (err.empty() ? std::string(" 2>&1") : " 2>" + quote(err.string()));
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A decoded screenshot, RGBA, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at (x, y), y counted from the top row.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Mean of one channel over a box given from the top-left corner.
    double mean(int channel, int x0, int y0, int w, int h) const {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                sum += at(x, y)[channel];
        return sum / (static_cast<double>(w) * h);
    }
};

inline bool loadPicture(const std::filesystem::path& path, Picture& out) {
    const std::string bytes = readText(path);
    return !bytes.empty() && eng::image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                out.rgba, out.width, out.height);
}

} // namespace e2e
