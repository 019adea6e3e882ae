#include "managers/GameManager.h"
#include "Classes/Data/SettingsKeys.h"
#include "engine/base/Singletons.h"

#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"
#include "engine/base/RandomSeed.h"
#include "vnd/Config.h"
#include "vnd/GameCenter.h"
#include "vnd/Theme.h"

GameManager* GameManager::_instance = nullptr;

namespace {
const char* const kThemeFile = "assets/config/theme.ini";
const char* const kConfigFile = "assets/config/config.ini";

// The text of a configuration file, or "" with one log line when there is none to use: the
// defaults then stand in for the whole file.
std::string readConfigText(const char* path) {
    auto* files = eng::FileUtils::getInstance();
    std::string text = files->getStringFromFile(path);
    if (text.empty())
        ENG_WARN("%s is %s; using the defaults", path,
                 files->isFileExist(path) ? "empty or unreadable" : "missing");
    return text;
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

void GameManager::init() {
    auto* settings = eng::UserDefault::getInstance();
    if (!keys::kFirstStartDone.get()) {
        // A new installation starts with automatic login off; an update that already has a
        // score keeps the player's choice.
        if (keys::kHighScore.get() == 0) keys::kGamecenterDeactivated.set(true);
        keys::kFirstStartDone.set(true);
        settings->flush();
    }

    vnd::Theme* theme = vnd::Theme::getSharedTheme();
    const std::string themeText = readConfigText(kThemeFile);
    theme->loadFromIni(themeText);
    theme->setActiveTheme("default");
    if (!themeText.empty() && !theme->reader.getSection("default"))
        ENG_WARN("%s has no [default] theme; every colour is white", kThemeFile);
    vnd::Config* config = vnd::Config::getInstance();
    const std::string configText = readConfigText(kConfigFile);
    config->parseString(configText);
    if (!configText.empty() && !config->reader.getSection("general"))
        ENG_WARN("%s has no [general] section; every value is empty", kConfigFile);

    if (!keys::kGamecenterDeactivated.get()) vnd::GameCenter::getInstance()->login();

    // The run's seed (--seed, the page's ?seed=) or the time; see eng::RandomSeed.
    eng::RandomSeed::applyStart();
}
