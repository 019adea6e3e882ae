#pragma once
// A private settings file, a silent platform registry and fresh application singletons per test.
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/app/Director.h"
#include "engine/app/NativeCallRegistry.h"
#include "engine/app/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "scene/GameManager.h"
#include "scene/SoundManager.h"
#include "tests/support/TestSupport.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Theme.h"

#include <gtest/gtest.h>
#include <string>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        resetSingletons();
        eng::UserDefault::setStorePath(folder.file("settings.sqlite"));
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            vnd::GameCenter::kClassName, "login", vnd::GameCenter::kVoidSignature,
            [this](const std::vector<eng::NativeValue>&) {
                ++logins;
                return eng::NativeValue{};
            });
    }
    void TearDown() override { resetSingletons(); }
    static void resetSingletons() {
        lumora_test::resetProcessState();
        GameManager::clearSeedOverride();
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    lumora_test::TempDir folder{"lumora-scene"};
    std::string dir;
    int logins = 0;
};
