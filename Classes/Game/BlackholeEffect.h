#pragma once
// Effect under a black hole: two spirals turning at different speeds.
#include "engine/base/HiddenVirtual.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include <array>

namespace eng {
class Sprite;
}

class BlackholeEffect : public eng::Node {
public:
    static BlackholeEffect* create();
    bool init() override;
    ~BlackholeEffect() override;

    LUMORA_HIDES_VIRTUAL_BEGIN
    // Scales the spirals to the item's size; the node's own content size stays as it is.
    void setContentSize(eng::Size size);
    LUMORA_HIDES_VIRTUAL_END

    void update(float dt) override;

    std::array<eng::Sprite*, 2> spirals{}; // children

    static constexpr float kSpiral0Speed = 50.f;  // degrees per second
    static constexpr float kSpiral1Speed = 170.f; // degrees per second

protected:
    BlackholeEffect() = default;
    friend struct eng::Creator;
};
