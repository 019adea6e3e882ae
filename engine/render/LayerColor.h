#pragma once
// A layer that fills its rectangle with one colour.
#include "engine/render/BlendFunc.h"
#include "engine/scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
};

} // namespace eng
