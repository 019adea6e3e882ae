#pragma once
// Collects the draw commands of one frame (or of one render-texture pass), sorts them by global
// z-order (stable, so tree order holds within one global z) and sends consecutive commands with the
// same texture, program and blend function out as one draw call.
#include "engine/core/Director.h"
#include "engine/base/Math.h"
#include "engine/render/BlendFunc.h"
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class GLProgramState;
class Texture2D;

struct V2F_C4B_T2F {
    Vec2 vertices;  // world position in points
    Color4B colors; // premultiplied by alpha when the blend function expects it
    float u, v;
};

struct V2F_C4B_T2F_Quad {
    V2F_C4B_T2F tl, bl, tr, br;
};

struct FrameStats {
    unsigned drawCalls = 0;
    unsigned quads = 0;
    unsigned triangles = 0;
    unsigned commands = 0;
    double frameSeconds = 0; // CPU time of the last renderScene
};

// What one frame sent to the GPU, for measuring against a hand-written loop that draws the same:
// the vertices as sent (clip space), the indices, and each draw call's texture, blend and index
// range.
struct FrameCapture {
    struct Draw {
        unsigned texture; // GL name
        BlendFunc blend;
        uint32_t firstIndex, indexCount;
    };
    std::vector<V2F_C4B_T2F> vertices;
    std::vector<uint16_t> indices; // into `vertices`, already offset
    std::vector<Draw> draws;
};

class Renderer : public RenderBackend {
public:
    // Requires a current GL context (ES 2.0 or later).
    static Renderer* getInstance();
    static void destroyInstance();

    // Drawable size in pixels and the size in points that maps onto it.
    void setViewport(int pixelsWide, int pixelsHigh, const Size& points);
    // The same for a picture drawn in the box at (x, y) (pixels from the drawable's bottom left) of
    // a larger drawable: a window of another shape than the game's, whose bars keep the clear colour.
    void setViewport(int x, int y, int pixelsWide, int pixelsHigh, const Size& points);
    // What the whole drawable is cleared with before each frame (black unless set).
    void setClearColor(const Color4F& color);
    const Size& getViewportPoints() const { return _points; }
    int getViewportPixelsWide() const;
    int getViewportPixelsHigh() const;

    void renderScene(Scene* scene) override;

    // Called from Node::draw: quads in world coordinates. texture may be nullptr (untextured).
    void addQuads(float globalZ, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                  const V2F_C4B_T2F_Quad* quads, size_t count);
    // Triangles in world coordinates (for draw nodes), untextured.
    void addTriangles(float globalZ, const BlendFunc& blend, const V2F_C4B_T2F* vertices, size_t count);
    // Arbitrary GL work at a position in the command order (render-target switches).
    void addCustom(float globalZ, std::function<void()> function);
    // Everything queued from here to the matching popClip draws only inside `world` (a rectangle
    // in world points, intersected with the clip already in force), whatever its global z-order:
    // the clip travels with each command rather than sitting at one place in the sorted order.
    void pushClip(const Rect& world);
    void popClip();

    // Render-texture support: commands added between push and pop are drawn into the target.
    void pushGroup();
    void popGroup(std::function<void()> before, std::function<void()> after);

    // Draws and clears every queued command now.
    void flush();

    // Runs a function once the next frame has been drawn (at the end of the next renderScene).
    void performAfterFrame(std::function<void()> function);

    const FrameStats& getFrameStats() const { return _lastStats; }
    // The next renderScene also records what it draws into `capture` (once; nullptr stops it).
    // Draws of custom shaders are recorded with the standard one's inputs.
    void captureNextFrame(FrameCapture* capture);
    void setShowStats(bool show) { _showStats = show; }

    // The current projection: points onto the viewport (or a render target while one is active).
    void setProjection(const Size& points, bool flipY);

private:
    Renderer();
    friend class Singletons;
    ~Renderer() override;
    struct Impl;
    Impl* _impl;
    Size _points{540, 960};
    FrameStats _lastStats;
    bool _showStats = false;
};

} // namespace eng
