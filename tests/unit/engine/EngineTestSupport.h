#pragma once
// Shared set-up for engine tests: a fresh director and pool per test, and a frame stepper.
#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace enginetest {

constexpr float kFrame = 1.f / 60.f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::reset();
        baseline = eng::Ref::getLiveCount();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(eng::Ref::getLiveCount(), baseline) << "objects leaked by the test";
    }
    eng::Scene* runScene() {
        auto* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        return scene;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->stepLogic(kFrame);
    }
    long baseline = 0;
};

} // namespace enginetest
