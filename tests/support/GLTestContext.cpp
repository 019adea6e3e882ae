/*
 * Sets up one hidden window with a GLES 2 context, draws scenes into it and reads the pixels back
 * as RGBA bytes. get() creates everything on first use through create(), and setSize() stores the
 * size that readAll() and inkCount() work with. Rows read back count from the bottom, while
 * quadrantPixels builds its rows from the top.
 */
#include "tests/support/GLTestContext.h"

#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdlib>

namespace lumora_test {

// The static is initialised once, so a failed creation is not retried and later calls return null
// as well. A context that was made is never deleted and lasts until the process ends.
GLTestContext* GLTestContext::get() {
    static GLTestContext* instance = [] {
        auto* c = new GLTestContext();
        if (!c->create()) {
            delete c;
            return (GLTestContext*)nullptr;
        }
        return c;
    }();
    return instance;
}

bool GLTestContext::create() {
    // SDL picks its video driver during initialisation, so the default must be set before that. A
    // driver already named in the environment wins.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_ResetAttributes();
    // The attributes apply to what is created afterwards, so they must be set before both the
    // window and the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* w = SDL_CreateWindow("render tests", 0, 0, 1024, 1600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return false;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        SDL_DestroyWindow(w);
        return false;
    }
    SDL_GL_MakeCurrent(w, ctx);
    _window = w;
    _context = ctx;
    eng::Renderer::getInstance();
    setSize(200, 200);
    return true;
}

void GLTestContext::setSize(int w, int h) {
    _w = w;
    _h = h;
    renderer()->setViewport(w, h, eng::Size((float)w, (float)h));
}

eng::Renderer* GLTestContext::renderer() const {
    return eng::Renderer::getInstance();
}

void GLTestContext::render(eng::Scene* scene) {
    renderer()->renderScene(scene);
}

eng::Color4B GLTestContext::pixel(int x, int y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

std::vector<uint8_t> GLTestContext::readAll() const {
    std::vector<uint8_t> px((size_t)_w * _h * 4);
    // Alignment 1 keeps the rows tightly packed as the vector expects; with 8, a row of 3 pixels
    // (12 bytes) would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _w, _h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

int GLTestContext::inkCount(int x0, int y0, int x1, int y1) const {
    std::vector<uint8_t> px = readAll();
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(_h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(_w, x1); ++x) {
            const uint8_t* p = &px[((size_t)y * _w + x) * 4];
            // Alpha is ignored and one channel must exceed 24: (24, 24, 24) does not count, (25,
            // 0, 0) does.
            if (p[0] > 24 || p[1] > 24 || p[2] > 24) ++n;
        }
    return n;
}

std::vector<uint8_t> solidPixels(int w, int h, eng::Color4B c) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}

std::vector<uint8_t> quadrantPixels(int w, int h, eng::Color4B tl, eng::Color4B tr, eng::Color4B bl,
                                    eng::Color4B br) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Odd sizes give the extra row and column to the bottom and the right: with h = 5,
            // rows 0 and 1 are top and rows 2 to 4 bottom.
            bool top = y < h / 2, left = x < w / 2;
            eng::Color4B c = top ? (left ? tl : tr) : (left ? bl : br);
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return px;
}

} // namespace lumora_test
