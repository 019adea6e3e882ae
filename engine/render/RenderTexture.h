#pragma once
// An off-screen target of w × h pixels: begin (with a clear colour), visit nodes into it, end;
// then save it as a PNG with alpha into the writable directory. The file is written after the
// next frame is drawn and reported through the callback on the main thread. Without a GL context
// it exists (sizes, sprite) but draws nothing and refuses to save.
#include "engine/scene/Node.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int pixelsWide, int pixelsHigh);
    ~RenderTexture() override;

    void beginWithClear(float r, float g, float b, float a);
    void begin();
    void end();
    // Draws `node` (and its subtree) into the target between begin and end.
    void visitNode(Node* node);
    // The size in points that the target's pixels show (by default one point per pixel): a
    // picture of the screen on a dense display is drawn in the screen's points.
    void setPointsShown(const Size& points) { _pointsShown = points; }
    // True once something was drawn into the target and the GL context it lives in is still the
    // current one (a lost context leaves an empty target).
    bool holdsDrawing() const;
    // Whether render textures draw at all: a GL context is attached.
    static bool isAvailable();

    // fileName is relative to the writable directory and ends in ".png". Returns false when the
    // request cannot be accepted (no GL, a bad name). Requests made before the read-back all get the
    // same picture. The callback gets the full path once the file is written, or "" when writing failed.
    // With `inBackground` the picture is read back at once (what was drawn into the target
    // so far: the read waits for that drawing only, not for a frame), encoded and written on a
    // worker thread (a PNG takes tens of milliseconds), and the callback comes on the main thread
    // in the first frame after that; otherwise it is all done right after the next frame.
    bool saveToFile(const std::string& fileName, bool withAlpha,
                    std::function<void(RenderTexture*, const std::string&)> callback = nullptr,
                    bool inBackground = false);
    // Waits for the saves being written in the background and tells their callbacks (the run's end).
    static void finishBackgroundSaves();
    // Reads the pixels back right now (RGBA, rows from the top); for tests and the saver.
    bool readPixels(std::vector<uint8_t>& rgba) const;

    Texture2D* getTexture() const { return _texture; }
    Sprite* getSprite() const { return _sprite; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }

protected:
    RenderTexture() = default;
    friend struct Creator;
    bool initWithSize(int w, int h);
    void writePendingSaves();
    void saveInBackground(std::vector<uint8_t> rgba, const std::string& path, bool withAlpha,
                          std::function<void(RenderTexture*, const std::string&)> callback);
    int _pixelsWide = 0, _pixelsHigh = 0;
    Size _pointsShown;
    unsigned _fbo = 0, _depthStencil = 0;
    Texture2D* _texture = nullptr; // retained
    Sprite* _sprite = nullptr;     // retained
    bool _saving = false;
    struct Impl;
    Impl* _impl = nullptr;
};

} // namespace eng
