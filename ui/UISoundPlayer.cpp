/*
 * Looks the player up through the registered source on every request and drops the request when no
 * player comes back.
 */
#include "ui/UISoundPlayer.h"

namespace {
UISoundPlayer::Source g_source = nullptr;
} // namespace

void UISoundPlayer::setSource(Source source) {
    g_source = source;
}

UISoundPlayer* UISoundPlayer::get() {
    return g_source ? g_source() : nullptr;
}

void UISoundPlayer::play(const std::string& name, int semitones, float gain) {
    if (UISoundPlayer* player = get()) player->playMenuSound(name, semitones, gain);
}
