#include "engine/store/NativeCallRegistry.h"
#include "engine/base/Log.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/JNICaller.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::NativeValue;

// One recorded call, with the registration it was found under and the arguments in the order they
// were passed.
struct Call {
    std::string cls, method, signature;
    std::vector<NativeValue> args;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override { eng::NativeCallRegistry::getInstance()->unregisterAll(); }
    // The registry outlives the fixture, and the recorded methods hold a pointer to it, so they
    // must be gone before the fixture is destroyed.
    void TearDown() override { eng::NativeCallRegistry::getInstance()->unregisterAll(); }

    // Registers a recording method that answers `result`.
    void record(const std::string& cls, const std::string& method, const std::string& signature,
                NativeValue result = {}) {
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            cls, method, signature,
            [this, cls, method, signature, result](const std::vector<NativeValue>& args) {
                // Names and result are captured by value because record()'s parameters are gone
                // when the call arrives. Only the fixture is reached by pointer, so `calls`
                // collects the calls of all registered methods in order.
                calls.push_back({cls, method, signature, args});
                return result;
            });
    }

    std::vector<Call> calls;
};

struct Recorder : vnd::ShareDelegate {
    void didShare(int result) override { results.push_back(result); }
    std::vector<int> results;
};

TEST_F(BridgeTest, WithoutPlatformClassesEveryCallIsQuiet) {
    std::vector<std::string> logged;
    // The sink refers to a local vector, so it must be taken out again before the test returns.
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logged.push_back(line); });
    auto* gc = vnd::GameCenter::getInstance();
    gc->login();
    gc->logout();
    EXPECT_FALSE(gc->isLoggedIn());
    gc->postScore("lumora_best_scores", 10);
    // The return value does not tell whether a leaderboard was found: it is true here with nothing
    // registered, and true again in the next test with the method present.
    EXPECT_TRUE(gc->showScores("lumora_best_scores"));
    gc->postAchievement("lumora_score_300", 100);
    vnd::Links::openURL("https://example.org/");
    Recorder delegate;
    vnd::Share::shareDefault("t", "l", "/tmp/x.png", &delegate);
    vnd::Share::shareDefault("t", "l", "/tmp/x.png");
    // When the share method is not found the delegate hears nothing at all, not even a failure
    // code.
    EXPECT_TRUE(delegate.results.empty());
    eng::setLogSink(nullptr);
    EXPECT_TRUE(logged.empty());
}

// Some platform names differ from the wrapper's own: showScores() arrives as "showLeaderboard" and
// openURL() as "openLink". A wrong class, name or signature would find no method, and the recorded
// list would come out short.
TEST_F(BridgeTest, CallsUseThePlatformNamesSignaturesAndArguments) {
    const std::string gc = "com.vendel.GameCenter";
    record(gc, "login", "()V");
    record(gc, "logout", "()V");
    record(gc, "postScore", "(Ljava/lang/String;I)V");
    record(gc, "showLeaderboard", "(Ljava/lang/String;)V");
    record(gc, "postAchievement", "(Ljava/lang/String;I)V");
    record("com.vendel.links.Links", "openLink", "(Ljava/lang/String;)V");
    record("com.vendel.links.Share", "shareDefault",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");

    auto* center = vnd::GameCenter::getInstance();
    center->login();
    center->logout();
    center->postScore("lumora_best_scores", 1234);
    EXPECT_TRUE(center->showScores("lumora_best_scores"));
    center->postAchievement("lumora_score_600", 100);
    vnd::Links::openURL("https://example.org/a?b=c");
    Recorder delegate;
    vnd::Share::shareDefault("I scored 120 Points in Lumora. No one can beat me! ", "https://example.org",
                             "/data/shareImage.png", &delegate);

    const std::vector<std::pair<std::string, std::vector<NativeValue>>> expected = {
        {"login", {}},
        {"logout", {}},
        {"postScore", {std::string("lumora_best_scores"), 1234}},
        {"showLeaderboard", {std::string("lumora_best_scores")}},
        {"postAchievement", {std::string("lumora_score_600"), 100}},
        {"openLink", {std::string("https://example.org/a?b=c")}},
        {"shareDefault",
         {std::string("I scored 120 Points in Lumora. No one can beat me! "),
          std::string("https://example.org"), std::string("/data/shareImage.png")}},
    };
    // ASSERT ends the test on a different count, since the loop would otherwise index past the end
    // of `expected`.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].method, expected[i].first);
        EXPECT_EQ(calls[i].args, expected[i].second) << calls[i].method;
    }
    // Exactly one result, 0, and it has arrived by the time shareDefault() returns.
    EXPECT_EQ(delegate.results, std::vector<int>{0});
}

TEST_F(BridgeTest, IsLoggedInIsTrueOnlyForATrueAnswer) {
    struct Case {
        const char* signature;
        NativeValue answer;
        bool expected;
    };
    const Case cases[] = {
        {"()Z", true, true},           {"()Z", false, false},
        {"()Z", NativeValue{}, false}, {"()Z", 1, false}, // not a boolean answer
        {"()V", true, false},                             // wrong signature: not found
    };
    for (const auto& c : cases) {
        // Clears the previous row's method, so each row is answered by its own registration alone.
        // The integer 1 shows that the answer's type counts: it is not taken as true.
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        record("com.vendel.GameCenter", "isloggedIn", c.signature, c.answer);
        EXPECT_EQ(vnd::GameCenter::getInstance()->isLoggedIn(), c.expected) << c.signature;
    }
    // The method name has a lower-case l; the camel-case spelling is not it.
    eng::NativeCallRegistry::getInstance()->unregisterAll();
    record("com.vendel.GameCenter", "isLoggedIn", "()Z", true);
    EXPECT_FALSE(vnd::GameCenter::getInstance()->isLoggedIn());
}

TEST_F(BridgeTest, JNICallerRemembersTheClassOfTheNextCall) {
    record("a.B", "m", "()V");
    auto* caller = vnd::JNICaller::getClass("a.B");
    EXPECT_EQ(caller, vnd::JNICaller::getClass("a.B"));
    EXPECT_EQ(caller->getClassName(), "a.B");
    EXPECT_TRUE(caller->callStaticVoidMethod("m", "()V"));
    // Method and signature are the same, but nothing is registered under class a.C, so the call
    // returns false and the list stays at the one call made through a.B.
    EXPECT_FALSE(vnd::JNICaller::getClass("a.C")->callStaticVoidMethod("m", "()V"));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BridgeTest, AchievementNoticeIsOnlyLogged) {
    std::vector<std::string> logged;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logged.push_back(line); });
    Java_com_vendel_GameCenter_achievementUnlocked(nullptr, nullptr, "lumora_score_300");
    // A null identifier must still produce a line; only the number of lines is checked for it.
    Java_com_vendel_GameCenter_achievementUnlocked(nullptr, nullptr, nullptr);
    eng::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("lumora_score_300"), std::string::npos);
}

TEST(LinksAddresses, ComeFromTheConfiguration) {
    // The shared configuration, as the game uses it; these keys are new to it.
    auto* config = vnd::Config::getInstance();
    EXPECT_EQ(vnd::Links::getStorePageURL(), "");
    config->values["storeUrlPrefix"] = "https://store.example/apps/";
    // The prefix alone is not enough: with no identifier the address stays empty instead of
    // pointing to a page without one.
    EXPECT_EQ(vnd::Links::getStorePageURL(), ""); // no store identifier yet
    config->values["googleID"] = "com.example.lumora";
    EXPECT_EQ(vnd::Links::getStorePageURL(), "https://store.example/apps/details?id=com.example.lumora");
    // A prefix that already ends in "details?id=" gets only the identifier added, so both
    // spellings of the setting lead to the same address.
    config->values["storeUrlPrefix"] = "https://store.example/apps/details?id=";
    EXPECT_EQ(vnd::Links::getStorePageURL(), "https://store.example/apps/details?id=com.example.lumora");
    config->values["privacyUrl"] = "https://example.org/privacy";
    config->values["webUrl"] = "https://example.org/";
    EXPECT_EQ(vnd::Links::getPrivacyPolicyURL(), "https://example.org/privacy");
    EXPECT_EQ(vnd::Links::getWebPageURL(), "https://example.org/");
    // Other tests in the process see the same configuration, so the keys are taken out again. The
    // checks above are EXPECTs, which do not return, so this runs even after a mismatch.
    for (const char* key : {"storeUrlPrefix", "googleID", "privacyUrl", "webUrl"})
        config->values.erase(key);
}

} // namespace
