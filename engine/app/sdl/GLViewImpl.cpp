/*
 * Opens an SDL2 window with an OpenGL ES 2 context and keeps its size in points, its drawable in
 * pixels and the game's viewport in step. A sizing is chosen first; initialisation then creates
 * the window and context, places a fitted window, sets the swap interval and measures the
 * drawable. The measured pixel size and viewport are cached, and pointer conversion reads them, so
 * they must be refreshed after each resize. Whether the window is fitted decides between
 * letterboxing and filling the whole drawable.
 */
#include "engine/app/sdl/GLViewImpl.h"
#include "engine/base/Create.h"

#include "engine/store/FileUtils.h"
#include "engine/app/RunOptions.h"
#include "engine/base/Log.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace eng {

// Headless runs and runs with an explicit size get the default sizing: a fixed window with no
// remember file, so they neither read nor overwrite the size kept for ordinary runs.
GLViewImpl::Sizing GLViewImpl::sizingFor(const RunOptions& options) {
    Sizing sizing;
    if (options.headless || options.hasSize) return sizing;
    sizing.fitted = true;
    sizing.rememberFile = FileUtils::getInstance()->getWritablePath() + "window.txt";
    return sizing;
}

GLViewImpl* GLViewImpl::create(const std::string& name) {
    const RunOptions& o = RunOptions::current();
    return create(name, Size((float)o.width, (float)o.height), sizingFor(o));
}

GLViewImpl* GLViewImpl::create(const std::string& name, const Size& sizeInPoints) {
    return create(name, sizeInPoints, Sizing());
}

GLViewImpl* GLViewImpl::create(const std::string& name, const Size& sizeInPoints, const Sizing& sizing) {
    return createInitializedWith<GLViewImpl>([&](GLViewImpl& view) {
        // Must come before initWithName, which reads the sizing to choose the window flags and to
        // decide on placement.
        view._sizing = sizing;
        return view.initWithName(name, sizeInPoints);
    });
}

namespace {

void setContextAttributes(const GLContextAttrs& a, int depth, int stencil) {
    // SDL keeps these attributes globally, so each attempt starts from the defaults. They must be
    // set before the window is created, because its pixel format is chosen then.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

bool GLViewImpl::initWithName(const std::string& name, const Size& sizeInPoints) {
    _name = name;
    // At least one point each way: the content scale divides by the width, and SDL needs a
    // positive window size.
    _frameSize = Size(std::max(1.f, sizeInPoints.width), std::max(1.f, sizeInPoints.height));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENG_ERROR("window: cannot start the video system: %s", SDL_GetError());
        return false;
    }
    // Set as soon as the start succeeds, so that the destructor gives the subsystem back even when
    // a later step fails.
    _videoInitialised = true;

    const GLContextAttrs wanted = GLView::getGLContextAttrs();
    // Some drivers have no 24-bit depth or no stencil; the game draws in 2D, so a smaller depth
    // buffer is an acceptable fallback, and then none at all.
    const int depthStencil[][2] = {{wanted.depthBits, wanted.stencilBits}, {16, wanted.stencilBits}, {0, 0}};
    // The first pair that yields both a window and a context wins. With 24 and 8 bits wanted, the
    // attempts are 24/8, 16/8 and 0/0. A window whose context fails is destroyed, since its pixel
    // format cannot change afterwards.
    for (const auto& ds : depthStencil) {
        setContextAttributes(wanted, ds[0], ds[1]);
        // A fitted window is placed and sized before it shows, once its borders are known.
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                             (_sizing.fitted ? SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE : SDL_WINDOW_SHOWN);
        _window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   (int)_frameSize.width, (int)_frameSize.height, flags);
        if (!_window) continue;
        _context = SDL_GL_CreateContext(_window);
        if (_context) break;
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (!_context) {
        ENG_ERROR("window: no OpenGL ES 2.0 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    if (_sizing.fitted) placeFittedWindow();
    // Headless runs advance by a fixed step as fast as they can; a window waits for the display.
    _offscreen = SDL_GetCurrentVideoDriver() && std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
    if (_offscreen) {
        SDL_GL_SetSwapInterval(0);
    } else {
        // On a fast display wait for every second (or third) refresh, to stay near 60 frames a second.
        SDL_DisplayMode mode;
        int interval = 1;
        // 144 Hz gives 2.4, rounded to 2, so 72 frames a second; 165 Hz gives 2.75, rounded to 3,
        // so 55. Below 90 Hz, or when the rate is unknown (0), the interval stays 1.
        if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate >= 90)
            interval = std::max(1, (int)std::lround(mode.refresh_rate / 60.0));
        // False when the driver refuses the interval; the desktop loop then paces frames by
        // sleeping.
        _vsync = SDL_GL_SetSwapInterval(interval) == 0;
    }
    // Comes after placement, so that the pixels, viewport and scale are not taken from the
    // provisional size the window was created with.
    updateDrawableSize();
    ENG_LOG("window \"%s\": %g x %g points, %d x %d pixels, %s", name.c_str(), _frameSize.width,
            _frameSize.height, _pixelsWide, _pixelsHigh, _vsync ? "vsync" : "no vsync");
    return true;
}

namespace {

// The usable area of the display the window is on (the whole screen but the panels and docks).
SDL_Rect usableArea(SDL_Window* window) {
    SDL_Rect area{0, 0, 0, 0};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    // Falls back to the full desktop size at the origin. If that fails too, the area can still be
    // empty, which the caller checks.
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display, &mode) == 0) area = SDL_Rect{0, 0, mode.w, mode.h};
    }
    return area;
}

} // namespace

void GLViewImpl::placeFittedWindow() {
    SDL_Rect area = usableArea(_window);
    // Overrides the size only; the origin still comes from the display.
    if (_sizing.usableWidth > 0 && _sizing.usableHeight > 0)
        area = SDL_Rect{area.x, area.y, _sizing.usableWidth, _sizing.usableHeight};
    if (area.w <= 0 || area.h <= 0) area = SDL_Rect{0, 0, (int)_frameSize.width, (int)_frameSize.height};
    // The window's frame (title bar, borders) is part of what must fit.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    // An area of 1920 x 1040 with a 30-unit title bar and 1-unit borders leaves 1918 x 1009.
    const int usableW = std::max(1, area.w - left - right), usableH = std::max(1, area.h - top - bottom);

    std::optional<RememberedWindow> remembered;
    if (!_sizing.rememberFile.empty() && FileUtils::getInstance()->isFileExist(_sizing.rememberFile))
        remembered =
            window::parseRemembered(FileUtils::getInstance()->getStringFromFile(_sizing.rememberFile));
    const WindowBox open = window::openingSize(_frameSize, usableW, usableH, remembered);
    const WindowBox least = window::minimumSize(_frameSize, usableW, usableH);
    SDL_SetWindowMinimumSize(_window, least.width, least.height);
    SDL_SetWindowSize(_window, open.width, open.height);
    // SDL positions the client area, not the frame, hence the added left and top borders.
    SDL_SetWindowPosition(_window, area.x + left + (usableW - open.width) / 2,
                          area.y + top + (usableH - open.height) / 2);
    // Recorded before maximising: updateDrawableSize skips a maximised window, so this is the size
    // that rememberSize would then write.
    _restoredWidth = open.width;
    _restoredHeight = open.height;
    if (remembered && remembered->maximized) SDL_MaximizeWindow(_window);
    SDL_ShowWindow(_window);
    ENG_LOG("window: %d x %d of a usable %d x %d%s", open.width, open.height, usableW, usableH,
            remembered ? " (as last time)" : "");
}

void GLViewImpl::rememberSize() {
    // Needs the window still alive, as the maximised state is read from it.
    if (!_window || !_sizing.fitted || _sizing.rememberFile.empty() || _restoredWidth <= 0) return;
    RememberedWindow r{_restoredWidth, _restoredHeight,
                       (SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED) != 0};
    if (!FileUtils::getInstance()->writeStringToFile(window::formatRemembered(r), _sizing.rememberFile))
        ENG_WARN("window: cannot remember its size in %s", _sizing.rememberFile.c_str());
}

void GLViewImpl::setTitle(const std::string& title) {
    if (_window && !title.empty()) SDL_SetWindowTitle(_window, title.c_str());
}

GLViewImpl::~GLViewImpl() {
    // Context, window, video system: each depends on the next. SDL counts subsystem starts, so
    // this ends only the one made by initWithName.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLViewImpl::updateDrawableSize() {
    if (!_window) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(_window, &w, &h);
    _pixelsWide = std::max(1, w);
    _pixelsHigh = std::max(1, h);
    if (!_sizing.fitted) {
        _viewport = WindowBox{0, 0, _pixelsWide, _pixelsHigh};
        // 1600 pixels across 800 points give a scale of 2.
        _contentScale = (float)_pixelsWide / _frameSize.width;
        return;
    }
    _viewport = window::letterbox(_frameSize, _pixelsWide, _pixelsHigh);
    // The scale follows the box, not the drawable: a 960 x 640 game in 1920 x 1080 pixels gets a
    // box 1620 wide, so 1.6875 rather than 2.
    _contentScale = (float)_viewport.width / _frameSize.width;
    const Uint32 flags = SDL_GetWindowFlags(_window);
    // Maximised, full-screen and minimised sizes are skipped, so the last ordinary size survives
    // for the next run.
    if (!(flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)))
        SDL_GetWindowSize(_window, &_restoredWidth, &_restoredHeight);
}

void GLViewImpl::swapBuffers() {
    if (!_window) return;
    SDL_GL_SwapWindow(_window);
    // An offscreen surface has nothing to swap, so nothing makes the driver run the frame's
    // commands: they would pile up frame after frame (hundreds of MB in a long headless run).
    if (_offscreen) glFinish();
}

void GLViewImpl::makeCurrent() {
    if (_window && _context) SDL_GL_MakeCurrent(_window, _context);
}

uint32_t GLViewImpl::getWindowID() const {
    return _window ? SDL_GetWindowID(_window) : 0;
}

// Divides by the window's size in screen coordinates, the unit of SDL's mouse events, not by
// pixels. Without a usable size, the input is taken as points and only y is flipped.
Vec2 GLViewImpl::windowToPoints(float x, float y) const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return Vec2(x, _frameSize.height - y);
    return normalizedToPoints(x / (float)w, y / (float)h);
}

Vec2 GLViewImpl::normalizedToPoints(float x, float y) const {
    if (!_sizing.fitted) return Vec2(x * _frameSize.width, (1.f - y) * _frameSize.height);
    // Through the letterbox: the bars are outside the game, and a finger that strays onto one
    // stays on the game's edge.
    const float px = x * (float)_pixelsWide - (float)_viewport.x;
    // The viewport's y counts from the bottom, while the input's y counts from the top, so the
    // height of the upper bar is worked out here.
    const float top = (float)(_pixelsHigh - _viewport.y - _viewport.height);
    const float py = y * (float)_pixelsHigh - top;
    // With that 1620-wide box at x 150, an input of 0.5 gives 960 - 150 = 810 and lands on 480,
    // the middle; 0.05 gives -54, so -32 points, clamped to 0.
    const float gx = px / (float)std::max(1, _viewport.width) * _frameSize.width;
    const float gy = (1.f - py / (float)std::max(1, _viewport.height)) * _frameSize.height;
    return Vec2(std::clamp(gx, 0.f, _frameSize.width), std::clamp(gy, 0.f, _frameSize.height));
}

} // namespace eng
