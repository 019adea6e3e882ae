#pragma once
// What the tests, benchmarks and art tools share: a temporary folder that removes itself, the one
// reset of every singleton between two tests, plain pictures and sprite frames of known sizes
// under the names the code asks for, and a 1/60 s frame stepper.
#include "engine/base/Math.h"

#include <string>

namespace eng {
class Texture2D;
}

namespace lumora_test {

constexpr float kFrame = 1.f / 60.f;

// A fresh folder under /tmp (or /dev/shm when it is writable and `inMemory`), removed with all its
// contents when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "lumora-test", bool inMemory = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Empty when no folder could be made.
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// The state of a freshly started process: the scene gone, the pool drained, every singleton reset
// (newest first) and the settings store pointed nowhere.
void resetProcessState();

// A w × h texture of opaque white pixels.
eng::Texture2D* solidTexture(int w, int h);
// The key the texture cache stores a picture path under (its full path when the file exists).
std::string textureKey(const std::string& path);
// Puts a plain w × h picture into the texture cache under `path`, so the code finds it there.
void addPicture(const std::string& path, int w, int h);
// Adds a sprite frame `name` of w × h points on its own texture (of texW × texH pixels, default
// the frame's size).
void addFrame(const std::string& name, int w, int h, int texW = 0, int texH = 0);
// Runs n frames of exactly 1/60 s.
void stepFrames(int n);

} // namespace lumora_test
