// The app runner in this process, headless: the start-up order, when scripted input reaches the
// game (before the step of its frame), background and foreground pairing, fixed steps, the end of
// a run, and the screenshot's size and orientation.
#include "engine/app/sdl/AppRunner.h"
#include "engine/app/sdl/GLViewImpl.h"

#include "engine/Engine.h"
#include "engine/render/ImageIO.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Code = eng::EventTouch::EventCode;

// One entry per event that reached the game, in order of arrival. The count in steps is copied
// when the event arrives, so an event handled before the step of frame 3 carries 2. Events without
// a position keep default vectors.
struct Record {
    std::string what; // "began 0", "key down", "background", …
    int steps;        // frame steps done before it happened
    eng::Vec2 loc, prev, start;
};

// A game that records what reaches it. The top 100 points of its screen are red, the rest blue.
class RecordingApp : public eng::Application {
public:
    std::function<void()> createView; // the game's own view creation, if any
    std::function<void(int)> onStep;
    // Set to false, this makes the launch fail before any scene or listener exists, while launched
    // still turns true. Tests can so tell a refused launch from one that was not attempted.
    bool launchResult = true;

    bool launched = false;
    bool attrsAsked = false;
    int steps = 0;
    std::vector<Record> records;
    std::vector<float> dts;
    eng::Size winSizeAtFirstStep;
    bool hadViewAtFirstStep = false;
    int backgrounds = 0, foregrounds = 0;

    void initGLContextAttrs() override { attrsAsked = true; }
    // Builds the picture and the listeners that fill records. The window size is read after
    // createView has run, so a view the game makes itself decides how large the layers are.
    bool applicationDidFinishLaunching() override {
        launched = true;
        if (createView) createView();
        if (!launchResult) return false;
        eng::Director* d = eng::Director::getInstance();
        const eng::Size size = d->getWinSize();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), size.width, size.height));
        eng::LayerColor* top = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), size.width, 100);
        // With y pointing up, the strip starts 100 points below the top edge. In a 300x200 window
        // it covers y from 100 to 200, the upper half.
        top->setPosition(0, size.height - 100);
        scene->addChild(top);
        // Interval 0 asks for a call on every frame, which is what lets the tests compare steps
        // with frame numbers.
        scene->schedule(
            [this](float dt) {
                if (steps == 0) {
                    winSizeAtFirstStep = eng::Director::getInstance()->getWinSize();
                    // The cast gives null for a missing view and for a view of another class, so
                    // the flag is true only when the SDL view is in place.
                    hadViewAtFirstStep =
                        dynamic_cast<eng::GLViewImpl*>(eng::Director::getInstance()->getOpenGLView());
                }
                dts.push_back(dt);
                // Counted before onStep runs, so the hook sees 1 in the first step, and whatever
                // it queues for the next frame is recorded with this step already included.
                ++steps;
                if (onStep) onStep(steps);
            },
            0, "count");

        auto* touches = eng::EventListenerTouchAllAtOnce::create();
        // Makes one handler per touch phase. Only the pointer to the name is captured, which holds
        // because the callers pass string literals. A call that brings several touches adds one
        // record for each of them.
        auto rec = [this](const char* name) {
            return [this, name](const std::vector<eng::Touch*>& ts, eng::Event*) {
                for (eng::Touch* t : ts)
                    records.push_back({std::string(name) + " " + std::to_string(t->getID()), steps,
                                       t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
            };
        };
        touches->onTouchesBegan = rec("began");
        touches->onTouchesMoved = rec("moved");
        touches->onTouchesEnded = rec("ended");
        touches->onTouchesCancelled = rec("cancelled");
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::EventKeyboard::KeyCode c, eng::Event*) {
            if (c == eng::EventKeyboard::KeyCode::KEY_BACK)
                records.push_back({"back down", steps, {}, {}, {}});
        };
        keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode c, eng::Event*) {
            if (c == eng::EventKeyboard::KeyCode::KEY_BACK) records.push_back({"back up", steps, {}, {}, {}});
        };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        records.push_back({"background", steps, {}, {}, {}});
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        records.push_back({"foreground", steps, {}, {}, {}});
    }
};

// Gives each test an empty folder and clears the engine's shared state afterwards. Scripts,
// pictures and the run's data all live below dir, so removing it leaves nothing behind.
class AppRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Removing the folder first clears what an earlier process with the same id may
        // have left.
        dir = fs::temp_directory_path() / ("lumora_runner_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The director, the current options and the autorelease pool outlive a single run in this
        // process, so they are reset here to keep one test from affecting the next.
        eng::Director::reset();
        eng::RunOptions::setCurrent(eng::RunOptions{});
        eng::AutoreleasePool::getInstance()->clear();
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string writeScript(const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the runner opens it. A second call in the same test replaces the first script.
        std::ofstream(path("script.txt")) << text;
        return path("script.txt");
    }
    // Parses the arguments as a command line would be and returns the runner's exit code. The
    // check on the options is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value, so the run goes on even after a failed check.
    int run(RecordingApp& app, std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--data-dir", path("data")});
        eng::RunOptions o = eng::parseRunOptions(args);
        EXPECT_TRUE(o.isValid()) << o.error;
        return eng::runApplication(app, o);
    }
    // Reads the whole file and decodes it to four bytes per pixel. A missing file yields no data
    // and returns false without calling the decoder.
    static bool loadPicture(const std::string& file, std::vector<uint8_t>& rgba, int& w, int& h) {
        std::ifstream in(file, std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration.
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return !data.empty() && eng::image::decode(data.data(), data.size(), rgba, w, h);
    }

    fs::path dir;
};

TEST_F(AppRunnerTest, ScriptedInputArrivesBeforeTheStepOfItsFrame) {
    RecordingApp app;
    std::string script = writeScript("3 down 10 20\n"
                                     "3 move 30 40\n"
                                     "5 move 50 60\n"
                                     "6 up 70 80\n"
                                     "6 down 1 2 1\n"
                                     "7 back\n"
                                     "8 background\n"
                                     "9 background   # already there: ignored\n"
                                     "10 foreground\n"
                                     "11 up 1 2 1    # cancelled when the app left: ignored\n");
    ASSERT_EQ(run(app, {"--frames", "12", "--script", script}), 0);
    EXPECT_TRUE(app.attrsAsked);
    EXPECT_EQ(app.steps, 12);
    for (float dt : app.dts)
        EXPECT_EQ(dt, 1.f / 60);

    // An event of frame N is expected with N - 1 steps. The move in frame 5 therefore has 4, with
    // prev at the last position (30, 40) and start still at the first touch (10, 20). Finger 1 is
    // still down when the app leaves in frame 8, so its cancellation must come before the
    // background record.
    struct Want {
        const char* what;
        int steps;
        eng::Vec2 loc, prev, start;
    } want[] = {
        {"began 0", 2, {10, 20}, {10, 20}, {10, 20}},
        {"moved 0", 2, {30, 40}, {10, 20}, {10, 20}},
        {"moved 0", 4, {50, 60}, {30, 40}, {10, 20}},
        {"ended 0", 5, {70, 80}, {50, 60}, {10, 20}},
        {"began 1", 5, {1, 2}, {1, 2}, {1, 2}},
        {"back down", 6, {}, {}, {}},
        {"back up", 6, {}, {}, {}},
        {"cancelled 1", 7, {1, 2}, {1, 2}, {1, 2}},
        {"background", 7, {}, {}, {}},
        {"foreground", 9, {}, {}, {}},
    };
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(app.records.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.records[i].what, want[i].what);
        EXPECT_EQ(app.records[i].steps, want[i].steps);
        EXPECT_EQ(app.records[i].loc, want[i].loc);
        EXPECT_EQ(app.records[i].prev, want[i].prev);
        EXPECT_EQ(app.records[i].start, want[i].start);
    }
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// Real input as SDL reports it: the mouse and a finger become touches in points (y up), Escape
// the back key, focus changes the background and foreground, closing ends the run.
TEST_F(AppRunnerTest, WindowInputReachesTheGame) {
    RecordingApp app;
    // Each step queues SDL events that the runner picks up in the next frame, before that frame's
    // step. What is pushed in step 1 is so recorded with 1 step done.
    app.onStep = [](int steps) {
        Uint32 window =
            static_cast<eng::GLViewImpl*>(eng::Director::getInstance()->getOpenGLView())->getWindowID();
        auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
        // SDL_Event is a union, so motion and button events must each fill their own member. The
        // button mask in a motion event says that the left button is held, which makes the move a
        // drag.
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
        // SDL gives finger positions as fractions of the window with y down. In the 540x960 window
        // (0.5, 0.25) becomes x = 270 and y = 960 - 240 = 720. The game sees touch 0, not SDL's
        // finger id 77.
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
            // Losing focus twice must give a single background record. Steps 7 and 8 still run
            // afterwards, which is how the focus can be given back in step 8.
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
    // There is no frame limit here, so the quit event pushed in step 9 is what ends the run.
    ASSERT_EQ(run(app, {}), 0);
    // Mouse positions come in with y down and are flipped against the height of 960: y = 20
    // becomes 940, and y = 40 becomes 920.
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

TEST_F(AppRunnerTest, RunnerMakesTheWindowWhenTheGameDidNot) {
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

// A view set during launch must be kept by the runner: both the size the game sees and the size of
// the picture are 120x90.
TEST_F(AppRunnerTest, GameMayMakeItsOwnWindow) {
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

// Without a frame limit only the call to end() stops this run. The step that makes the call is the
// last one, so no fifth step follows.
TEST_F(AppRunnerTest, GameEndingTheRunStopsTheLoop) {
    RecordingApp app;
    app.onStep = [](int steps) {
        if (steps == 4) eng::Director::getInstance()->end();
    };
    ASSERT_EQ(run(app, {}), 0);
    EXPECT_EQ(app.steps, 4);
    EXPECT_EQ(app.backgrounds, 0) << "ending by the game is not leaving the app";
}

// Exit code 2 stands for a script that cannot be used, and the game is not launched then. Code 1
// stands for a launch that was tried and refused, with no step run. The first script's valid first
// line does not help, because its second line lacks a y.
TEST_F(AppRunnerTest, NothingStartsOnBadInputAndAFailedLaunchIsAnError) {
    RecordingApp bad;
    std::string script = writeScript("1 down 1 1\n2 up 1\n");
    EXPECT_EQ(run(bad, {"--frames", "3", "--script", script}), 2);
    EXPECT_FALSE(bad.launched);
    RecordingApp missing;
    EXPECT_EQ(run(missing, {"--script", path("nope.txt")}), 2);
    EXPECT_FALSE(missing.launched);

    RecordingApp refusing;
    refusing.launchResult = false;
    EXPECT_EQ(run(refusing, {"--frames", "3"}), 1);
    EXPECT_TRUE(refusing.launched);
    EXPECT_EQ(refusing.steps, 0);
}

} // namespace
