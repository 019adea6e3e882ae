/*
 * Prepares the application's shared state at launch: first-run settings, theme and config tables,
 * the Game Center login and the random seed. A seed override has to be stored before init runs,
 * since init reads it once.
 */
#include "scene/GameManager.h"
#include "engine/base/Singletons.h"

#include "engine/app/FileUtils.h"
#include "engine/app/UserDefault.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Theme.h"

#include <cstdlib>
#include <ctime>
#include <optional>

GameManager* GameManager::_instance = nullptr;

namespace {
// Kept outside the instance, so a seed can be set before the manager exists and outlasts
// destroyInstance.
std::optional<long>& seedOverride() {
    static std::optional<long> seed;
    return seed;
}
} // namespace

GameManager* GameManager::getInstance() {
    return eng::Singletons::get(_instance);
}

void GameManager::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

GameManager::~GameManager() {
    vnd::GameCenter::getInstance()->logout();
}

void GameManager::setSeedOverride(long seed) {
    seedOverride() = seed;
}
void GameManager::clearSeedOverride() {
    seedOverride().reset();
}

void GameManager::init() {
    auto* settings = eng::UserDefault::getInstance();
    if (!settings->getBoolForKey("asft_1_0", false)) {
        // A new installation starts with automatic login off; an update that already has a
        // score keeps the player's choice.
        if (settings->getIntegerForKey("high_score", 0) == 0)
            settings->setBoolForKey("_gamecenterDeactivated", true);
        // Set whatever the score, so the login default is applied once: a player who later turns
        // login on while still at score 0 keeps it.
        settings->setBoolForKey("asft_1_0", true);
        settings->flush();
    }

    auto* files = eng::FileUtils::getInstance();
    vnd::Theme* theme = vnd::Theme::getSharedTheme();
    theme->loadFromIni(files->getStringFromFile("assets/config/theme.ini"));
    theme->setActiveTheme("default");
    vnd::Config::getInstance()->parseString(files->getStringFromFile("assets/config/config.ini"));

    if (!settings->getBoolForKey("_gamecenterDeactivated", false)) vnd::GameCenter::getInstance()->login();

    // The override is tested for presence, not value, so 0 is a usable seed.
    srand48(seedOverride() ? *seedOverride() : (long)time(nullptr));
}
