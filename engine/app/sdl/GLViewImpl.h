#pragma once
// The desktop window and its OpenGL ES 2 context, on SDL2. Sizes are in points for the game; the
// drawable is in pixels (more than one pixel per point on a HiDPI screen). Headless runs use SDL's
// offscreen driver, which still gives a real GL context.
#include "engine/app/WindowLayout.h"
#include "engine/core/GLView.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace eng {

struct RunOptions;

class GLViewImpl : public GLView {
public:
    // How the window is sized. A fixed window is exactly its size in points (headless runs and
    // --size). A fitted one opens at the largest size of the game's shape that fits the screen's
    // usable area (or at the size it had when it last closed, kept in `rememberFile`), may be
    // resized and maximised, and shows the game in the largest box of its shape with bars beside.
    struct Sizing {
        bool fitted = false;
        std::string rememberFile; // "" : nothing is remembered
        // The usable area in the screen's coordinates; 0 × 0: ask the display.
        int usableWidth = 0, usableHeight = 0;
    };
    // The window of the run: fixed for headless runs and --size, else fitted; nullptr when no
    // window or GL context can be had.
    static GLViewImpl* create(const std::string& name);
    static GLViewImpl* create(const std::string& name, const Size& sizeInPoints);
    static GLViewImpl* create(const std::string& name, const Size& sizeInPoints, const Sizing& sizing);
    // The sizing of a run with these options, its remembered size in the writable folder.
    static Sizing sizingFor(const RunOptions& options);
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
    WindowBox getViewportInPixels() const override { return _viewport; }
    void setTitle(const std::string& title) override;
    bool hasVSync() const { return _vsync; }
    bool isFitted() const { return _sizing.fitted; }
    // Re-reads the drawable size (after a resize, or a move to a screen of another density).
    void updateDrawableSize();
    // Writes the window's size (its size before a maximise) to the remember file, for the next run.
    void rememberSize();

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
    // The fitted window's opening size and limits, once it exists (its borders are known then).
    void placeFittedWindow();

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
    Sizing _sizing;
    WindowBox _viewport;
    // The window's size while neither maximised nor full screen: what is remembered.
    int _restoredWidth = 0, _restoredHeight = 0;
};

} // namespace eng
