/*
 * Gives scene tests a common base: after the shared fresh-process set-up it drops any requested
 * random seed and answers the Game Center login with a stub that counts calls in logins.
 * TearDown() clears the seed again and detaches the sound player's source, so neither carries over
 * into the next test.
 */
#pragma once
// A private settings file, a silent platform registry and fresh application singletons per test.
#include "Classes/Data/EventCollector.h"
#include "engine/base/RandomSeed.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "engine/core/Director.h"
#include "engine/store/NativeCallRegistry.h"
#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "tests/support/FreshProcessTest.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Theme.h"

class SceneTest : public lumora_test::FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        eng::RandomSeed::clearRequest();
        // The stub captures this fixture, so it must not be called once the fixture is gone.
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            vnd::GameCenter::kClassName, "login", vnd::GameCenter::kVoidSignature,
            [this](const std::vector<eng::NativeValue>&) {
                ++logins;
                return eng::NativeValue{};
            });
    }
    void TearDown() override {
        FreshProcessTest::TearDown();
        eng::RandomSeed::clearRequest();
        UISoundPlayer::setSource(nullptr);
    }
    int logins = 0;
};
