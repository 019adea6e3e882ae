/*
 * Keeps a separate flag per source, so one source withdrawing its wish does not cancel another's.
 */
#include "engine/base/ReducedMotion.h"

namespace eng {

namespace {

// Indexed by the value of Source; a further source needs a larger array and another term in isOn.
bool g_wanted[3] = {false, false, false};

} // namespace

void ReducedMotion::set(Source source, bool wanted) {
    g_wanted[static_cast<int>(source)] = wanted;
}

bool ReducedMotion::isWantedBy(Source source) {
    return g_wanted[static_cast<int>(source)];
}

bool ReducedMotion::isOn() {
    return g_wanted[0] || g_wanted[1] || g_wanted[2];
}

} // namespace eng
