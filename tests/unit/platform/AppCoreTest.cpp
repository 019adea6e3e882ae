// The app core, driven by the null back end in this process: when scripted input reaches the game
// (before the step of its frame), background and foreground pairing, fixed steps, the end of a run
// (by the game, by SIGINT or SIGTERM), what stops a run before it starts (bad scripts and script
// files, a foreign assets folder, a failed launch), frame statistics, and the drawable size limits.
#include "engine/app/AppCore.h"
#include "engine/app/InputObserver.h"
#include "engine/app/InputSource.h"
#include "engine/app/null/NullBackend.h"
#include "engine/base/RandomSeed.h"
#include "engine/render/ImageIO.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Texture2D.h"
#include "tests/unit/platform/RecordingApp.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using apptest::RecordingApp;

class AppCoreTest : public apptest::AppRunTest {
protected:
    AppCoreTest() : AppRunTest(eng::runWithNullBackend) {
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { log.push_back(line); });
    }
    ~AppCoreTest() override { eng::setLogSink(nullptr); }
    std::vector<std::string> log;
};

TEST_F(AppCoreTest, ScriptedInputArrivesBeforeTheStepOfItsFrame) {
    RecordingApp app;
    std::string script = writeScript("3 down 10 20\n"
                                     "3 move 30 40\n"
                                     "5 move 50 60\n"
                                     "6 up 70 80\n"
                                     "6 down 1 2 1\n"
                                     "7 back\n"
                                     "7 key escape down\n"
                                     "7 key escape up\n"
                                     "8 background\n"
                                     "9 background   # already there: ignored\n"
                                     "10 foreground\n"
                                     "11 up 1 2 1    # cancelled when the app left: ignored\n"
                                     "11 down 3 4 2\n"
                                     "11 cancel 2    # the platform takes the finger over\n"
                                     "12 up 3 4 2    # cancelled: ignored\n"
                                     "12 cancel 2    # no longer down: ignored\n");
    ASSERT_EQ(run(app, {"--frames", "12", "--script", script}), 0);
    EXPECT_TRUE(app.attrsAsked);
    EXPECT_EQ(app.steps, 12);
    for (float dt : app.dts)
        EXPECT_EQ(dt, 1.f / 60);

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
        {"back down", 6, {}, {}, {}},
        {"back up", 6, {}, {}, {}},
        {"cancelled 1", 7, {1, 2}, {1, 2}, {1, 2}},
        {"background", 7, {}, {}, {}},
        {"foreground", 9, {}, {}, {}},
        {"began 2", 10, {3, 4}, {3, 4}, {3, 4}},
        {"cancelled 2", 10, {3, 4}, {3, 4}, {3, 4}},
    };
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

// An input source's events take the script's road (after the script's own events of the frame),
// it hears which of them fit, and the run ends on the frame it says it is done.
TEST_F(AppCoreTest, InputSourceEventsArriveLikeScriptEventsAndItsEndEndsTheRun) {
    using Kind = eng::ScriptEvent::Kind;
    auto event = [](Kind kind, float x = 0, float y = 0) {
        eng::ScriptEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        return e;
    };
    struct Source : eng::InputSource {
        std::map<int, std::vector<eng::ScriptEvent>> plan;
        std::vector<bool> fits;
        int asked = 0;
        void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override {
            ++asked;
            auto it = plan.find(frame);
            if (it != plan.end()) events = it->second;
        }
        void delivered(const eng::ScriptEvent&, bool fit) override { fits.push_back(fit); }
        bool isFinished() const override { return asked >= 6; }
    } source;
    source.plan[2] = {event(Kind::TouchDown, 5, 6), event(Kind::TouchMove, 7, 8)};
    source.plan[3] = {event(Kind::TouchUp, 9, 10), event(Kind::TouchUp, 9, 10)}; // the second: no finger
    source.plan[4] = {event(Kind::Back)};
    struct App : RecordingApp {
        eng::InputSource* source = nullptr;
        eng::InputSource* getInputSource() override { return source; }
    } app;
    app.source = &source;
    ASSERT_EQ(run(app, {"--frames", "100", "--script", writeScript("2 down 1 1 1\n")}), 0);
    EXPECT_EQ(app.steps, 6);
    const std::vector<std::string> want = {"began 1",   "began 0", "moved 0",    "ended 0",
                                           "back down", "back up", "cancelled 1"};
    std::vector<std::string> got;
    for (const auto& r : app.records)
        if (r.what != "background") got.push_back(r.what);
    EXPECT_EQ(got, want);
    ASSERT_GE(app.records.size(), 4u);
    EXPECT_EQ(app.records[1].steps, 1); // before the step of frame 2
    EXPECT_EQ(app.records[2].loc, eng::Vec2(7, 8));
    EXPECT_EQ(app.records[3].start, eng::Vec2(5, 6));
    EXPECT_EQ(source.fits, (std::vector<bool>{true, true, true, false, true}));
    for (float dt : app.dts)
        EXPECT_EQ(dt, 1.f / 60);
}

// The observer hears every event that reaches the game, whatever its road (the script, the input
// source), with its frame and before the game does, and every frame's time; events that do not fit
// never reach it. An input source's frame times are the ones stepped (a longer one is clamped).
TEST_F(AppCoreTest, ObserverHearsEveryEventAndFrameTimeAndASourceSetsFrameTimes) {
    using Kind = eng::ScriptEvent::Kind;
    struct Source : eng::InputSource {
        void eventsForFrame(int frame, std::vector<eng::ScriptEvent>& events) override {
            if (frame != 3) return;
            eng::ScriptEvent up;
            up.kind = Kind::TouchUp;
            up.x = 9;
            up.y = 10;
            events = {up, up}; // the second has no finger down
        }
        bool frameTime(int frame, double& dt) override {
            if (frame == 1) return false;
            dt = frame == 4 ? 5.0 : 0.001 * frame;
            return true;
        }
    } source;
    struct Observer : eng::InputObserver {
        RecordingApp* app = nullptr;
        std::vector<std::string> heard;
        std::vector<double> dts;
        std::vector<int> begun;
        void frameBegins(int frame) override { begun.push_back(frame); }
        void inputEvent(int frame, const eng::InputRecord& e) override {
            using K = eng::InputRecord::Kind;
            const char* names[] = {"down",     "move",   "up",         "cancel",
                                   "key down", "key up", "background", "foreground"};
            // Told before the game hears of it: the game's record count is still the one before.
            heard.push_back(std::to_string(frame) + " " + names[(int)e.kind] +
                            (e.kind == K::KeyDown || e.kind == K::KeyUp
                                 ? (e.key == eng::EventKeyboard::KeyCode::KEY_BACK ? " back" : " other")
                                 : "") +
                            " @" + std::to_string(app->records.size()));
        }
        void frameStepping(int, double dt) override { dts.push_back(dt); }
    } observer;
    struct App : RecordingApp {
        eng::InputSource* source = nullptr;
        eng::InputObserver* observer = nullptr;
        eng::InputSource* getInputSource() override { return source; }
        eng::InputObserver* getInputObserver() override { return observer; }
    } app;
    app.source = &source;
    app.observer = &observer;
    observer.app = &app;
    ASSERT_EQ(
        run(app, {"--frames", "6", "--script",
                  writeScript("2 down 1 1\n2 move 1 1\n2 move 4 4\n3 back\n5 background\n6 foreground\n")}),
        0);
    EXPECT_EQ(observer.heard,
              (std::vector<std::string>{"2 down @0", "2 move @1", "3 key down back @2", "3 key up back @3",
                                        "3 up @4", "5 background @5", "6 foreground @6"}));
    EXPECT_EQ(observer.begun, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const std::vector<double> want = {eng::AppCore::kFixedStep, 0.002, 0.003,
                                      eng::AppCore::kMaxStep,   0.005, 0.006};
    EXPECT_EQ(observer.dts, want);
    ASSERT_EQ(app.dts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(app.dts[i], (float)want[i]) << i;
}

// A source may be there for some frames only, step a frame 0 times (drawn, nothing stepped) or
// several times (each step with its own events, time and observer frame); while it lets the
// player's input through, a key it takes never reaches the game, one it leaves does.
TEST_F(AppCoreTest, ASourceThatComesAndGoesStepsEachFrameAsOftenAsItSays) {
    using Kind = eng::ScriptEvent::Kind;
    struct Source : eng::InputSource {
        std::map<int, int> stepsPlan; // shown frame -> steps
        std::vector<int> asked;       // the steps asked for events
        std::vector<int> timed;       // the steps asked for a time
        int taken = 0;
        int stepsForFrame(int frame) override {
            auto it = stepsPlan.find(frame);
            return it == stepsPlan.end() ? 1 : it->second;
        }
        void eventsForFrame(int step, std::vector<eng::ScriptEvent>& events) override {
            asked.push_back(step);
            if (step != 5) return;
            eng::ScriptEvent down;
            down.kind = Kind::TouchDown;
            down.touchId = 3;
            events.push_back(down);
        }
        bool frameTime(int step, double& dt) override {
            timed.push_back(step);
            dt = 0.001 * step;
            return true;
        }
        bool passesPlatformInput() const override { return true; }
        bool takesKey(eng::EventKeyboard::KeyCode key, bool) override {
            if (key != eng::EventKeyboard::KeyCode::KEY_SPACE) return false;
            ++taken;
            return true;
        }
    } source;
    source.stepsPlan = {{3, 0}, {4, 4}};
    struct Observer : eng::InputObserver {
        std::vector<int> begun, stepping, heard;
        void frameBegins(int frame) override { begun.push_back(frame); }
        void inputEvent(int frame, const eng::InputRecord&) override { heard.push_back(frame); }
        void frameStepping(int frame, double) override { stepping.push_back(frame); }
    } observer;
    struct App : RecordingApp {
        Source* source = nullptr;
        eng::InputObserver* observer = nullptr;
        // Asked at the launch, then every frame: there from the second frame to the fifth.
        eng::InputSource* getInputSource() override {
            ++asks;
            return asks >= 3 && asks <= 6 ? source : nullptr;
        }
        eng::InputObserver* getInputObserver() override { return observer; }
        int asks = 0;
    } app;
    app.source = &source;
    app.observer = &observer;
    ASSERT_EQ(
        run(app, {"--frames", "6", "--script", writeScript("3 key space down\n3 key space up\n3 back\n")}),
        0);
    // Frames 1, 2: one step each; 3: none; 4: four; 5, 6: one each.
    EXPECT_EQ(app.steps, 8);
    EXPECT_EQ(source.asked, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(source.timed, source.asked);
    EXPECT_EQ(observer.stepping, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Frame 3 began step 3 that it did not take; frame 4 takes it and three more.
    EXPECT_EQ(observer.begun, (std::vector<int>{1, 2, 3, 3, 4, 5, 6, 7, 8}));
    const std::vector<float> want = {1.f / 60, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 1.f / 60};
    ASSERT_EQ(app.dts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(app.dts[i], want[i]) << i;
    // Space went to the source, pressed and released; the back key to the game, in frame 3,
    // heard as step 3's; the source's touch in step 5, heard as step 5's (and cancelled as the
    // run ends).
    EXPECT_EQ(source.taken, 2);
    std::vector<std::string> got;
    for (const auto& r : app.records)
        got.push_back(r.what + " @" + std::to_string(r.steps));
    EXPECT_EQ(got, (std::vector<std::string>{"back down @2", "back up @2", "began 3 @4", "cancelled 3 @8"}));
    EXPECT_EQ(observer.heard, (std::vector<int>{3, 3, 5, 8}));
}

TEST_F(AppCoreTest, TheGameSeesAViewOfTheRunsSizeWithoutGL) {
    RecordingApp app;
    ASSERT_EQ(run(app, {"--frames", "2", "--size", "300x200"}), 0);
    EXPECT_TRUE(app.hadViewAtFirstStep);
    EXPECT_EQ(app.winSizeAtFirstStep, eng::Size(300, 200));
    EXPECT_EQ(app.steps, 2);
}

TEST_F(AppCoreTest, GameEndingTheRunStopsTheLoop) {
    RecordingApp app;
    app.onStep = [](int steps) {
        if (steps == 4) eng::Director::getInstance()->end();
    };
    ASSERT_EQ(run(app, {}), 0);
    EXPECT_EQ(app.steps, 4);
    EXPECT_EQ(app.backgrounds, 0) << "ending by the game is not leaving the app";
}

// A signal between or during frames ends the run after the frame in progress, and the game leaves
// as it does for the background (it saves and flushes there).
TEST_F(AppCoreTest, InterruptAndTerminateEndTheRunBetweenFrames) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Whoever runs the tests may ignore the signal (a shell's background job): not here.
        struct sigaction outside {
        }, byDefault{}, after{};
        byDefault.sa_handler = SIG_DFL;
        sigaction(signal, &byDefault, &outside);
        RecordingApp app;
        app.onStep = [signal](int steps) {
            if (steps == 5) std::raise(signal);
        };
        EXPECT_EQ(run(app, {"--frames", "100"}), 0);
        EXPECT_EQ(app.steps, 5);
        EXPECT_EQ(app.backgrounds, 1);
        sigaction(signal, &outside, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL) << "the handler outlived the run";
    }
}

// Whatever is wrong with the script or its file, the run stops with exit code 2 before the game
// launches, with one short line that says where.
TEST_F(AppCoreTest, BadScriptsStopTheRunBeforeItStarts) {
    const std::string longToken(100000, 'x');
    mkfifo(path("fifo").c_str(), 0600); // no writer: opening it must not wait for one
    std::filesystem::create_directories(path("folder"));
    {
        std::ofstream big(path("big.txt"));
        big << "1 back\n";
        big.seekp((std::streamoff)eng::InputScript::kMaxFileBytes + 1);
        big << "\n";
    }
    struct Case {
        std::string file;
        const char* mentions;
    } cases[] = {
        {writeScript("1 down 1 1\n2 up 1\n", "a.txt"), ":2:"},
        {writeScript(std::string("30 down 270\0junk 215\n", 21), "nul.txt"), ":1: control character 0x00"},
        {writeScript("1 back\n2 ba\x1b[2Jck\n", "esc.txt"), ":2: control character 0x1B"},
        {writeScript("1 " + longToken + "\n", "long.txt"), "\"xxxxxxxx"},
        {path("missing.txt"), "cannot be opened"},
        {path("folder"), "is a folder"},
        {path("fifo"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {path("big.txt"), "larger than 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        RecordingApp app;
        EXPECT_EQ(run(app, {"--frames", "3", "--script", c.file}), 2);
        EXPECT_FALSE(app.launched);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(c.mentions), std::string::npos) << log[0];
        EXPECT_LT(log[0].size(), 300u) << "a bad token is quoted in full";
    }
}

TEST_F(AppCoreTest, EventsAfterTheLastFrameAreWarnedAbout) {
    RecordingApp app;
    const std::string script = writeScript("2 back\n9 back\n7 down 1 1\n8 up 1 1\n");
    ASSERT_EQ(run(app, {"--frames", "5", "--script", script}), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(":3: frame 7 is after the run's last frame 5 (3 events"), std::string::npos)
        << log[0];

    log.clear();
    RecordingApp unbounded;
    unbounded.onStep = [](int steps) {
        if (steps == 10) eng::Director::getInstance()->end();
    };
    ASSERT_EQ(run(unbounded, {"--script", script}), 0);
    EXPECT_TRUE(log.empty()) << log[0];
}

// An assets root with none of the game's marker files is not the game's: exit 1 before anything
// starts, one line naming the folder and how to point elsewhere.
TEST_F(AppCoreTest, AssetsFolderWithoutTheGamesAssetsStopsTheRun) {
    std::filesystem::create_directories(path("empty"));
    std::filesystem::create_directories(path("partial/assets"));
    std::ofstream(path("partial/assets/phases.xml")) << "<phases/>";
    struct Case {
        std::string root;
        int exitCode;
    } cases[] = {{path("missing"), 1}, {path("empty"), 1}, {path("partial"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        log.clear();
        RecordingApp app;
        app.markers = {"assets/config/config.ini", "assets/phases.xml"};
        EXPECT_EQ(run(app, {"--frames", "1", "--assets", c.root}), c.exitCode);
        EXPECT_EQ(app.launched, c.exitCode == 0);
        if (c.exitCode == 0) continue;
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(c.root), std::string::npos) << log[0];
        EXPECT_NE(log[0].find("--assets"), std::string::npos) << log[0];
    }
}

TEST_F(AppCoreTest, AFailedLaunchIsAnError) {
    RecordingApp refusing;
    refusing.launchResult = false;
    EXPECT_EQ(run(refusing, {"--frames", "3"}), 1);
    EXPECT_TRUE(refusing.launched);
    EXPECT_EQ(refusing.steps, 0);
}

TEST_F(AppCoreTest, StatisticsHaveOneLineAFrameAndNoDrawingWithoutGL) {
    RecordingApp app;
    ASSERT_EQ(run(app, {"--frames", "4", "--stats", path("stats.csv")}), 0);
    std::ifstream in(path("stats.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "frame,cpu_ms,wall_ms,draw_calls,quads,texture_bytes,screen");
    for (int frame = 1; frame <= 4; ++frame) {
        const std::string& line = lines[(size_t)frame];
        EXPECT_EQ(line.substr(0, line.find(',')), std::to_string(frame)) << line;
        // After the two times: no draw calls, no quads, no textures, no screen.
        EXPECT_EQ(line.substr(line.find(',', line.find(',', line.find(',') + 1) + 1)), ",0,0,0,") << line;
    }

    RecordingApp unwritable;
    EXPECT_EQ(run(unwritable, {"--frames", "1", "--stats", path("no/such/folder/stats.csv")}), 1);
    EXPECT_FALSE(unwritable.launched);
}

// The null back end never uploads a picture, so it decodes none: asked for as the game's start-up
// asks (with its drawn size, and after the first frame), each knows its size and holds no pixels.
TEST_F(AppCoreTest, NullBackEndDecodesNoPictures) {
    std::vector<std::string> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        std::vector<uint8_t> rgba(64 * 32 * 4, 200), png;
        ASSERT_TRUE(eng::image::encodePNG(rgba.data(), 64, 32, 4, png));
        std::ofstream(path(name), std::ios::binary).write((const char*)png.data(), (long)png.size());
        files.push_back(path(name));
    }
    auto* cache = eng::TextureCache::getInstance();
    RecordingApp app;
    app.createView = [&] {
        cache->addImage(files[0]);
        cache->addImage(files[1], eng::Size(32, 16));
        cache->deferDecodingToNextFrame();
        cache->addImage(files[2]);
    };
    size_t decoded = 0;
    int known = 0;
    app.onStep = [&](int step) {
        if (step != 4) return;
        // Time for workers to decode whatever reached them (none should).
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        decoded = cache->getDecodedBytes();
        for (const std::string& f : files)
            if (eng::Texture2D* t = cache->getTextureForKey(f)) known += t->getPixelsWide() == 64;
    };
    ASSERT_EQ(run(app, {"--frames", "6"}), 0);
    EXPECT_EQ(known, 3);
    EXPECT_EQ(decoded, 0u);
    cache->removeAllTextures();
}

TEST_F(AppCoreTest, NullBackEndRefusesScreenshots) {
    RecordingApp app;
    EXPECT_EQ(run(app, {"--frames", "1", "--screenshot", path("x.png")}), 2);
    EXPECT_FALSE(app.launched);
}

TEST(AppCoreSizeTest, DrawableSizeIsCappedByTheContextAndInAll) {
    struct Case {
        int w, h, maxRenderbuffer, maxViewportW, maxViewportH;
        bool fits;
    } cases[] = {
        {540, 960, 16384, 16384, 16384, true},    {8192, 8192, 16384, 16384, 16384, true},
        {8193, 8192, 16384, 16384, 16384, false}, // more pixels than the cap
        {16384, 100, 16384, 16384, 16384, true},  {4096, 100, 2048, 16384, 16384, false},
        {100, 4096, 16384, 8192, 2048, false},    {2048, 2048, 2048, 2048, 2048, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string error =
            eng::AppCore::checkDrawableSize(c.w, c.h, c.maxRenderbuffer, c.maxViewportW, c.maxViewportH);
        EXPECT_EQ(error.empty(), c.fits) << error;
        if (!c.fits) {
            EXPECT_NE(error.find("--size"), std::string::npos);
        }
    }
}

// The run's seed goes to the seed owner, and only the game's start-up applies it: the core itself
// draws nothing and seeds nothing, and a run without a seed leaves no earlier run's request behind.
TEST_F(AppCoreTest, TheRunsSeedReachesTheGamesStartUpSeedingAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<long> earlierRequest;
        std::optional<long> expectedSeed; // none: the time
    } cases[] = {
        {"a seed", {"--frames", "1", "--seed", "77"}, {}, 77},
        {"a seed over an earlier one", {"--frames", "1", "--seed", "-3"}, 12, -3},
        {"no seed after a seeded run", {"--frames", "1"}, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlierRequest)
            eng::RandomSeed::request(*c.earlierRequest);
        else
            eng::RandomSeed::clearRequest();
        srand48(4242);
        const long untouched = lrand48();
        srand48(4242);
        long drawnBeforeStart = 0, applied = 0;
        const long before = (long)std::time(nullptr);
        RecordingApp app;
        app.createView = [&] {
            drawnBeforeStart = lrand48();
            applied = eng::RandomSeed::applyStart();
        };
        ASSERT_EQ(run(app, c.args), 0);
        EXPECT_EQ(drawnBeforeStart, untouched);
        if (c.expectedSeed) {
            EXPECT_EQ(applied, *c.expectedSeed);
        } else {
            EXPECT_GE(applied, before);
            EXPECT_LE(applied, (long)std::time(nullptr));
        }
        EXPECT_EQ(eng::RandomSeed::getApplied(), applied);
        srand48(applied);
        const long expected = lrand48();
        eng::RandomSeed::apply(applied);
        EXPECT_EQ(lrand48(), expected);
    }
    eng::RandomSeed::clearRequest();
}

} // namespace

namespace {

// Reading the generator's state leaves the sequence as it was; putting a state back gives the same
// draws again from there, and leaves the seed last applied as it was.
TEST(RandomSeedStateTest, ReadingChangesNothingAndPuttingBackRepeatsTheDraws) {
    eng::RandomSeed::apply(99);
    for (int i = 0; i < 5; ++i)
        lrand48();
    srand48(99);
    for (int i = 0; i < 5; ++i)
        lrand48();
    const long expected[3] = {lrand48(), lrand48(), lrand48()};
    eng::RandomSeed::apply(99);
    for (int i = 0; i < 5; ++i)
        lrand48();
    uint16_t state[3];
    eng::RandomSeed::getState(state);
    const long drawn[3] = {lrand48(), lrand48(), lrand48()};
    EXPECT_EQ(std::vector<long>(drawn, drawn + 3), std::vector<long>(expected, expected + 3));
    for (int i = 0; i < 7; ++i)
        lrand48();
    eng::RandomSeed::setState(state);
    const long again[3] = {lrand48(), lrand48(), lrand48()};
    EXPECT_EQ(std::vector<long>(again, again + 3), std::vector<long>(expected, expected + 3));
    EXPECT_EQ(eng::RandomSeed::getApplied(), 99);
}

} // namespace
