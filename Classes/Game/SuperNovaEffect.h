#pragma once
// Effect under a supernova: two counter-rotating distortions and two shines that expand and fade
// in an endless cycle.
#include "engine/base/HiddenVirtual.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include <array>

namespace eng {
class Sprite;
}

class SuperNovaEffect : public eng::Node {
public:
    static SuperNovaEffect* create();
    bool init() override;
    ~SuperNovaEffect() override;

    LUMORA_HIDES_VIRTUAL_BEGIN
    // Scales the sprites to the item's size; the node's own content size stays as it is.
    void setContentSize(eng::Size size);
    LUMORA_HIDES_VIRTUAL_END

    void update(float dt) override;

    float maxShineScale = 1;
    std::array<eng::Sprite*, 2> distortions{}; // children
    std::array<eng::Sprite*, 2> shines{};      // children

protected:
    SuperNovaEffect() = default;
    friend struct eng::Creator;
};
