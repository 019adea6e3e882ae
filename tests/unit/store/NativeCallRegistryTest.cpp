/*
 * Checks a process-wide table of callables found by class name, method name and signature
 * together. A call hands its arguments to the match and returns that callable's value, or an empty
 * optional when nothing matches. The tests share the one registry, so the fixture empties it after
 * each test; otherwise lambdas that refer to a finished test's locals would stay callable.
 */
#include "engine/store/NativeCallRegistry.h"

#include <gtest/gtest.h>

using eng::NativeCallRegistry;
using eng::NativeValue;

namespace {

class NativeCallRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { NativeCallRegistry::getInstance()->unregisterAll(); }
};

TEST_F(NativeCallRegistryTest, RegisteredMethodIsCalledWithItsArguments) {
    auto* reg = NativeCallRegistry::getInstance();
    std::vector<NativeValue> seen;
    reg->registerStaticMethod("com.vendel.GameCenter", "postScore", "(Ljava/lang/String;I)V",
                              [&](const std::vector<NativeValue>& args) {
                                  seen = args;
                                  return NativeValue{};
                              });
    reg->registerStaticMethod("com.vendel.GameCenter", "isloggedIn", "()Z",
                              [](const std::vector<NativeValue>&) { return NativeValue{true}; });

    auto r = reg->callStaticMethod("com.vendel.GameCenter", "postScore", "(Ljava/lang/String;I)V",
                                   {std::string("lumora_best_scores"), 1234});
    // Two layers: the optional says whether a method was found, and the value inside is what it
    // returned, with monostate standing for a void result.
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*r));
    EXPECT_EQ(seen, (std::vector<NativeValue>{std::string("lumora_best_scores"), 1234}));

    auto logged = reg->callStaticMethod("com.vendel.GameCenter", "isloggedIn", "()Z", {});
    ASSERT_TRUE(logged.has_value());
    EXPECT_EQ(std::get<bool>(*logged), true);
}

TEST_F(NativeCallRegistryTest, MissesAreReportedAndSignatureIsPartOfTheName) {
    auto* reg = NativeCallRegistry::getInstance();
    int calls = 0;
    reg->registerStaticMethod("com.vendel.links.Links", "openLink", "(Ljava/lang/String;)V",
                              [&](const std::vector<NativeValue>&) {
                                  ++calls;
                                  return NativeValue{};
                              });
    EXPECT_TRUE(reg->hasStaticMethod("com.vendel.links.Links", "openLink", "(Ljava/lang/String;)V"));
    // Class and method match and only the signature differs, which is enough for a miss; the call
    // on `Share` below differs in the class alone.
    EXPECT_FALSE(reg->hasStaticMethod("com.vendel.links.Links", "openLink", "()V"));
    EXPECT_FALSE(reg->callStaticMethod("com.vendel.links.Links", "openLink", "()V", {}).has_value());
    EXPECT_FALSE(
        reg->callStaticMethod("com.vendel.links.Share", "openLink", "(Ljava/lang/String;)V", {}).has_value());
    // A near match must not run the callable, so the empty result alone would not be enough.
    EXPECT_EQ(calls, 0);

    reg->unregisterAll();
    EXPECT_FALSE(reg->callStaticMethod("com.vendel.links.Links", "openLink", "(Ljava/lang/String;)V",
                                       {std::string("x")})
                     .has_value());
    EXPECT_EQ(calls, 0);
}

TEST_F(NativeCallRegistryTest, MethodMayUnregisterEverythingWhileItRuns) {
    auto* reg = NativeCallRegistry::getInstance();
    reg->registerStaticMethod("C", "m", "()I", [reg](const std::vector<NativeValue>&) {
        // This removes the registry's own entry for the lambda now running. The call must keep the
        // callable alive until it returns, and must not hold a non-recursive lock around it, or
        // this line would block.
        reg->unregisterAll();
        return NativeValue{7};
    });
    auto r = reg->callStaticMethod("C", "m", "()I", {});
    ASSERT_TRUE(r.has_value());
    // The result still reaches the caller although the entry is gone by then.
    EXPECT_EQ(std::get<int>(*r), 7);
    EXPECT_FALSE(reg->hasStaticMethod("C", "m", "()I"));
}

} // namespace
