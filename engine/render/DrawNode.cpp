/*
 * Turns shapes into coloured triangles that pile up in node space until they are cleared. The
 * shape methods reduce to drawSolidPoly, which appends to one vertex list in call order. The draw
 * method applies the transform, displayed colour and opacity to a copy and leaves the stored list
 * unchanged, so a shape is added once and not per frame.
 */
#include "engine/render/DrawNode.h"

#include "engine/render/Renderer.h"

#include <cmath>

namespace eng {

DrawNode* DrawNode::create() {
    return createInitialized<DrawNode>();
}

namespace {
constexpr float kPi = 3.14159265358979f;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawSolidPoly({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 p[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    for (int i = 0; i < 4; ++i)
        drawLine(p[i], p[(i + 1) % 4], color);
}

// A list of n points gives n - 2 triangles, so a rectangle adds 6 vertices; fewer than 3 points
// add nothing.
void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
    // A fan from the first point: right for the convex shapes this is used with.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        _triangles.push_back({points[0], color});
        _triangles.push_back({points[i], color});
        _triangles.push_back({points[i + 1], color});
    }
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (fill.a > 0) drawSolidPoly(points, fill);
    if (borderWidth > 0 && border.a > 0 && points.size() >= 2) {
        // The modulo closes the outline from the last point back to the first. drawSegment takes
        // half the width as its radius, so the border is centred on the edge.
        for (size_t i = 0; i < points.size(); ++i)
            drawSegment(points[i], points[(i + 1) % points.size()], borderWidth * 0.5f, border);
    }
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    // One segment per 2 units of radius, kept within 16 to 64: radius 20 gives 16, radius 60 gives
    // 30, radius 200 gives 64.
    unsigned segments = (unsigned)std::clamp(radius * 0.5f, 16.f, 64.f);
    drawSolidCircle(position, radius, segments, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color) {
    if (radius <= 0) return;
    // Fewer than 3 points would give no triangle; the upper bound limits the vertices one call can
    // add.
    segments = std::clamp(segments, 3u, 1024u);
    std::vector<Vec2> pts;
    pts.reserve(segments);
    for (unsigned i = 0; i < segments; ++i) {
        float a = 2 * kPi * (float)i / (float)segments;
        pts.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
    drawSolidPoly(pts, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    // One point wide, without round ends.
    Vec2 d = (to - from).getNormalized();
    // Equal end points have no direction, so there is nothing to draw.
    if (d == Vec2::ZERO) return;
    Vec2 n(-d.y * 0.5f, d.x * 0.5f);
    drawSolidPoly({from - n, to - n, to + n, from + n}, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0) return;
    Vec2 d = (to - from).getNormalized();
    // With equal end points the body is left out and the two round ends still draw a disc.
    if (d != Vec2::ZERO) {
        Vec2 n(-d.y * radius, d.x * radius);
        drawSolidPoly({from - n, to - n, to + n, from + n}, color);
    }
    // Round ends.
    drawSolidCircle(from, radius, 16, color);
    drawSolidCircle(to, radius, 16, color);
}

void DrawNode::clear() {
    _triangles.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    if (!renderer || _triangles.empty()) return;
    const float opacity = _displayedOpacity / 255.f;
    const bool premultiply = _blendFunc.src == BlendFunc::ONE;
    const float tr = _displayedColor.r / 255.f, tg = _displayedColor.g / 255.f,
                tb = _displayedColor.b / 255.f;
    std::vector<V2F_C4B_T2F> out(_triangles.size());
    for (size_t i = 0; i < _triangles.size(); ++i) {
        const Vertex& v = _triangles[i];
        const float a = clampf(v.c.a * opacity, 0, 1);
        // The stored colours are not premultiplied, so a source factor of ONE needs them
        // multiplied by alpha here; untinted white at half alpha becomes 128 in all four channels.
        const float k = premultiply ? a : 1.f;
        auto ch = [](float x) { return (uint8_t)(clampf(x, 0, 1) * 255.f + 0.5f); };
        out[i] = {transform.apply(v.p),
                  Color4B(ch(v.c.r * tr * k), ch(v.c.g * tg * k), ch(v.c.b * tb * k), ch(a)), 0.5f, 0.5f};
    }
    renderer->addTriangles(_globalZOrder, _blendFunc, out.data(), out.size());
}

} // namespace eng
