#pragma once
// Shared set-up for engine tests: a fresh director and pool per test, and a frame stepper.
#include "engine/core/Director.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace enginetest {

using lumora_test::kFrame;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumora_test::resetProcessState();
        baseline = eng::Ref::getLiveCount();
    }
    void TearDown() override {
        lumora_test::resetProcessState();
        EXPECT_EQ(eng::Ref::getLiveCount(), baseline) << "objects leaked by the test";
    }
    eng::Scene* runScene() {
        auto* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        return scene;
    }
    static void frames(int n) { lumora_test::stepFrames(n); }
    long baseline = 0;
};

} // namespace enginetest
