// The SDL back end in this process, headless: window input as SDL reports it, the window it makes
// when the game made none (or the game's own), the screenshot's size and orientation, and the
// draw calls in the frame statistics.
#include "engine/app/sdl/GLViewImpl.h"
#include "engine/app/sdl/SdlBackend.h"
#include "engine/render/ImageIO.h"
#include "tests/unit/platform/RecordingApp.h"

#include <SDL.h>

#include <iterator>
#include <sstream>

namespace {

using apptest::RecordingApp;

class SdlBackendTest : public apptest::AppRunTest {
protected:
    SdlBackendTest() : AppRunTest(eng::runWithSdl) {}
    static bool loadPicture(const std::string& file, std::vector<uint8_t>& rgba, int& w, int& h) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return !data.empty() && eng::image::decode(data.data(), data.size(), rgba, w, h);
    }
};

// Real input as SDL reports it: the mouse and a finger become touches in points (y up), Escape
// the back key, focus changes the background and foreground, closing ends the run.
TEST_F(SdlBackendTest, WindowInputReachesTheGame) {
    RecordingApp app;
    app.onStep = [](int steps) {
        Uint32 window =
            static_cast<eng::GLViewImpl*>(eng::Director::getInstance()->getOpenGLView())->getWindowID();
        auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
        auto mouse = [&](Uint32 type, int x, int y) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.windowID = window;
                e.motion.x = x;
                e.motion.y = y;
                e.motion.state = SDL_BUTTON_LMASK;
            } else {
                e.button.windowID = window;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = x;
                e.button.y = y;
            }
            push(e);
        };
        auto finger = [&](Uint32 type, float x, float y) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = 77;
            e.tfinger.x = x;
            e.tfinger.y = y;
            push(e);
        };
        auto key = [&](Uint32 type, Uint8 repeat) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = window;
            e.key.repeat = repeat;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            push(e);
        };
        auto focus = [&](Uint8 what) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = window;
            e.window.event = what;
            push(e);
        };
        switch (steps) {
        case 1:
            mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
            break;
        case 2:
            mouse(SDL_MOUSEMOTION, 30, 40);
            mouse(SDL_MOUSEBUTTONUP, 30, 40);
            break;
        case 3:
            finger(SDL_FINGERDOWN, 0.5f, 0.25f);
            break;
        case 4:
            finger(SDL_FINGERUP, 0.5f, 0.25f);
            break;
        case 5:
            key(SDL_KEYDOWN, 0);
            key(SDL_KEYDOWN, 1); // auto-repeat: not a second press
            key(SDL_KEYUP, 0);
            break;
        case 6:
            focus(SDL_WINDOWEVENT_FOCUS_LOST);
            focus(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case 8:
            focus(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case 9: {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            push(quit);
            break;
        }
        default:
            break;
        }
    };
    ASSERT_EQ(run(app, {}), 0);
    struct Want {
        const char* what;
        int steps;
        eng::Vec2 loc;
    } want[] = {
        {"began 0", 1, {10, 940}},
        {"moved 0", 2, {30, 920}},
        {"ended 0", 2, {30, 920}},
        {"began 0", 3, {270, 720}},
        {"ended 0", 4, {270, 720}},
        {"back down", 5, {}},
        {"back up", 5, {}},
        {"background", 6, {}},
        {"foreground", 8, {}},
        // Closing the window: the last frame runs, then the game leaves as it does for the background.
        {"background", 10, {}},
    };
    ASSERT_EQ(app.records.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.records[i].what, want[i].what);
        EXPECT_EQ(app.records[i].steps, want[i].steps);
        EXPECT_EQ(app.records[i].loc, want[i].loc);
    }
    EXPECT_EQ(app.steps, 10);
}

TEST_F(SdlBackendTest, RunnerMakesTheWindowWhenTheGameDidNot) {
    RecordingApp app;
    ASSERT_EQ(run(app, {"--frames", "2", "--size", "300x200", "--screenshot", path("shot.png")}), 0);
    EXPECT_TRUE(app.hadViewAtFirstStep);
    EXPECT_EQ(app.winSizeAtFirstStep, eng::Size(300, 200));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(loadPicture(path("shot.png"), rgba, w, h));
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    // The picture's first row is the top of the screen: red there, blue at the bottom, opaque.
    auto at = [&](int x, int y) { return &rgba[((size_t)y * (size_t)w + (size_t)x) * 4]; };
    EXPECT_GT(at(150, 5)[0], 200);
    EXPECT_LT(at(150, 5)[2], 50);
    EXPECT_LT(at(150, 195)[0], 50);
    EXPECT_GT(at(150, 195)[2], 200);
    EXPECT_EQ(at(150, 195)[3], 255);
}

TEST_F(SdlBackendTest, GameMayMakeItsOwnWindow) {
    RecordingApp app;
    app.createView = [] {
        eng::Director::getInstance()->setOpenGLView(eng::GLViewImpl::create("Own", eng::Size(120, 90)));
    };
    ASSERT_EQ(run(app, {"--frames", "1", "--screenshot-at", "1:" + path("own.png")}), 0);
    EXPECT_EQ(app.winSizeAtFirstStep, eng::Size(120, 90));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(loadPicture(path("own.png"), rgba, w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
}

// A fitted window (the desktop's default) on a faked 1366 × 738 screen: it opens at the largest
// size of the game's shape, never smaller than its least size; widened, the game keeps its shape
// in the middle with bars beside, a click on a bar lands on the game's edge, and the next run opens
// at the size the window had when it closed.
TEST_F(SdlBackendTest, FittedWindowKeepsTheGamesShapeAndRemembersItsSize) {
    const std::string remember = path("window.txt");
    eng::GLViewImpl::Sizing sizing;
    sizing.fitted = true;
    sizing.rememberFile = remember;
    sizing.usableWidth = 1366;
    sizing.usableHeight = 738;
    auto makeView = [&] {
        eng::GLViewImpl* view = eng::GLViewImpl::create("LM", eng::Size(540, 960), sizing);
        view->setTitle("Lumora");
        eng::Director::getInstance()->setOpenGLView(view);
    };
    auto window = [] { return static_cast<eng::GLViewImpl*>(eng::Director::getInstance()->getOpenGLView()); };
    int openW = 0, openH = 0, leastW = 0, leastH = 0;
    eng::WindowBox widened;
    std::string title;
    RecordingApp app;
    app.createView = makeView;
    app.onStep = [&](int steps) {
        SDL_Window* w = window()->getWindow();
        if (steps == 1) {
            SDL_GetWindowSize(w, &openW, &openH);
            SDL_GetWindowMinimumSize(w, &leastW, &leastH);
            title = SDL_GetWindowTitle(w);
            SDL_SetWindowSize(w, 900, 738);
        } else if (steps == 3) {
            widened = window()->getViewportInPixels();
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = window()->getWindowID();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 890; // on the right bar, half way up
            e.button.y = 369;
            SDL_PushEvent(&e);
        }
    };
    ASSERT_EQ(run(app, {"--frames", "5"}), 0);
    EXPECT_EQ(title, "Lumora");
    EXPECT_EQ(openW, 415);
    EXPECT_EQ(openH, 738);
    EXPECT_EQ(leastW, 135);
    EXPECT_EQ(leastH, 240);
    EXPECT_EQ(widened, (eng::WindowBox{242, 0, 415, 738}));
    ASSERT_FALSE(app.records.empty());
    EXPECT_EQ(app.records[0].what, "began 0");
    EXPECT_NEAR(app.records[0].loc.x, 540, 0.01);
    EXPECT_NEAR(app.records[0].loc.y, 480, 1);

    std::ifstream in(remember);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "900 738\n");

    RecordingApp again;
    again.createView = makeView;
    again.onStep = [&](int steps) {
        if (steps == 1) SDL_GetWindowSize(window()->getWindow(), &openW, &openH);
    };
    ASSERT_EQ(run(again, {"--frames", "1"}), 0);
    EXPECT_EQ(openW, 900);
    EXPECT_EQ(openH, 738);
}

TEST_F(SdlBackendTest, StatisticsCountTheDrawCallsOfEveryFrame) {
    RecordingApp app;
    ASSERT_EQ(run(app, {"--frames", "3", "--stats", path("stats.csv")}), 0);
    std::ifstream in(path("stats.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen");
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream fields(line);
        int number = 0;
        double ms = -1, wallMs = -1;
        unsigned calls = 0, quads = 0;
        size_t textureBytes = 0;
        char c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
        ASSERT_TRUE(fields >> number >> c1 >> ms >> c2 >> wallMs >> c3 >> calls >> c4 >> quads >> c5 >>
                    textureBytes)
            << line;
        EXPECT_EQ(number, frame);
        EXPECT_GE(ms, 0);
        EXPECT_GE(wallMs, 0);
        // At least the renderer's own white texture is in GL.
        EXPECT_GE(textureBytes, 16u);
        // No node of this app names itself a screen.
        EXPECT_EQ(line.back(), ',') << line;
        // The two colour layers: untextured quads of one shader batch into one call.
        EXPECT_GE(calls, 1u);
        EXPECT_EQ(quads, 2u);
    }
    EXPECT_FALSE(std::getline(in, line)) << "one line a frame";
}

} // namespace
