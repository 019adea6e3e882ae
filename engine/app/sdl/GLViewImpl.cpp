#include "engine/app/sdl/GLViewImpl.h"
#include "engine/base/Create.h"

#include "engine/app/RunOptions.h"
#include "engine/base/Log.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

GLViewImpl* GLViewImpl::create(const std::string& name) {
    const RunOptions& o = RunOptions::current();
    return create(name, Size((float)o.width, (float)o.height));
}

GLViewImpl* GLViewImpl::create(const std::string& name, const Size& sizeInPoints) {
    return createInitializedWith<GLViewImpl>(
        [&](GLViewImpl& view) { return view.initWithName(name, sizeInPoints); });
}

namespace {

void setContextAttributes(const GLContextAttrs& a, int depth, int stencil) {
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
    _frameSize = Size(std::max(1.f, sizeInPoints.width), std::max(1.f, sizeInPoints.height));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENG_ERROR("window: cannot start the video system: %s", SDL_GetError());
        return false;
    }
    _videoInitialised = true;

    const GLContextAttrs wanted = GLView::getGLContextAttrs();
    // Some drivers have no 24-bit depth or no stencil; the game draws in 2D, so a smaller depth
    // buffer is an acceptable fallback, and then none at all.
    const int depthStencil[][2] = {{wanted.depthBits, wanted.stencilBits}, {16, wanted.stencilBits}, {0, 0}};
    for (const auto& ds : depthStencil) {
        setContextAttributes(wanted, ds[0], ds[1]);
        _window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   (int)_frameSize.width, (int)_frameSize.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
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
    // Headless runs advance by a fixed step as fast as they can; a window waits for the display.
    _offscreen = SDL_GetCurrentVideoDriver() && std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
    if (_offscreen) {
        SDL_GL_SetSwapInterval(0);
    } else {
        // On a fast display wait for every second (or third) refresh, to stay near 60 frames a second.
        SDL_DisplayMode mode;
        int interval = 1;
        if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate >= 90)
            interval = std::max(1, (int)std::lround(mode.refresh_rate / 60.0));
        _vsync = SDL_GL_SetSwapInterval(interval) == 0;
    }
    updateDrawableSize();
    ENG_LOG("window \"%s\": %g x %g points, %d x %d pixels, %s", name.c_str(), _frameSize.width,
            _frameSize.height, _pixelsWide, _pixelsHigh, _vsync ? "vsync" : "no vsync");
    return true;
}

GLViewImpl::~GLViewImpl() {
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
    _contentScale = (float)_pixelsWide / _frameSize.width;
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

Vec2 GLViewImpl::windowToPoints(float x, float y) const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return Vec2(x, _frameSize.height - y);
    return normalizedToPoints(x / (float)w, y / (float)h);
}

Vec2 GLViewImpl::normalizedToPoints(float x, float y) const {
    return Vec2(x * _frameSize.width, (1.f - y) * _frameSize.height);
}

} // namespace eng
