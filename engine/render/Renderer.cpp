#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/base/Singletons.h"

#include "engine/base/Log.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLSupport.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

Renderer* s_instance = nullptr;

// 16-bit indices address at most 65536 vertices; this is a multiple of both 4 and 3 so that
// neither a quad nor a triangle is ever split across two buffer loads.
constexpr size_t kMaxVertices = 65532;

// Compares by value, so that separate state objects with the same program and equal float uniforms
// can share a draw call. Null stands for the standard program and never equals a real state.
bool sameUniforms(GLProgramState* a, GLProgramState* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->getGLProgram() == b->getGLProgram() && a->getFloatUniforms() == b->getFloatUniforms();
}

} // namespace

// Per-frame storage that keeps its capacity and is never value-initialised: the renderer writes
// every element it hands out, and zero-filling thousands of vertices a frame first is wasted work.
template <class T> struct ScratchBuffer {
    std::vector<T> store;
    size_t count = 0;
    T* grow(size_t n) {
        if (count + n > store.size()) store.resize(std::max(store.size() * 2, count + n));
        T* p = store.data() + count;
        count += n;
        return p;
    }
    T* data() { return store.data(); }
    T& operator[](size_t i) { return store[i]; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    void clear() { count = 0; }
};

struct Renderer::Impl {
    enum class Kind : uint8_t { Quads, Triangles, Custom };
    struct Command {
        float z;
        Kind kind;
        Texture2D* texture;
        GLProgramState* state;
        BlendFunc blend;
        uint32_t first, count; // vertices in the queue, or the custom function's index
        uint32_t clip = 0;     // 0: unclipped; else 1 + an index into the queue's clips
    };
    // Commands refer to the vectors beside them by index, so they stay valid as those grow. A clip
    // belongs to the queue it was pushed in and does not cut the commands of a group above it.
    struct Queue {
        std::vector<Command> commands;
        std::vector<V2F_C4B_T2F> vertices;
        std::vector<std::function<void()>> customs;
        std::vector<Rect> clips;         // world rectangles, already intersected with their outer clip
        std::vector<uint32_t> clipStack; // the clips open while the tree is visited
        uint32_t currentClip() const { return clipStack.empty() ? 0 : clipStack.back(); }
    };
    struct Batch {
        Texture2D* texture;
        GLProgramState* state;
        BlendFunc blend;
        uint32_t firstIndex, indexCount;
    };

    std::vector<Queue> stack;
    std::vector<std::function<void()>> afterFrame;
    std::vector<Queue> spare; // emptied queues kept for their capacity
    std::vector<uint32_t> order;
    // The vertices of the draw calls being gathered: either a run of the queue's own vertices,
    // projected where they lie (commands already in draw order, the usual frame), or copies in
    // `staging` (commands that sorting moved).
    ScratchBuffer<V2F_C4B_T2F> staging;
    V2F_C4B_T2F* pendingVertices = nullptr;
    size_t pendingCount = 0;
    ScratchBuffer<uint16_t> indices;
    std::vector<uint16_t> uploadedIndices; // what the index buffer holds
    std::vector<Batch> batches;
    GLuint vbo = 0, ibo = 0;
    GLProgram* standard = nullptr; // retained
    Texture2D* white = nullptr;    // retained
    Label* statsLabel = nullptr;   // retained
    FrameStats current;
    FrameCapture* capture = nullptr;
    bool inFrame = false;
    int pixelsWide = 0, pixelsHigh = 0;
    int viewportX = 0, viewportY = 0;
    Color4F clearColor{0, 0, 0, 1};
    float sx = 2.f / 540, sy = 2.f / 960;
    bool flipY = false;
    Size projectionPoints{540, 960};

    // GL state as last set by a flush, so that a batch only changes what differs.
    GLProgram* boundProgram = nullptr;
    GLuint boundTexture = 0;
    BlendFunc boundBlend{0xffff, 0xffff};

    // Null, zero and 0xffff match nothing a batch draws with, so the next batch sets everything
    // anew. Needed wherever other code may have touched GL, as a custom function or an upload
    // does.
    void invalidateState() {
        boundProgram = nullptr;
        boundTexture = 0;
        boundBlend = BlendFunc{0xffff, 0xffff};
    }

    Queue& top() { return stack.back(); }

    // Copies the vertices, so the caller's array may go once this returns. The first vertex, the
    // count and the clip are filled in here, whatever the command brought.
    void append(const Command& c, const V2F_C4B_T2F* v, size_t n) {
        Queue& q = top();
        Command cmd = c;
        cmd.first = (uint32_t)q.vertices.size();
        cmd.count = (uint32_t)n;
        cmd.clip = q.currentClip();
        q.vertices.insert(q.vertices.end(), v, v + n);
        q.commands.push_back(cmd);
    }

    void drawPending() {
        if (batches.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(pendingCount * sizeof(V2F_C4B_T2F)), pendingVertices,
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        // Quads always index their vertices in the same pattern, so frame after frame the indices
        // are mostly what the buffer already holds: they go up only when they differ.
        if (indices.size() > uploadedIndices.size() ||
            std::memcmp(indices.data(), uploadedIndices.data(), indices.size() * sizeof(uint16_t)) != 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint16_t)),
                         indices.data(), GL_STREAM_DRAW);
            uploadedIndices.assign(indices.data(), indices.data() + indices.size());
        }
        // Pictures whose decoding is done go up first, while the workers finish the others that
        // this frame draws (the first frames, mostly).
        bool uploaded = false;
        for (const Batch& b : batches) {
            if (b.texture && b.texture->isReadyToUpload()) {
                b.texture->getName();
                uploaded = true;
            }
        }
        if (uploaded) boundTexture = 0; // an upload binds its texture
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        glEnableVertexAttribArray(GLProgram::kVertexAttribPosition);
        glEnableVertexAttribArray(GLProgram::kVertexAttribColor);
        glEnableVertexAttribArray(GLProgram::kVertexAttribTexCoord);
        glVertexAttribPointer(GLProgram::kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              (const void*)offsetof(V2F_C4B_T2F, vertices));
        glVertexAttribPointer(GLProgram::kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              (const void*)offsetof(V2F_C4B_T2F, colors));
        glVertexAttribPointer(GLProgram::kVertexAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              (const void*)offsetof(V2F_C4B_T2F, u));
        glActiveTexture(GL_TEXTURE0);
        for (const Batch& b : batches) {
            GLProgram* program = b.state ? b.state->getGLProgram() : standard;
            if (program != standard) {
                program->use();
                if (!program->isLinked()) program = standard;
            }
            if (program != boundProgram) {
                program->use();
                program->updateUniforms();
                boundProgram = program;
            }
            if (b.state && program != standard) b.state->apply();
            Texture2D* tex = b.texture ? b.texture : white;
            GLuint name = tex->getName();
            if (!name) {
                // A picture that could not be uploaded draws nothing; no frame should meet one.
                tex->reportNothingInGL();
                continue;
            }
            if (name != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, name);
                boundTexture = name;
            }
            if (b.blend != boundBlend) {
                // Alpha always composites "over", so render targets end up with a true coverage
                // even when colour is blended from straight alpha.
                GLenum srcAlpha = b.blend.src == BlendFunc::SRC_ALPHA ? GL_ONE : b.blend.src;
                glBlendFuncSeparate(b.blend.src, b.blend.dst, srcAlpha, b.blend.dst);
                boundBlend = b.blend;
            }
            glDrawElements(GL_TRIANGLES, (GLsizei)b.indexCount, GL_UNSIGNED_SHORT,
                           (const void*)(uintptr_t)(b.firstIndex * sizeof(uint16_t)));
            ++current.drawCalls;
            if (capture) record(b, name);
        }
        batches.clear();
        staging.clear();
        pendingVertices = nullptr;
        pendingCount = 0;
        indices.clear();
    }

    void record(const Batch& b, GLuint texture) {
        const uint32_t base = (uint32_t)capture->vertices.size();
        const uint32_t first = (uint32_t)capture->indices.size();
        uint16_t lowest = UINT16_MAX, highest = 0;
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            lowest = std::min(lowest, indices[i]);
            highest = std::max(highest, indices[i]);
        }
        if (b.indexCount == 0 || base + (highest - lowest) > UINT16_MAX) return;
        capture->vertices.insert(capture->vertices.end(), pendingVertices + lowest,
                                 pendingVertices + highest + 1);
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
            capture->indices.push_back((uint16_t)(base + indices[i] - lowest));
        capture->draws.push_back({texture, b.blend, first, b.indexCount});
    }

    // Scissor for a clip of the queue (0 = none), in pixels of the current viewport: the
    // projection maps its points onto the viewport, which also covers a dense (HiDPI) screen.
    void applyClip(const Queue& q, uint32_t clip) {
        if (clip == 0) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const Rect& r = q.clips[clip - 1];
        GLint vp[4] = {0, 0, 0, 0};
        // Asked from GL rather than taken from pixelsWide, since a group's callbacks may have set
        // another viewport.
        glGetIntegerv(GL_VIEWPORT, vp);
        const float pw = projectionPoints.width > 0 ? projectionPoints.width : 1.f;
        const float ph = projectionPoints.height > 0 ? projectionPoints.height : 1.f;
        const float kx = (float)vp[2] / pw, ky = (float)vp[3] / ph;
        float minY = r.getMinY(), maxY = r.getMaxY();
        // A flipped target counts y from the other end: with a height of 960, a clip from 100 to
        // 300 becomes 660 to 860.
        if (flipY) {
            minY = ph - r.getMaxY();
            maxY = ph - r.getMinY();
        }
        // Edges round outwards to keep partly covered pixels, and the 0.001 absorbs float error.
        // At 2 pixels a point, x from 10 to 20.25 gives 20 to 41, while an end at pixel 40.0004
        // stays 40.
        const GLint x0 = vp[0] + (GLint)std::floor(r.getMinX() * kx + 0.001f);
        const GLint y0 = vp[1] + (GLint)std::floor(minY * ky + 0.001f);
        const GLint x1 = vp[0] + (GLint)std::ceil(r.getMaxX() * kx - 0.001f);
        const GLint y1 = vp[1] + (GLint)std::ceil(maxY * ky - 0.001f);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }

    void flushQueue(Queue& q) {
        if (q.commands.empty()) return;
        const size_t n = q.commands.size();
        bool sorted = true;
        for (size_t i = 1; i < n && sorted; ++i)
            sorted = !(q.commands[i].z < q.commands[i - 1].z);
        if (!sorted) {
            order.resize(n);
            for (uint32_t i = 0; i < n; ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](uint32_t a, uint32_t b) { return q.commands[a].z < q.commands[b].z; });
        }

        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        invalidateState();
        current.commands += (unsigned)n;
        // A clip change ends the batch in progress, so a batch never spans two clips.
        constexpr uint32_t kUnknownClip = UINT32_MAX;
        uint32_t appliedClip = kUnknownClip;

        for (size_t k = 0; k < n; ++k) {
            const Command& c = q.commands[sorted ? k : order[k]];
            if (c.clip != appliedClip) {
                drawPending();
                applyClip(q, c.clip);
                appliedClip = c.clip;
            }
            if (c.kind == Kind::Custom) {
                drawPending();
                q.customs[c.first]();
                invalidateState();
                appliedClip = kUnknownClip; // the function may have changed the scissor
                continue;
            }
            V2F_C4B_T2F* src = q.vertices.data() + c.first;
            size_t remaining = c.count;
            const size_t unit = c.kind == Kind::Quads ? 4 : 3;
            while (remaining > 0) {
                if (pendingCount + unit > kMaxVertices) drawPending();
                // In draw order the commands' vertices follow one another in the queue, so they
                // are sent from there; anything else goes through the staging copy.
                if (sorted && pendingCount > 0 && src != pendingVertices + pendingCount) drawPending();
                size_t take = std::min(remaining, (kMaxVertices - pendingCount) / unit * unit);
                const uint32_t base = (uint32_t)pendingCount;
                const uint32_t firstIndex = (uint32_t)indices.size();
                V2F_C4B_T2F* out;
                if (sorted) {
                    if (pendingCount == 0) pendingVertices = src;
                    out = src;
                    pendingCount += take;
                } else {
                    out = staging.grow(take);
                    pendingVertices = staging.data();
                    pendingCount = staging.size();
                }
                for (size_t i = 0; i < take; ++i) {
                    const V2F_C4B_T2F& v = src[i];
                    const float x = v.vertices.x * sx - 1.f;
                    const float y = flipY ? 1.f - v.vertices.y * sy : v.vertices.y * sy - 1.f;
                    if (out != src) out[i] = v;
                    out[i].vertices.x = x;
                    out[i].vertices.y = y;
                }
                if (c.kind == Kind::Quads) {
                    uint16_t* idx = indices.grow(take / 4 * 6);
                    for (uint32_t i = 0; i < take; i += 4, idx += 6) {
                        const uint16_t b = (uint16_t)(base + i);
                        // tl, bl, tr and br, tr, bl
                        idx[0] = b;
                        idx[1] = (uint16_t)(b + 1);
                        idx[2] = (uint16_t)(b + 2);
                        idx[3] = (uint16_t)(b + 3);
                        idx[4] = (uint16_t)(b + 2);
                        idx[5] = (uint16_t)(b + 1);
                    }
                    current.quads += (unsigned)(take / 4);
                    current.triangles += (unsigned)(take / 2);
                } else {
                    uint16_t* idx = indices.grow(take);
                    for (uint32_t i = 0; i < take; ++i)
                        idx[i] = (uint16_t)(base + i);
                    current.triangles += (unsigned)(take / 3);
                }
                const uint32_t added = (uint32_t)indices.size() - firstIndex;
                src += take;
                remaining -= take;
                if (!batches.empty()) {
                    Batch& last = batches.back();
                    if (last.texture == c.texture && last.blend == c.blend &&
                        sameUniforms(last.state, c.state) &&
                        last.firstIndex + last.indexCount == firstIndex) {
                        last.indexCount += added;
                        continue;
                    }
                }
                batches.push_back(Batch{c.texture, c.state, c.blend, firstIndex, added});
            }
        }
        drawPending();
        if (appliedClip != 0) glDisable(GL_SCISSOR_TEST);
        q.commands.clear();
        q.vertices.clear();
        q.customs.clear();
        q.clips.clear();
        q.clipStack.clear();
    }
};

Renderer* Renderer::getInstance() {
    return Singletons::get(s_instance, &Renderer::destroyInstance);
}

// Unhooks the renderer from the Director before deleting it, so that the Director is not left with
// a dangling backend. Without an instance it does nothing.
void Renderer::destroyInstance() {
    if (!s_instance) return;
    if (Director::getInstance()->getRenderBackend() == s_instance)
        Director::getInstance()->setRenderBackend(nullptr);
    delete s_instance;
    s_instance = nullptr;
}

// Makes GL objects at once, so the context must already be current. The stack starts with one
// queue and popGroup refuses to take the last, so top() can rely on it.
Renderer::Renderer() : _impl(new Impl()) {
    gl::attach();
    _impl->stack.emplace_back();
    glGenBuffers(1, &_impl->vbo);
    glGenBuffers(1, &_impl->ibo);
    GLProgram* p = GLProgram::createWithByteArrays(GLProgram::getStandardVertexShader(),
                                                   GLProgram::getStandardFragmentShader(), "standard");
    if (p) {
        // GL applies attribute locations only at link time, so they are bound before link().
        p->bindAttribLocation(GLProgram::kAttributeNamePosition, GLProgram::kVertexAttribPosition);
        p->bindAttribLocation(GLProgram::kAttributeNameColor, GLProgram::kVertexAttribColor);
        p->bindAttribLocation(GLProgram::kAttributeNameTexCoord, GLProgram::kVertexAttribTexCoord);
        p->link();
        p->retain();
        _impl->standard = p;
    } else {
        ENG_ERROR("renderer: the standard shader does not build; nothing will be drawn");
    }
    const uint8_t whitePixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
    _impl->white = Texture2D::createWithPixels(whitePixels, 2, 2, true);
    _impl->white->setAliasTexParameters();
    _impl->white->retain();
    // Starts from the viewport the context already has. If that is empty, the pixel size stays 0
    // and renderScene sets no viewport until setViewport has been called.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] > 0 && viewport[3] > 0) {
        _impl->pixelsWide = viewport[2];
        _impl->pixelsHigh = viewport[3];
    }
    setProjection(_points, false);
}

Renderer::~Renderer() {
    // Work promised for the end of a frame still needs the context; do it now.
    std::vector<std::function<void()>> pending;
    pending.swap(_impl->afterFrame);
    for (auto& f : pending)
        f();
    pending.clear();
    if (_impl->statsLabel) _impl->statsLabel->release();
    if (_impl->white) _impl->white->release();
    if (_impl->standard) _impl->standard->release();
    if (_impl->vbo) glDeleteBuffers(1, &_impl->vbo);
    if (_impl->ibo) glDeleteBuffers(1, &_impl->ibo);
    delete _impl;
    gl::detach();
}

void Renderer::setViewport(int pixelsWide, int pixelsHigh, const Size& points) {
    setViewport(0, 0, pixelsWide, pixelsHigh, points);
}

void Renderer::setViewport(int x, int y, int pixelsWide, int pixelsHigh, const Size& points) {
    _impl->viewportX = x;
    _impl->viewportY = y;
    _impl->pixelsWide = pixelsWide;
    _impl->pixelsHigh = pixelsHigh;
    _points = points;
    glViewport(x, y, pixelsWide, pixelsHigh);
    setProjection(points, false);
}

void Renderer::setClearColor(const Color4F& color) {
    _impl->clearColor = color;
}

int Renderer::getViewportPixelsWide() const {
    return _impl->pixelsWide;
}

int Renderer::getViewportPixelsHigh() const {
    return _impl->pixelsHigh;
}

// Sizes of zero or less count as 1 to avoid dividing by zero. This also affects commands already
// queued, as they are projected only when flushed.
void Renderer::setProjection(const Size& points, bool flipY) {
    float w = points.width > 0 ? points.width : 1.f;
    float h = points.height > 0 ? points.height : 1.f;
    _impl->sx = 2.f / w;
    _impl->sy = 2.f / h;
    _impl->flipY = flipY;
    _impl->projectionPoints = points;
}

void Renderer::renderScene(Scene* scene) {
    auto t0 = std::chrono::steady_clock::now();
    Impl& m = *_impl;
    m.current = FrameStats{};
    m.inFrame = true;
    if (m.pixelsWide > 0 && m.pixelsHigh > 0)
        glViewport(m.viewportX, m.viewportY, m.pixelsWide, m.pixelsHigh);
    setProjection(_points, false);
    // The clear is not bound by the viewport: it paints the bars of a letterboxed window too.
    glClearColor(m.clearColor.r, m.clearColor.g, m.clearColor.b, m.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene) scene->visit(this, AffineTransform::IDENTITY, 0);
    if (_showStats || Director::getInstance()->isDisplayStats()) {
        if (!m.statsLabel) {
            m.statsLabel = Label::createWithTTF("", "", 14);
            m.statsLabel->retain();
            m.statsLabel->setAnchorPoint(Vec2::ZERO);
            m.statsLabel->setPosition(Vec2(4, 4));
            m.statsLabel->setGlobalZOrder(1e30f);
        }
        char line[128];
        std::snprintf(line, sizeof line, "draws %u  quads %u  cpu %.2f ms", _lastStats.drawCalls,
                      _lastStats.quads, _lastStats.frameSeconds * 1000.0);
        m.statsLabel->setString(line);
        m.statsLabel->visit(this, AffineTransform::IDENTITY, 0);
    }
    // Groups left open by a caller are closed here so that their commands are not lost.
    while (m.stack.size() > 1)
        popGroup(nullptr, nullptr);
    m.flushQueue(m.stack.front());
    m.inFrame = false;
    m.capture = nullptr;
    // Pictures decoded meanwhile go up a megabyte a frame (a millisecond or so here), before
    // they are first drawn.
    if (TextureCache::getInstance()->uploadAhead(1u << 20)) m.invalidateState();
    // And the glyph atlases get the characters labels may show later, half a millisecond a frame.
    FontAtlas::prepareSome(0.5);
    m.current.frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    _lastStats = m.current;
    if (!m.afterFrame.empty()) {
        std::vector<std::function<void()>> functions;
        functions.swap(m.afterFrame);
        for (auto& f : functions)
            f();
    }
}

// The pointer is kept until the next renderScene has drawn, so the capture must live that long.
// Its old contents are dropped at once.
void Renderer::captureNextFrame(FrameCapture* capture) {
    if (capture) *capture = FrameCapture{};
    _impl->capture = capture;
}

void Renderer::performAfterFrame(std::function<void()> function) {
    if (function) _impl->afterFrame.push_back(std::move(function));
}

void Renderer::addQuads(float globalZ, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                        const V2F_C4B_T2F_Quad* quads, size_t count) {
    if (!quads || count == 0) return;
    Impl::Command c{globalZ, Impl::Kind::Quads, texture, state, blend, 0, 0};
    _impl->append(c, &quads[0].tl, count * 4);
}

void Renderer::addTriangles(float globalZ, const BlendFunc& blend, const V2F_C4B_T2F* vertices,
                            size_t count) {
    // Leftover vertices are dropped: 7 become 6, and 2 become 0, which queues nothing. A partial
    // triangle would shift the corners of those batched after it.
    count -= count % 3;
    if (!vertices || count == 0) return;
    Impl::Command c{globalZ, Impl::Kind::Triangles, nullptr, nullptr, blend, 0, 0};
    _impl->append(c, vertices, count);
}

void Renderer::addCustom(float globalZ, std::function<void()> function) {
    if (!function) return;
    Impl::Queue& q = _impl->top();
    q.commands.push_back(Impl::Command{globalZ, Impl::Kind::Custom, nullptr, nullptr, BlendFunc::DISABLE,
                                       (uint32_t)q.customs.size(), 0, q.currentClip()});
    q.customs.push_back(std::move(function));
}

// Stores the visible part and opens it by pushing its index plus one, as 0 means no clip. Inside a
// clip over x 0 to 100, one from 80 to 150 is kept as 80 to 100, and one from 120 to 150 gets
// width 0.
void Renderer::pushClip(const Rect& world) {
    Impl::Queue& q = _impl->top();
    float x0 = world.getMinX(), y0 = world.getMinY(), x1 = world.getMaxX(), y1 = world.getMaxY();
    if (const uint32_t outer = q.currentClip()) {
        // Inside another clip: only what both show.
        const Rect& o = q.clips[outer - 1];
        x0 = std::max(x0, o.getMinX());
        y0 = std::max(y0, o.getMinY());
        x1 = std::min(x1, o.getMaxX());
        y1 = std::min(y1, o.getMaxY());
    }
    q.clips.push_back(Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)));
    q.clipStack.push_back((uint32_t)q.clips.size());
}

// The rectangle stays in clips, as commands already queued still refer to it. With no clip open
// this does nothing.
void Renderer::popClip() {
    Impl::Queue& q = _impl->top();
    if (!q.clipStack.empty()) q.clipStack.pop_back();
}

void Renderer::pushGroup() {
    if (!_impl->spare.empty()) {
        _impl->stack.push_back(std::move(_impl->spare.back()));
        _impl->spare.pop_back();
    } else {
        _impl->stack.emplace_back();
    }
}

// Draws the top group between the two callbacks, then restores the projection, so that before may
// set the one its target needs. The bottom queue is refused. Outside a frame the group gets
// statistics of its own.
void Renderer::popGroup(std::function<void()> before, std::function<void()> after) {
    Impl& m = *_impl;
    if (m.stack.size() <= 1) return;
    // A group is drawn at once: its target is ready before anything of the frame that may show it.
    Impl::Queue group = std::move(m.stack.back());
    m.stack.pop_back();
    Size points = m.projectionPoints;
    bool flip = m.flipY;
    bool standalone = !m.inFrame;
    if (standalone) m.current = FrameStats{};
    if (before) before();
    m.flushQueue(group);
    if (after) after();
    setProjection(points, flip);
    if (standalone) _lastStats = m.current;
    m.spare.push_back(std::move(group));
}

// Draws the top queue only; while a group is open, the queues beneath it keep their commands.
void Renderer::flush() {
    _impl->flushQueue(_impl->top());
}

} // namespace eng
