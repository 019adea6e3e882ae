/*
 * Turns a list of timed steps into a Sequence of ScaleTo or MoveTo actions, or into a single such
 * action when reduced motion is on. The setting is read when the action is built, so a later
 * change does not affect it.
 */
#include "engine/action/Bounce.h"

#include "engine/base/ReducedMotion.h"

#include <vector>

namespace eng {

ActionInterval* bounceScale(std::initializer_list<std::pair<float, float>> steps) {
    // An empty list gives an empty sequence, and the code below can rely on a last step.
    if (steps.size() == 0) return Sequence::create(std::vector<FiniteTimeAction*>{});
    if (ReducedMotion::isOn()) {
        float total = 0;
        for (const auto& step : steps)
            total += step.first;
        // Steps (0.1, 1.2) and (0.2, 1.0) become one scale to 1.0 over 0.3 seconds.
        return ScaleTo::create(total, (steps.end() - 1)->second);
    }
    std::vector<FiniteTimeAction*> actions;
    for (const auto& [seconds, scale] : steps)
        actions.push_back(ScaleTo::create(seconds, scale));
    return Sequence::create(actions);
}

ActionInterval* bounceMove(std::initializer_list<std::pair<float, Vec2>> steps) {
    if (steps.size() == 0) return Sequence::create(std::vector<FiniteTimeAction*>{});
    if (ReducedMotion::isOn()) {
        float total = 0;
        for (const auto& step : steps)
            total += step.first;
        return MoveTo::create(total, (steps.end() - 1)->second);
    }
    std::vector<FiniteTimeAction*> actions;
    for (const auto& [seconds, position] : steps)
        actions.push_back(MoveTo::create(seconds, position));
    return Sequence::create(actions);
}

} // namespace eng
