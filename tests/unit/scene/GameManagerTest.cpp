/*
 * Checks what GameManager::init does at start-up: it settles the first-start and login settings,
 * loads theme and configuration, logs in where that is allowed and then seeds the random sequence.
 * Callbacks registered for the platform calls count logouts or look at the state at the moment of
 * login, so the order of steps is tested as well as the results. Settings, theme, configuration
 * and the lrand48 sequence are shared state, so tests prepare what they depend on before calling
 * init.
 */
#include "tests/unit/scene/SceneTestSupport.h"
#include "engine/base/RandomSeed.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

class GameManagerTest : public SceneTest {};

// One start of the app: what is stored beforehand and what init must make of it. An empty optional
// means the key is not written at all, which is not the same as storing false or 0.
struct StartCase {
    const char* name;
    std::optional<bool> storedFirstStartDone; // "asft_1_0"
    std::optional<int> storedHighScore;
    std::optional<bool> storedServiceOff; // "_gamecenterDeactivated"
    bool expectedServiceOff;
    int expectedLogins;
};

class StartKeysTest : public GameManagerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartKeysTest, FirstStartKeysAndLogin) {
    const StartCase& c = GetParam();
    if (c.storedFirstStartDone) settings()->setBoolForKey("asft_1_0", *c.storedFirstStartDone);
    if (c.storedHighScore) settings()->setIntegerForKey("high_score", *c.storedHighScore);
    if (c.storedServiceOff) settings()->setBoolForKey("_gamecenterDeactivated", *c.storedServiceOff);
    settings()->flush();

    GameManager::getInstance()->init();
    EXPECT_EQ(logins, c.expectedLogins);

    // What init decided must be on disk, not only pending.
    eng::UserDefault::destroyInstance();
    EXPECT_TRUE(settings()->getBoolForKey("asft_1_0"));
    EXPECT_EQ(settings()->getBoolForKey("_gamecenterDeactivated"), c.expectedServiceOff);
}

// With nothing stored, the service ends up off and no login follows. A first-start flag of false
// with a score of 500 gives the opposite, service on and one login, unless it was already switched
// off. Once the flag is true the score no longer decides: SecondStart has 0 and still logs in.
INSTANTIATE_TEST_SUITE_P(Starts, StartKeysTest,
                         ::testing::Values(StartCase{"NewInstallation", {}, {}, {}, true, 0},
                                           StartCase{"UpdateWithAScore", false, 500, {}, false, 1},
                                           StartCase{"UpdateWithAScoreAndLoginOff", false, 500, true, true,
                                                     0},
                                           StartCase{"SecondStart", true, 0, false, false, 1},
                                           StartCase{"SecondStartLoginOff", true, 0, true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, LoadsThemeAndConfiguration) {
    GameManager::getInstance()->init();
    EXPECT_EQ(vnd::Theme::getSharedTheme()->getActiveTheme(), "default");
    EXPECT_EQ(vnd::Config::getInstance()->getAppTitle(), "Lumora");
}

TEST_F(GameManagerTest, TheRequestedSeedFixesTheRandomSequence) {
    srand48(1234);
    const long expected[3] = {lrand48(), lrand48(), lrand48()};
    eng::RandomSeed::request(1234);
    // Moves the generator to another sequence, so the draws below match only if init seeds it with
    // the requested 1234.
    srand48(99);
    GameManager::getInstance()->init();
    for (long e : expected)
        EXPECT_EQ(lrand48(), e);
    EXPECT_EQ(eng::RandomSeed::getApplied(), 1234);
}

TEST_F(GameManagerTest, WithoutARequestTheSeedIsTheTime) {
    const long before = (long)time(nullptr);
    GameManager::getInstance()->init();
    ASSERT_TRUE(eng::RandomSeed::getApplied());
    // Both ends are included because the clock counts whole seconds, and all three readings can
    // fall within the same one.
    EXPECT_GE(*eng::RandomSeed::getApplied(), before);
    EXPECT_LE(*eng::RandomSeed::getApplied(), (long)time(nullptr));
}

TEST_F(GameManagerTest, DestroyingItLogsOut) {
    int logouts = 0;
    eng::NativeCallRegistry::getInstance()->registerStaticMethod(vnd::GameCenter::kClassName, "logout",
                                                                 vnd::GameCenter::kVoidSignature,
                                                                 [&](const std::vector<eng::NativeValue>&) {
                                                                     ++logouts;
                                                                     return eng::NativeValue{};
                                                                 });
    // init is not called, so the one logout comes from destroying the instance.
    GameManager::getInstance();
    GameManager::destroyInstance();
    EXPECT_EQ(logouts, 1);
}

// The login comes after the theme and configuration are loaded, and the seed comes last, so
// whatever the platform's login draws from the random sequence cannot shift the game's draws.
TEST_F(GameManagerTest, LoginSeesTheLoadedFilesAndTheSeedComesAfterIt) {
    // Marks the first start as done so that init logs in; as a new installation it would not, and
    // both strings would stay empty.
    settings()->setBoolForKey("asft_1_0", true);
    settings()->flush();
    std::string themeAtLogin, titleAtLogin;
    eng::NativeCallRegistry::getInstance()->registerStaticMethod(
        vnd::GameCenter::kClassName, "login", vnd::GameCenter::kVoidSignature,
        [&](const std::vector<eng::NativeValue>&) {
            themeAtLogin = vnd::Theme::getSharedTheme()->getActiveTheme();
            titleAtLogin = vnd::Config::getInstance()->getAppTitle();
            // If init seeded before the login, these two draws would use up the first two numbers
            // and the game would begin with the third, failing the final loop.
            lrand48();
            lrand48();
            return eng::NativeValue{};
        });
    srand48(1234);
    const long expected[2] = {lrand48(), lrand48()};
    eng::RandomSeed::request(1234);
    GameManager::getInstance()->init();
    EXPECT_EQ(themeAtLogin, "default");
    EXPECT_EQ(titleAtLogin, "Lumora");
    for (long e : expected)
        EXPECT_EQ(lrand48(), e);
}

// Each configuration file that cannot be used logs one line, not one per key, and its defaults
// (white colours, empty values) stand in for it.
TEST_F(GameManagerTest, AMissingOrUnusableConfigurationFileLogsOneLine) {
    auto* fu = eng::FileUtils::getInstance();
    const std::string root = fu->getAssetsRoot();
    std::filesystem::create_directories(dir + "/assets/config");
    // A nullptr leaves the file out, while an empty string creates it without content, so the two
    // lead to different messages.
    struct Case {
        const char* name;
        const char* theme; // nullptr: no file
        const char* config;
        // Fragments of the expected warnings, theme first and then config; an empty list marks the
        // files as usable.
        std::vector<std::string> logged;
    } cases[] = {
        {"missing", nullptr, nullptr, {"theme.ini is missing", "config.ini is missing"}},
        {"empty", "", "", {"theme.ini is empty", "config.ini is empty"}},
        {"no sections",
         "a = #ff0000\nb = #00ff00\n",
         "appTitle = X\nversion = 2\n",
         {"theme.ini has no [default] theme", "config.ini has no [general] section"}},
        {"usable", "[default]\nmain = #ff0000\n", "[general]\nappTitle = X\n", {}},
    };
    std::vector<std::string> logged;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logged.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        std::filesystem::remove(dir + "/assets/config/theme.ini");
        std::filesystem::remove(dir + "/assets/config/config.ini");
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before init reads it.
        if (c.theme) std::ofstream(dir + "/assets/config/theme.ini") << c.theme;
        if (c.config) std::ofstream(dir + "/assets/config/config.ini") << c.config;
        GameManager::destroyInstance();
        // Theme and Config have their own instances, so they are emptied by hand; otherwise a
        // colour or title loaded earlier could pass for this case's.
        vnd::Theme::getSharedTheme()->reader = vnd::IniReader();
        vnd::Config::getInstance()->reader = vnd::IniReader();
        vnd::Config::getInstance()->appTitle = "";
        // The assets root points to the test directory only while init runs.
        fu->setAssetsRoot(dir);
        GameManager::getInstance()->init();
        fu->setAssetsRoot(root);
        std::vector<std::string> warnings;
        for (const auto& line : logged)
            if (line.find("assets/config/") != std::string::npos) warnings.push_back(line);
        // An ASSERT, because the loop below uses the number of warnings to index c.logged.
        ASSERT_EQ(warnings.size(), c.logged.size());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.logged[i]), std::string::npos) << warnings[i];
        const bool usable = c.logged.empty();
        // Compares two booleans: with usable files main is #ff0000, not the default colour, so
        // both sides are false; otherwise the default comes back and both are true.
        EXPECT_EQ(vnd::Theme::getSharedTheme()->getColorForKey("main") == vnd::Theme::Color(), !usable);
        EXPECT_EQ(vnd::Config::getInstance()->getAppTitle(), usable ? "X" : "");
    }
    eng::setLogSink(nullptr);
}

} // namespace
