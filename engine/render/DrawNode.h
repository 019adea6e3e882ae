/*
 * Declares a node that stores shapes as triangles and hands them to the renderer when drawn. The
 * drawing methods add to one list, which stays until clear, so a changing shape has to be cleared
 * and drawn again.
 */
#pragma once
// Immediate shapes kept until cleared: filled rectangles, polygons, dots (discs), lines, segments.
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include <vector>

namespace eng {

struct V2F_C4B_T2F;

class DrawNode : public Node {
public:
    static DrawNode* create();
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void clear();
    // Also decides at draw time whether colours are premultiplied: they are when src is ONE.
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    // Counts vertices, three to a triangle, so a filled rectangle gives 6.
    size_t getVertexCount() const { return _triangles.size(); }
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    friend struct Creator;
    // Triangles in node space, colours not premultiplied.
    struct Vertex {
        Vec2 p;
        Color4F c;
    };
    std::vector<Vertex> _triangles;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace eng
