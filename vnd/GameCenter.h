#pragma once
// The platform's game service: login, leaderboard scores and achievements. Without the platform
// class every call is a quiet no-op and the player counts as logged out.
#include "engine/base/Singletons.h"
#include <string>

namespace vnd {

class GameCenter {
public:
    static GameCenter* getInstance();

    void login();
    void logout();
    bool isLoggedIn();
    void postScore(const std::string& leaderboardId, int score);
    // Asks the platform to show the leaderboard; always true.
    bool showScores(const std::string& leaderboardId);
    // `percent` is the progress, 0 … 100.
    void postAchievement(const std::string& achievementId, int percent);

    // While silenced nothing reaches the platform's service (no login or logout, no score, no
    // achievement, no leaderboard): a round watched again is not the player's to post.
    void setSilenced(bool silenced) { _silenced = silenced; }
    bool isSilenced() const { return _silenced; }

    // Platform class and method signatures, shared with the platform implementations.
    static constexpr const char* kClassName = "com.vendel.GameCenter";
    static constexpr const char* kVoidSignature = "()V";
    static constexpr const char* kBoolSignature = "()Z";
    static constexpr const char* kStringSignature = "(Ljava/lang/String;)V";
    static constexpr const char* kStringIntSignature = "(Ljava/lang/String;I)V";

private:
    GameCenter() = default;
    friend class eng::Singletons;
    static GameCenter* _instance;
    bool _silenced = false;
};

} // namespace vnd

// Called by the platform's game-service class when the service reports an achievement as
// unlocked. The game keeps no achievement objects, so the notice is only logged. `environment`
// and `clazz` are the platform's call context and are not used; `vendorId` is a UTF-8 id (may be
// null). It touches no game state.
extern "C" void Java_com_vendel_GameCenter_achievementUnlocked(void* environment, void* clazz,
                                                               const char* vendorId);
