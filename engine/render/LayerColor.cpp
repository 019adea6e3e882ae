/*
 * Draws the content rectangle as a single untextured quad in one colour. initWithColor splits the
 * given colour into node colour and opacity, and draw reads the displayed values of both, so later
 * changes to them show without further work here.
 */
#include "engine/render/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

LayerColor* LayerColor::create(const Color4B& color) {
    // The window size is read once, at creation; the layer does not follow later changes.
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createInitializedWith<LayerColor>(
        [&](LayerColor& layer) { return layer.initWithColor(color, width, height); });
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    if (!renderer || _displayedOpacity == 0 || _contentSize.width <= 0 || _contentSize.height <= 0) return;
    const float a = _displayedOpacity / 255.f;
    // Multiplied by alpha to suit the premultiplied blending below: red 255 at opacity 128 becomes
    // 128.
    Color4B c((uint8_t)(_displayedColor.r * a + 0.5f), (uint8_t)(_displayedColor.g * a + 0.5f),
              (uint8_t)(_displayedColor.b * a + 0.5f), _displayedOpacity);
    V2F_C4B_T2F_Quad q;
    // All corners share one texture coordinate, so the colour cannot vary across the quad.
    q.bl = {transform.apply(Vec2(0, 0)), c, 0.5f, 0.5f};
    q.br = {transform.apply(Vec2(_contentSize.width, 0)), c, 0.5f, 0.5f};
    q.tl = {transform.apply(Vec2(0, _contentSize.height)), c, 0.5f, 0.5f};
    q.tr = {transform.apply(Vec2(_contentSize.width, _contentSize.height)), c, 0.5f, 0.5f};
    renderer->addQuads(_globalZOrder, nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

} // namespace eng
