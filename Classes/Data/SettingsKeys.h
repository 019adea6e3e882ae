#pragma once
// Every key the game keeps in the settings store, with its type and its default: the one place
// that names them, so that what is on disk keeps its names and defaults wherever a value is read
// or written. Reading or setting a value does not flush; the caller flushes once its change is
// complete. A new key is either carried by a recorded round's start (the round recorder's lists)
// or left out of it on purpose; the recorder's test requires one or the other.
#include <string>

struct BoolSetting {
    std::string key;
    bool fallback = false;
    bool get() const;
    void set(bool value) const;
};

struct IntSetting {
    std::string key;
    int fallback = 0;
    int get() const;
    void set(int value) const;
};

struct StringSetting {
    std::string key;
    std::string fallback;
    std::string get() const;
    void set(const std::string& value) const;
};

namespace keys {

// The player's switches.
inline const BoolSetting kSoundDeactivated{"_soundDeactivated", false};
inline const BoolSetting kGamecenterDeactivated{"_gamecenterDeactivated", false};
// Calmer effects: flashes fade, bounces move plainly, bursts are small (the settings panel).
inline const BoolSetting kReduceMotion{"reduce_motion", false};
// The first start of this installation has been handled.
inline const BoolSetting kFirstStartDone{"asft_1_0", false};

// A finished round's records.
inline const IntSetting kHighScore{"high_score", 0};
inline const IntSetting kHighPhase{"high_phase", 0};
inline const IntSetting kPreviousScore{"prev_score", 0};
// The saved-game file holds a round worth restoring.
inline const BoolSetting kHasUnfinishedGame{"has_unfinished_game", false};
// What the saved round took so far (turns, seconds, combinations, the largest), for its history row.
inline const StringSetting kRoundTally{"round_tally", ""};

// 0: the first lessons are due; 4: they are done; 6: every lesson is done.
inline const IntSetting kTutorialStep{"tutorial_step", 0};

inline const BoolSetting kAppRated{"app_rated", false};
inline const BoolSetting kAppRatedMessageShown{"app_rated_message_shown", false};

// The notices of a special item met for the first time have been shown.
inline const BoolSetting kSupernovaUnlocked{"supernova_unlocked", false};
inline const BoolSetting kBlackholeUnlocked{"blackhole_unlocked", false};
inline const BoolSetting kGammarayUnlocked{"gammaray_unlocked", false};
inline const BoolSetting kFirstHandCollected{"first_hand_collected", false};

// The cosmic events' points, the event on offer and the active events ("id,games," pairs).
inline const IntSetting kEventPointBalance{"event_point_blance", 0};
inline const IntSetting kEventCurrentId{"event_current_id", 0};
inline const StringSetting kEventActiveEvents{"event_active_events", ""};

// The best run of consecutive days with a daily result; never goes down.
inline const IntSetting kDailyBestStreak{"daily_best_streak", 0};

// The result of the daily round of `day` ("YYYY-MM-DD"); -1 while the day has none.
IntSetting dailyResult(const std::string& day);
// Unlockable `item` (0 … 5) is unlocked.
BoolSetting unlockedItem(int item);
// Found object `id` (0 … 8) has been found.
BoolSetting objectUnlocked(int id);
// The score achievement of `threshold` points has been posted to the game service.
BoolSetting scoreAchievementPosted(int threshold);

} // namespace keys
