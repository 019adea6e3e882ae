// The busiest in-game frame: the real game scene (HUD, board, phase banner) replaying a scripted
// busy round, stepped and drawn frame by frame, against a hand-written GLES2 loop that draws the
// quads of one such frame with the same textures and blend functions. Both are timed by the main
// thread's CPU time (and by wall time) without the GPU wait (glFinish runs outside the timing), in
// alternating blocks of frames, and the per-frame times are reported as median and 99th percentile.
//
// The round: every inner cell taken (planets coloured so that no group forms, with a supernova, a
// black hole and a gamma-ray burst among them), both rim laps full of orbiting items leaving
// trails, planets burst and put back every second, two lost-item markers every two seconds, a
// phase change with its banner every two and a half seconds (with the supernova's notice once in
// ten seconds), and the cosmic-event notices the scored points bring.
#include "Classes/Game/GameField.h"
#include "engine/core/HeadlessView.h"
#include "engine/base/RandomSeed.h"
#include "engine/Engine.h"
#include "engine/store/FileUtils.h"
#include "engine/core/GLView.h"
#include "scene/AppDelegate.h"
#include "managers/GameManager.h"
#include "scene/GameScene.h"
#include "tests/support/GLTestContext.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

// Under callgrind (valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no) only the
// timed part of each frame is instrumented and counted, the game's and the loop's in dumps of
// their own, so that a change to either side shows as a repeatable instruction count whatever the
// machine's load (and the driver's rasterising, outside that part, runs at valgrind's plain
// speed). Natively these are a few instructions outside the timed part.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define COUNT_FROM_HERE                                                                                      \
    CALLGRIND_START_INSTRUMENTATION;                                                                         \
    CALLGRIND_TOGGLE_COLLECT
#define COUNT_TO_HERE                                                                                        \
    CALLGRIND_TOGGLE_COLLECT;                                                                                \
    CALLGRIND_STOP_INSTRUMENTATION
#else
#define COUNT_FROM_HERE
#define COUNT_TO_HERE
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

using lumora_test::GLTestContext;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kCycle = 600; // frames before the script repeats

// The launched game with a busy round on its board; the script's frame counter.
struct BusyRound {
    lumora_test::TempDir folder{"lumora-bench"};
    GameScene* scene = nullptr;
    GameField* board = nullptr;
    int frame = 0;
    // Inner cells whose planet bursts and comes back, in turn.
    std::vector<eng::Vec2> burstCells;
    size_t nextBurst = 0;

    bool start() {
        lumora_test::resetProcessState();
        eng::UserDefault::setStorePath(folder.file("settings.sqlite"));
        eng::FileUtils::getInstance()->setWritablePath(folder.path());
        eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_BENCH_ASSETS_ROOT);
        eng::UserDefault::getInstance()->setIntegerForKey("tutorial_step", 6);
        eng::UserDefault::getInstance()->flush();
        eng::RandomSeed::request(20261224);
        auto* view = eng::HeadlessView::create("bench");
        eng::Director::getInstance()->setOpenGLView(view);
        AppDelegate app;
        if (!app.applicationDidFinishLaunching()) return false;
        for (eng::Node* child : eng::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        if (!scene) return false;
        board = scene->getGameField();
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("startGame");
        for (int i = 0; i < 60; ++i)
            eng::Director::getInstance()->stepLogic(kFrame);

        board->clear();
        board->setLives(3);
        board->setNumberOfGravityWaves(5);
        const eng::Vec2 specials[3] = {{4, 4}, {8, 6}, {6, 9}};
        const int specialTypes[3] = {ItemType::Supernova, ItemType::BlackHole, ItemType::GammaRayBurst};
        for (int x = 1; x <= 11; ++x)
            for (int y = 1; y <= 11; ++y) {
                const eng::Vec2 cell((float)x, (float)y);
                int type = ItemType::Planet;
                for (int k = 0; k < 3; ++k)
                    if (specials[k] == cell) type = specialTypes[k];
                board->addStaticGameItem(type, (x + 2 * y) % 4, cell, false);
                if (type == ItemType::Planet && (x + y) % 5 == 0) burstCells.push_back(cell);
            }
        // Both laps of the rim, one item per cell and lap, orbiting.
        for (size_t i = 0; i < board->outline.size() && i < 96; ++i) {
            GameItem* item = board->addGameItem(board->outline[i], false);
            item->orbitIndex = (int)i;
            item->state = ItemState::Orbiting;
            item->setType(i % 7 == 3 ? ItemType::Asteroid : ItemType::Planet);
            item->setColorID((int)(i % 4));
            board->flyingItems.push_back(item);
        }
        board->gameState = GameState::Orbit;
        return true;
    }

    // One frame of the script, then the engine's frame step.
    void step() {
        const int f = frame++ % kCycle;
        if (f % 60 == 0) {
            // Three planets burst now; the three burst a second ago come back.
            for (int k = 0; k < 3 && !burstCells.empty(); ++k) {
                const eng::Vec2 cell = burstCells[nextBurst++ % burstCells.size()];
                if (board->getItemForGridPos(cell)) board->destroyItem(cell, 0);
            }
            for (int k = 0; k < 3 && !burstCells.empty(); ++k) {
                const eng::Vec2 cell =
                    burstCells[(nextBurst + burstCells.size() - 6 + k) % burstCells.size()];
                if (!board->getItemForGridPos(cell))
                    board->addStaticGameItem(ItemType::Planet, (int)(cell.x + 2 * cell.y) % 4, cell, true);
            }
            board->setScore(board->getScore() + 37, false);
        }
        if (f % 120 == 30) {
            board->spawnDeadIndicator(eng::Vec2(0, (float)(2 + f / 120)));
            board->spawnDeadIndicator(eng::Vec2(12, (float)(10 - f / 120)));
        }
        if (f % 150 == 10) {
            // The supernova's notice comes with the first banner of every lap of the script.
            if (f == 10) eng::UserDefault::getInstance()->setBoolForKey("supernova_unlocked", false);
            board->currentPhase = 1;
            scene->phaseChanged();
        }
        eng::Director::getInstance()->stepLogic(kFrame);
    }
};

BusyRound* s_round = nullptr;
eng::FrameCapture s_capture;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

// Per-frame figures of one side: thread CPU (the whole frame and, for the game, its logic step
// alone) and wall time.
struct Samples {
    std::vector<double> cpu, logicCpu, wall;
    unsigned maxDrawCalls = 0, quads = 0;
    double quadSum = 0; // over the frames, for the mean
};

// The launched game, warmed up by one lap of the script (caches and pools warm, markers and
// bursts on the board), with one busy frame of the second lap captured for the hand-written loop.
BusyRound* busyRound() {
    if (!s_round) {
        GLTestContext* gl = GLTestContext::get();
        if (!gl) return nullptr;
        gl->setSize(540, 960);
        s_round = new BusyRound();
        if (!s_round->start()) return nullptr;
        eng::Renderer* renderer = eng::Renderer::getInstance();
        for (int i = 0; i <= kCycle + 45; ++i) {
            if (i == kCycle + 45) renderer->captureNextFrame(&s_capture);
            s_round->step();
            renderer->renderScene(eng::Director::getInstance()->getRunningScene());
            glFinish();
        }
    }
    return s_round;
}

void gameFrames(int frames, Samples& out) {
    eng::Renderer* renderer = eng::Renderer::getInstance();
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    for (int i = 0; i < frames; ++i) {
        COUNT_FROM_HERE;
        const double c0 = threadCpuMs(), w0 = wallMs();
        s_round->step();
        const double c1 = threadCpuMs();
        renderer->renderScene(running);
        const double c2 = threadCpuMs(), w2 = wallMs();
        COUNT_TO_HERE;
        out.cpu.push_back(c2 - c0);
        out.logicCpu.push_back(c1 - c0);
        out.wall.push_back(w2 - w0);
        out.maxDrawCalls = std::max(out.maxDrawCalls, renderer->getFrameStats().drawCalls);
        out.quads = std::max(out.quads, renderer->getFrameStats().quads);
        out.quadSum += renderer->getFrameStats().quads;
        glFinish();
    }
}

// The baseline: one program, the captured frame's world positions projected anew each frame
// (as a game loop computes its quads), uploaded, and drawn with the captured frame's draw calls.
class HandWrittenLoop {
public:
    HandWrittenLoop() {
        const char* vs =
            "attribute vec4 p; attribute vec4 c; attribute vec2 t; varying vec4 vc; varying vec2 vt;"
            "void main() { gl_Position = p; vc = c; vt = t; }";
        const char* fs = "precision lowp float; varying vec4 vc; varying vec2 vt; uniform sampler2D s;"
                         "void main() { gl_FragColor = vc * texture2D(s, vt); }";
        auto compile = [](GLenum type, const char* src) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        _prog = glCreateProgram();
        _vs = compile(GL_VERTEX_SHADER, vs);
        _fs = compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(_prog, _vs);
        glAttachShader(_prog, _fs);
        glBindAttribLocation(_prog, 0, "p");
        glBindAttribLocation(_prog, 1, "c");
        glBindAttribLocation(_prog, 2, "t");
        glLinkProgram(_prog);
        // World points of the captured vertices (the capture holds them projected).
        for (const eng::V2F_C4B_T2F& cv : s_capture.vertices)
            _world.push_back({(cv.vertices.x + 1) * 270.f,
                              (cv.vertices.y + 1) * 480.f,
                              {cv.colors.r, cv.colors.g, cv.colors.b, cv.colors.a},
                              cv.u,
                              cv.v});
        _verts.resize(_world.size());
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(s_capture.indices.size() * 2),
                     s_capture.indices.data(), GL_STATIC_DRAW);
    }
    ~HandWrittenLoop() {
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_ibo);
        glDeleteProgram(_prog);
        glDeleteShader(_vs);
        glDeleteShader(_fs);
    }

    void frames(int frames, Samples& out) {
        for (int f = 0; f < frames; ++f) {
            COUNT_FROM_HERE;
            const double c0 = threadCpuMs(), w0 = wallMs();
            glViewport(0, 0, 540, 960);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            for (size_t i = 0; i < _world.size(); ++i) {
                _verts[i] = _world[i];
                _verts[i].x = _world[i].x * (2.f / 540) - 1;
                _verts[i].y = _world[i].y * (2.f / 960) - 1;
            }
            glUseProgram(_prog);
            glEnable(GL_BLEND);
            glBindBuffer(GL_ARRAY_BUFFER, _vbo);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(_verts.size() * sizeof(Vertex)), _verts.data(),
                         GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  (void*)offsetof(Vertex, c));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
            for (const eng::FrameCapture::Draw& d : s_capture.draws) {
                glBindTexture(GL_TEXTURE_2D, d.texture);
                glBlendFunc(d.blend.src, d.blend.dst);
                glDrawElements(GL_TRIANGLES, (GLsizei)d.indexCount, GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)(d.firstIndex * sizeof(uint16_t)));
            }
            const double c1 = threadCpuMs(), w1 = wallMs();
            COUNT_TO_HERE;
            out.cpu.push_back(c1 - c0);
            out.wall.push_back(w1 - w0);
            glFinish();
        }
        out.maxDrawCalls = (unsigned)s_capture.draws.size();
        out.quads = (unsigned)(s_capture.indices.size() / 6);
        // The engine's renderer keeps its own idea of the bound state.
        eng::Renderer::getInstance()->captureNextFrame(nullptr);
    }

private:
    struct Vertex {
        float x, y;
        uint8_t c[4];
        float u, v;
    };
    std::vector<Vertex> _world, _verts;
    GLuint _prog = 0, _vs = 0, _fs = 0, _vbo = 0, _ibo = 0;
};

} // namespace

// Both sides run in alternating blocks of frames, so that the machine's load of the moment falls
// on both alike; the ratio of their medians is the figure.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    constexpr int kBlock = 100;
    if (!busyRound() || s_capture.draws.empty()) {
        std::fprintf(stderr, "bench_scene: no GLES 2 context, no game scene or no captured frame\n");
        return 1;
    }
    Samples game, loop;
    {
        HandWrittenLoop hand;
        for (int done = 0; done < frames; done += kBlock) {
            gameFrames(kBlock, game);
            CALLGRIND_DUMP_STATS_AT("game");
            hand.frames(kBlock, loop);
            CALLGRIND_DUMP_STATS_AT("loop");
        }
    }
    auto line = [](const char* what, const std::vector<double>& v) {
        std::printf("  %-28s median %.3f ms, p99 %.3f ms\n", what, percentile(v, 0.5), percentile(v, 0.99));
    };
    std::printf("busy round, per frame without the GPU wait (%zu frames each, alternating blocks of %d):\n",
                game.cpu.size(), kBlock);
    line("game, thread CPU:", game.cpu);
    line("  of it the logic step:", game.logicCpu);
    line("game, wall:", game.wall);
    line("hand-written loop, thread CPU:", loop.cpu);
    line("hand-written loop, wall:", loop.wall);
    std::printf("  draw calls: game at most %u (%u quads), loop %u (%u quads)\n", game.maxDrawCalls,
                game.quads, loop.maxDrawCalls, loop.quads);
    std::printf("  quads a frame: game %.0f on average, loop %u in every frame\n",
                game.quadSum / (double)std::max<size_t>(1, game.cpu.size()), loop.quads);
    const double gc = percentile(game.cpu, 0.5), lc = percentile(loop.cpu, 0.5);
    const double gw = percentile(game.wall, 0.5), lw = percentile(loop.wall, 0.5);
    std::printf("ratio (median, thread CPU): %.2f x\n", lc > 0 ? gc / lc : 0.0);
    std::printf("ratio (median, wall):       %.2f x\n", lw > 0 ? gw / lw : 0.0);
    eng::Director::getInstance()->setOpenGLView(nullptr);
    lumora_test::resetProcessState();
    delete s_round;
    return 0;
}
