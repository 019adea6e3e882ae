#pragma once
// The desktop window and its OpenGL ES 2 context, on SDL2. Sizes are in points for the game; the
// drawable is in pixels (more than one pixel per point on a HiDPI screen). Headless runs use SDL's
// offscreen driver, which still gives a real GL context.
#include "engine/core/GLView.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace eng {

class GLViewImpl : public GLView {
public:
    // A window of the run's size (--size, else 540 × 960 points); nullptr when no window or GL
    // context can be had.
    static GLViewImpl* create(const std::string& name);
    static GLViewImpl* create(const std::string& name, const Size& sizeInPoints);
    ~GLViewImpl() override;

    Size getFrameSize() const override { return _frameSize; }
    float getContentScale() const override { return _contentScale; }
    const std::string& getViewName() const override { return _name; }
    bool isOpenGLReady() const override { return _context != nullptr; }
    void swapBuffers() override;
    // Asks the application loop to close the window after this frame.
    void end() override { _closeRequested = true; }
    bool isCloseRequested() const override { return _closeRequested; }

    // The drawable in pixels.
    int getPixelsWide() const override { return _pixelsWide; }
    int getPixelsHigh() const override { return _pixelsHigh; }
    bool hasVSync() const { return _vsync; }
    // Re-reads the drawable size (after the window moved to a screen of another density).
    void updateDrawableSize();

    // Window coordinates (what SDL reports for the mouse, origin top-left) to points (origin
    // bottom-left, y up); and the same for SDL's normalised finger coordinates (0…1).
    Vec2 windowToPoints(float x, float y) const;
    Vec2 normalizedToPoints(float x, float y) const;

    SDL_Window* getWindow() const { return _window; }
    uint32_t getWindowID() const;
    void makeCurrent();

protected:
    GLViewImpl() = default;
    friend struct Creator;
    bool initWithName(const std::string& name, const Size& sizeInPoints);

    std::string _name;
    Size _frameSize;
    float _contentScale = 1.f;
    int _pixelsWide = 0, _pixelsHigh = 0;
    SDL_Window* _window = nullptr;
    void* _context = nullptr; // SDL_GLContext
    bool _vsync = false;
    bool _offscreen = false; // SDL's offscreen driver (headless runs)
    bool _closeRequested = false;
    bool _videoInitialised = false;
};

} // namespace eng
