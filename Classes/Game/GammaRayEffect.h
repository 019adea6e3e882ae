#pragma once
// Effect under a gamma-ray burst: four flickering glow sprites and, every two seconds, a pair of
// rays shot in opposite directions out of the item.
#include "engine/base/HiddenVirtual.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include <array>

namespace eng {
class Sprite;
}

class GammaRayEffect : public eng::Node {
public:
    static GammaRayEffect* create();
    bool init() override;
    ~GammaRayEffect() override;

    LUMORA_HIDES_VIRTUAL_BEGIN
    // Sized once by the item with its own content size; hides every glow until its first roll.
    void setContentSize(eng::Size size);
    LUMORA_HIDES_VIRTUAL_END

    void update(float dt) override;
    // Two rays from the item's centre: one at `angle` degrees, one at angle + 180.
    void makeBurst(float angle);

    std::array<float, 4> targetScales{};
    std::array<eng::Sprite*, 4> sprites{}; // children
    std::array<float, 4> lifeTimers{};
    float burstTimer = 0;

    static constexpr float kBurstInterval = 2.f;

protected:
    GammaRayEffect() = default;
    friend struct eng::Creator;
    void reroll(int i);
};
