// Frame cost of the renderer against a minimal hand-written GLES2 loop drawing the same quads:
// N sprites from one sheet (64 × 64 frames, rotated and scaled) on a 540 × 960 viewport. Both
// wait for the GPU (glFinish) so that the figure is the whole frame, not just its submission.
#include "tests/support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace eng;
using lumora_test::GLTestContext;

namespace {

// Draws one pseudo-random set of sprites in two ways, through the engine's scene and renderer and
// through raw GLES2 calls, and times a frame of each. Both sides get their sprites from the same
// generator and their pixels from one shared texture, so only the drawing path differs. Each
// fetches the test context before touching GL, skips with an error if there is none, and does its
// setup ahead of the timed loop.
constexpr int kSheet = 256, kFrameSide = 64;

// Position is the sprite's centre in viewport pixels, rotation is in degrees, and frame counts 0
// to 15 row by row through the 4 × 4 sheet.
struct Layout {
    float x, y, rot, scale;
    int frame;
};

// The fixed seed makes equal n give equal sprites. The generator relies on unsigned 32-bit
// wraparound, and its top 24 bits divided by 2^24 give a float from 0 up to but not including 1.
std::vector<Layout> layout(int n) {
    std::vector<Layout> out;
    uint32_t s = 1234567;
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / 16777216.f;
    };
    for (int i = 0; i < n; ++i)
        out.push_back({rnd() * 540, rnd() * 960, rnd() * 360, 0.3f + rnd() * 0.4f, i % 16});
    return out;
}

// Built on the first call, so a GL context must be current by then. The extra retain keeps the
// texture alive when engineFrame clears the autorelease pool, and it serves every later run.
Texture2D* sheetTexture() {
    static Texture2D* tex = [] {
        std::vector<uint8_t> px((size_t)kSheet * kSheet * 4);
        for (int y = 0; y < kSheet; ++y)
            for (int x = 0; x < kSheet; ++x) {
                uint8_t* p = &px[((size_t)y * kSheet + x) * 4];
                // Pixel (70, 130) lies in column 1, row 2, so f = 9, with red 144 and green 111.
                int f = (y / kFrameSide) * 4 + x / kFrameSide;
                p[0] = (uint8_t)(f * 16);
                p[1] = (uint8_t)(255 - f * 16);
                p[2] = (uint8_t)(x ^ y);
                p[3] = 255;
            }
        Texture2D* t = Texture2D::createWithPixels(px.data(), kSheet, kSheet, true);
        t->retain();
        return t;
    }();
    return tex;
}

void engineFrame(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl) {
        state.SkipWithError("no GLES 2 context");
        return;
    }
    gl->setSize(540, 960);
    Texture2D* tex = sheetTexture();
    Scene* scene = Scene::create();
    scene->retain();
    for (const Layout& l : layout((int)state.range(0))) {
        // Frame 6 is column 2, row 1, so its rectangle starts at (128, 64).
        Rect r((float)(l.frame % 4 * kFrameSide), (float)(l.frame / 4 * kFrameSide), kFrameSide, kFrameSide);
        Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, r));
        s->setPosition(l.x, l.y);
        s->setRotation(l.rot);
        s->setScale(l.scale);
        scene->addChild(s);
    }
    // Drops the setup's pending autoreleases before timing starts. The scene survives through the
    // retain above, and it holds the sprites.
    AutoreleasePool::getInstance()->clear();
    Renderer* renderer = Renderer::getInstance();
    for (auto _ : state) {
        renderer->renderScene(scene);
        glFinish();
    }
    // The counters are read after the loop, so they describe the last frame and are not averages.
    state.counters["draw_calls"] = renderer->getFrameStats().drawCalls;
    state.counters["quads"] = renderer->getFrameStats().quads;
    state.counters["cpu_ms"] = renderer->getFrameStats().frameSeconds * 1000;
    scene->release();
}

// The baseline: one program, one texture, a static index buffer, the vertices computed and
// uploaded each frame, one draw call.
void handWrittenFrame(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl) {
        state.SkipWithError("no GLES 2 context");
        return;
    }
    gl->setSize(540, 960);
    const char* vs = "attribute vec4 p; attribute vec4 c; attribute vec2 t; varying vec4 vc; varying vec2 vt;"
                     "void main() { gl_Position = p; vc = c; vt = t; }";
    // The sampler is never assigned, so it keeps its initial value 0 and reads texture unit 0.
    const char* fs = "precision lowp float; varying vec4 vc; varying vec2 vt; uniform sampler2D s;"
                     "void main() { gl_FragColor = vc * texture2D(s, vt); }";
    auto compile = [](GLenum type, const char* src) {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        return sh;
    };
    GLuint prog = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    // Attribute locations take effect only at link time, so they are bound first. The numbers must
    // match the glVertexAttribPointer calls in the loop.
    glBindAttribLocation(prog, 0, "p");
    glBindAttribLocation(prog, 1, "c");
    glBindAttribLocation(prog, 2, "t");
    glLinkProgram(prog);

    const std::vector<Layout> sprites = layout((int)state.range(0));
    const size_t n = sprites.size();
    struct Vertex {
        float x, y;
        uint8_t c[4];
        float u, v;
    };
    std::vector<Vertex> verts(n * 4);
    // 16-bit indices reach 65536 vertices, or 16384 sprites. The largest run, 5000 sprites, ends
    // at index 19999.
    std::vector<uint16_t> idx(n * 6);
    for (size_t i = 0; i < n; ++i) {
        uint16_t b = (uint16_t)(i * 4);
        // Two triangles share the bl–tr diagonal, using the corner order tl, bl, tr, br that the
        // vertex loop writes.
        uint16_t q[6] = {
            b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 3), (uint16_t)(b + 2), (uint16_t)(b + 1)};
        std::copy(q, q + 6, &idx[i * 6]);
    }
    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    GLuint texName = sheetTexture()->getName();

    for (auto _ : state) {
        glViewport(0, 0, 540, 960);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t i = 0; i < n; ++i) {
            const Layout& l = sprites[i];
            // Degrees become radians, negated so that positive angles turn clockwise with y
            // pointing up. At 90 degrees and scale 0.5, the corner (-32, 32) lands at (16, 16)
            // from the centre.
            const float a = -l.rot * 0.01745329f, c = std::cos(a) * l.scale, s = std::sin(a) * l.scale;
            const float h = kFrameSide * 0.5f;
            const float u0 = (float)(l.frame % 4 * kFrameSide) / kSheet,
                        v0 = (float)(l.frame / 4 * kFrameSide) / kSheet;
            const float u1 = u0 + (float)kFrameSide / kSheet, v1 = v0 + (float)kFrameSide / kSheet;
            // The top corners take v0 and the bottom ones v1, because y grows upwards while v
            // grows down the sheet's rows.
            const float cx[4] = {-h, -h, h, h}, cy[4] = {h, -h, h, -h}; // tl, bl, tr, br
            const float cu[4] = {u0, u0, u1, u1}, cv[4] = {v0, v1, v0, v1};
            for (int k = 0; k < 4; ++k) {
                Vertex& vx = verts[i * 4 + k];
                const float wx = l.x + cx[k] * c - cy[k] * s, wy = l.y + cx[k] * s + cy[k] * c;
                // Maps 0..540 to -1..1, so x = 270 becomes 0. The vertex shader passes positions
                // through without a matrix.
                vx.x = wx * (2.f / 540) - 1;
                vx.y = wy * (2.f / 960) - 1;
                vx.c[0] = vx.c[1] = vx.c[2] = vx.c[3] = 255;
                vx.u = cu[k];
                vx.v = cv[k];
            }
        }
        glUseProgram(prog);
        glBindTexture(GL_TEXTURE_2D, texName);
        glEnable(GL_BLEND);
        // Blending for colours already multiplied by alpha. The sheet is fully opaque, so its
        // pixels simply replace what is below.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(verts.size() * sizeof(Vertex)), verts.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER at this moment,
        // so vbo must be bound first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
        // GL_TRUE scales the bytes to 0..1, so 255 becomes 1 and leaves the texel's colour
        // unchanged.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, c));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
        glDrawElements(GL_TRIANGLES, (GLsizei)idx.size(), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.counters["draw_calls"] = 1;
    state.counters["quads"] = (double)n;
    // The program, shaders and buffers belong to this run and are deleted here. The sheet texture
    // stays, since it is shared.
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
}

} // namespace

BENCHMARK(engineFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(handWrittenFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
