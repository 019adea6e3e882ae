#pragma once
// A real GLES 2 context for tests and benchmarks: one hidden SDL window (use the "offscreen"
// video driver headless), made current once per process, with the engine's renderer attached and
// helpers to read pixels back. Points map 1:1 onto pixels.
//
//   auto* gl = GLTestContext::get();          // nullptr when no context can be made
//   gl->setSize(200, 100);                     // viewport and projection
//   gl->render(scene);                         // Renderer::renderScene
//   eng::Color4B c = gl->pixel(10, 20);        // from the bottom-left corner
#include "engine/Engine.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora_test {

class GLTestContext {
public:
    static GLTestContext* get();

    // Viewport of w × h pixels showing w × h points (at most 1024 × 1600, the window's size).
    void setSize(int w, int h);
    int width() const { return _w; }
    int height() const { return _h; }
    eng::Renderer* renderer() const;
    void render(eng::Scene* scene);
    // The default framebuffer's pixel at (x, y), origin bottom-left.
    eng::Color4B pixel(int x, int y) const;
    // The whole framebuffer, rows from the bottom.
    std::vector<uint8_t> readAll() const;
    // Counts pixels inside [x0, x1) × [y0, y1) whose colour is not the clear colour (black).
    int inkCount(int x0, int y0, int x1, int y1) const;

private:
    GLTestContext() = default;
    bool create();
    void* _window = nullptr;
    void* _context = nullptr;
    int _w = 0, _h = 0;
};

// Colour distance helper: each channel within `tolerance`.
inline bool near(const eng::Color4B& a, const eng::Color4B& b, int tolerance = 8) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

// A solid w × h picture in straight alpha, optionally with four coloured quadrants
// (top-left, top-right, bottom-left, bottom-right) when `quadrants` is given.
std::vector<uint8_t> solidPixels(int w, int h, eng::Color4B color);
std::vector<uint8_t> quadrantPixels(int w, int h, eng::Color4B tl, eng::Color4B tr, eng::Color4B bl,
                                    eng::Color4B br);

} // namespace lumora_test

#if !defined(LUMORA_NO_GTEST) && __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>

namespace lumora_test {

// Fixture: a clean director and caches around each test, the GL context ready (the test is skipped
// when no context can be made), and the autorelease pool drained at the end.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumora_test::resetProcessState();
        gl = GLTestContext::get();
        if (!gl) GTEST_SKIP() << "no GLES 2 context (set SDL_VIDEODRIVER=offscreen)";
        gl->setSize(200, 200);
    }
    void TearDown() override { lumora_test::resetProcessState(); }
    // A scene of the current size, not run by the director.
    eng::Scene* makeScene() {
        eng::Scene* s = eng::Scene::create();
        s->setContentSize(eng::Size((float)gl->width(), (float)gl->height()));
        return s;
    }
    GLTestContext* gl = nullptr;
};

// The same, with a fresh temporary folder for the files a test writes, removed afterwards.
class GLTestWithFolder : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
    }
    TempDir folder;
    std::string dir;
};

} // namespace lumora_test
#endif
