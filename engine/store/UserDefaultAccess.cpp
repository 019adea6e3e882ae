// The part of the settings store that is the same whichever store is built (SQLite on the desktop,
// the key-value file in the browser): the one instance and where its file lives.
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Singletons.h"

namespace eng {

namespace {

UserDefault* s_instance = nullptr;
std::string& storePathSetting() {
    static std::string path;
    return path;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    return Singletons::get(s_instance);
}

void UserDefault::destroyInstance() {
    Singletons::destroy(s_instance);
}

void UserDefault::setStorePath(const std::string& path) {
    storePathSetting() = path;
}

std::string UserDefault::getStorePath() {
    if (!storePathSetting().empty()) return storePathSetting();
    return FileUtils::getInstance()->getWritablePath() + kDefaultFileName;
}

} // namespace eng
