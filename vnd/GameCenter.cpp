/*
 * Forwards each request to a static method of one platform class through JNICaller. The caller
 * object is shared and remembers a class only for the call that follows, so every method names the
 * class again. Results of the void calls are dropped, so a missing platform method goes unnoticed
 * here.
 */
#include "vnd/GameCenter.h"
#include "engine/base/Singletons.h"

#include "engine/base/Log.h"
#include "vnd/JNICaller.h"

namespace vnd {

GameCenter* GameCenter::_instance = nullptr;

GameCenter* GameCenter::getInstance() {
    return eng::Singletons::get(_instance);
}

void GameCenter::login() {
    if (_silenced) return;
    JNICaller::getClass(kClassName)->callStaticVoidMethod("login", kVoidSignature);
}

void GameCenter::logout() {
    if (_silenced) return;
    JNICaller::getClass(kClassName)->callStaticVoidMethod("logout", kVoidSignature);
}

// Ignores the silenced flag, since asking posts nothing. False also covers a platform method that
// was not found.
bool GameCenter::isLoggedIn() {
    return JNICaller::getClass(kClassName)->callStaticBooleanMethod("isloggedIn", kBoolSignature);
}

void GameCenter::postScore(const std::string& leaderboardId, int score) {
    if (_silenced) return;
    JNICaller::getClass(kClassName)
        ->callStaticVoidMethod("postScore", kStringIntSignature, {leaderboardId, score});
}

bool GameCenter::showScores(const std::string& leaderboardId) {
    if (_silenced) return true;
    JNICaller::getClass(kClassName)
        ->callStaticVoidMethod("showLeaderboard", kStringSignature, {leaderboardId});
    return true;
}

void GameCenter::postAchievement(const std::string& achievementId, int percent) {
    if (_silenced) return;
    JNICaller::getClass(kClassName)
        ->callStaticVoidMethod("postAchievement", kStringIntSignature, {achievementId, percent});
}

} // namespace vnd

extern "C" void Java_com_vendel_GameCenter_achievementUnlocked(void* /*environment*/, void* /*clazz*/,
                                                               const char* vendorId) {
    // Building a std::string from a null pointer is undefined, so a null id becomes an empty one.
    const std::string id = vendorId != nullptr ? vendorId : "";
    ENG_LOG("game service: achievement unlocked: %s", id.c_str());
}
