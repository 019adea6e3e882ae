/*
 * Binds the typed keys to the engine's settings store: a read hands over the key's own fallback,
 * and a write only sets the value. The functions at the end build a key's name from a day or a
 * number, so equal arguments reach the same stored entry.
 */
#include "Classes/Data/SettingsKeys.h"

#include "engine/store/UserDefault.h"

namespace {

eng::UserDefault* store() {
    return eng::UserDefault::getInstance();
}

} // namespace

bool BoolSetting::get() const {
    return store()->getBoolForKey(key, fallback);
}

void BoolSetting::set(bool value) const {
    store()->setBoolForKey(key, value);
}

int IntSetting::get() const {
    return store()->getIntegerForKey(key, fallback);
}

void IntSetting::set(int value) const {
    store()->setIntegerForKey(key, value);
}

std::string StringSetting::get() const {
    return store()->getStringForKey(key, fallback);
}

void StringSetting::set(const std::string& value) const {
    store()->setStringForKey(key, value);
}

namespace keys {

IntSetting dailyResult(const std::string& day) {
    // -1 and not 0, so that a stored result of 0 still differs from no result.
    return {"daily_result_" + day, -1};
}

BoolSetting unlockedItem(int item) {
    return {"unlocked_item_" + std::to_string(item), false};
}

BoolSetting objectUnlocked(int id) {
    return {"object_unlocked_" + std::to_string(id), false};
}

BoolSetting scoreAchievementPosted(int threshold) {
    return {"d_a_lumora_score_" + std::to_string(threshold), false};
}

} // namespace keys
