// The busiest in-game frame: the real game scene (HUD, board, phase banner) replaying a scripted
// busy round, stepped and drawn frame by frame, against a hand-written GLES2 loop that draws the
// quads of one such frame with the same textures and blend functions. Both are timed on the CPU
// without the GPU wait (glFinish runs outside the timing), and the per-frame times are reported
// as median and 99th percentile.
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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
        board = scene->_gameField;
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
std::vector<double> s_engineMs, s_loopMs;
eng::FrameCapture s_capture;
unsigned s_maxDrawCalls = 0;

BusyRound* busyRound() {
    if (!s_round) {
        GLTestContext* gl = GLTestContext::get();
        if (!gl) return nullptr;
        gl->setSize(540, 960);
        s_round = new BusyRound();
        if (!s_round->start()) return nullptr;
        // One lap of the script before timing: the caches and pools are warm, markers and bursts are
        // on the board.
        eng::Renderer* renderer = eng::Renderer::getInstance();
        for (int i = 0; i < kCycle; ++i) {
            s_round->step();
            renderer->renderScene(eng::Director::getInstance()->getRunningScene());
            glFinish();
        }
    }
    return s_round;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5))];
}

void busyRoundFrame(benchmark::State& state) {
    BusyRound* round = busyRound();
    if (!round) {
        state.SkipWithError("no GLES 2 context or no game scene");
        return;
    }
    eng::Renderer* renderer = eng::Renderer::getInstance();
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    for (auto _ : state) {
        const bool capture = s_capture.draws.empty() && round->frame % kCycle == 45;
        if (capture) renderer->captureNextFrame(&s_capture);
        const auto t0 = std::chrono::steady_clock::now();
        round->step();
        renderer->renderScene(running);
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        s_engineMs.push_back(ms);
        s_maxDrawCalls = std::max(s_maxDrawCalls, renderer->getFrameStats().drawCalls);
        glFinish();
    }
    state.counters["max_draw_calls"] = s_maxDrawCalls;
    state.counters["quads"] = renderer->getFrameStats().quads;
}

// The baseline: one program, the captured frame's world positions projected anew each frame
// (as a game loop computes its quads), uploaded, and drawn with the captured frame's draw calls.
void handWrittenFrame(benchmark::State& state) {
    if (!busyRound() || s_capture.draws.empty()) {
        state.SkipWithError("no captured frame (run busyRoundFrame first)");
        return;
    }
    const char* vs = "attribute vec4 p; attribute vec4 c; attribute vec2 t; varying vec4 vc; varying vec2 vt;"
                     "void main() { gl_Position = p; vc = c; vt = t; }";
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
    glBindAttribLocation(prog, 0, "p");
    glBindAttribLocation(prog, 1, "c");
    glBindAttribLocation(prog, 2, "t");
    glLinkProgram(prog);

    struct Vertex {
        float x, y;
        uint8_t c[4];
        float u, v;
    };
    // World points of the captured vertices (the capture holds them projected).
    std::vector<Vertex> world;
    for (const eng::V2F_C4B_T2F& cv : s_capture.vertices)
        world.push_back({(cv.vertices.x + 1) * 270.f,
                         (cv.vertices.y + 1) * 480.f,
                         {cv.colors.r, cv.colors.g, cv.colors.b, cv.colors.a},
                         cv.u,
                         cv.v});
    std::vector<Vertex> verts(world.size());
    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(s_capture.indices.size() * 2),
                 s_capture.indices.data(), GL_STATIC_DRAW);

    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        glViewport(0, 0, 540, 960);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t i = 0; i < world.size(); ++i) {
            verts[i] = world[i];
            verts[i].x = world[i].x * (2.f / 540) - 1;
            verts[i].y = world[i].y * (2.f / 960) - 1;
        }
        glUseProgram(prog);
        glEnable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(verts.size() * sizeof(Vertex)), verts.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, c));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
        for (const eng::FrameCapture::Draw& d : s_capture.draws) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            glBlendFunc(d.blend.src, d.blend.dst);
            glDrawElements(GL_TRIANGLES, (GLsizei)d.indexCount, GL_UNSIGNED_SHORT,
                           (const void*)(uintptr_t)(d.firstIndex * sizeof(uint16_t)));
        }
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        s_loopMs.push_back(ms);
        glFinish();
    }
    state.counters["draw_calls"] = (double)s_capture.draws.size();
    state.counters["quads"] = (double)(s_capture.indices.size() / 6);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
    // The engine's renderer keeps its own idea of the bound state.
    eng::Renderer::getInstance()->captureNextFrame(nullptr);
}

} // namespace

BENCHMARK(busyRoundFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(handWrittenFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_engineMs.empty() || s_loopMs.empty()) return 0;
    const double e50 = percentile(s_engineMs, 0.5), e99 = percentile(s_engineMs, 0.99);
    const double l50 = percentile(s_loopMs, 0.5), l99 = percentile(s_loopMs, 0.99);
    std::printf("\nbusy round, CPU per frame without the GPU wait (%zu and %zu frames):\n", s_engineMs.size(),
                s_loopMs.size());
    std::printf("  game + engine + renderer: median %.3f ms, p99 %.3f ms, at most %u draw calls\n", e50, e99,
                s_maxDrawCalls);
    std::printf("  hand-written GLES2 loop:  median %.3f ms, p99 %.3f ms, %zu draw calls, %zu quads\n", l50,
                l99, s_capture.draws.size(), s_capture.indices.size() / 6);
    std::printf("  ratio: median %.2f x, p99 %.2f x\n", l50 > 0 ? e50 / l50 : 0.0, l99 > 0 ? e99 / l99 : 0.0);
    eng::Director::getInstance()->setOpenGLView(nullptr);
    lumora_test::resetProcessState();
    delete s_round;
    return 0;
}
