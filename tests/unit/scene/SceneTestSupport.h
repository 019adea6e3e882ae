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
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "scene/GameManager.h"
#include "scene/SoundManager.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Theme.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumora-scene-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(dir + "/settings.sqlite");
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        eng::NativeCallRegistry::getInstance()->registerStaticMethod(
            vnd::GameCenter::kClassName, "login", vnd::GameCenter::kVoidSignature,
            [this](const std::vector<eng::NativeValue>&) {
                ++logins;
                return eng::NativeValue{};
            });
        resetSingletons();
        vnd::Theme::getSharedTheme()->setActiveTheme("");
        vnd::Config::getInstance()->appTitle = "";
    }
    void TearDown() override {
        resetSingletons();
        eng::Director::getInstance()->setOpenGLView(nullptr);
        eng::Director::reset();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::getInstance()->clear();
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath("");
        std::filesystem::remove_all(dir);
    }
    static void resetSingletons() {
        GameManager::destroyInstance();
        GameManager::clearSeedOverride();
        SoundManager::destroyInstance();
        UISoundPlayer::setSource(nullptr);
        eng::AudioEngine::destroyInstance();
        Unlockables::destroyInstance();
        EventCollector::destroyInstance();
        ObjectsCollector::destroyInstance();
        Ranks::destroyInstance();
    }
    static eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
    std::string dir;
    int logins = 0;
};
