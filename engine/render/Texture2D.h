#pragma once
// A decoded picture. Knows its pixel size from decoding even when no GL context exists; the GL
// texture is created lazily on first draw once the renderer is up.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture2D : public Ref {
public:
    // RGBA8 pixels, rows from the top. premultiplied tells whether colour is already multiplied by alpha.
    static Texture2D* createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied);
    // Decodes a PNG (or any stb_image format) from memory; alpha is premultiplied at load.
    static Texture2D* createWithImageData(const std::vector<uint8_t>& fileData);
    // A texture rendered into by a RenderTexture (GL only).
    static Texture2D* createRenderTarget(int pixelsWide, int pixelsHigh);
    ~Texture2D() override;

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // Size in points (pixels divided by the content scale of the picture, 1 here).
    Size getContentSize() const { return Size((float)_pixelsWide, (float)_pixelsHigh); }

    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { _premultiplied = premultiplied; }
    // Linear filtering (smooth) by default; nearest for pixel-exact pictures.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAlias() const { return _antiAlias; }

    // The GL name, uploading on first use; 0 without a GL context.
    unsigned getName();
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& p) { _path = p; }
    // Decoded pixels kept for the lazy upload (empty once uploaded, and for render targets).
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    // Replaces the picture (same rules as createWithPixels); uploaded again on the next draw.
    void updateWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh);
    bool isRenderTarget() const { return _renderTarget; }

protected:
    Texture2D() = default;
    int _pixelsWide = 0, _pixelsHigh = 0;
    bool _premultiplied = true;
    bool _antiAlias = true;
    bool _paramsDirty = true;
    unsigned _name = 0;
    std::vector<uint8_t> _pixels;
    std::string _path;

private:
    bool upload();
    unsigned _glGeneration = 0; // context the GL name belongs to
    bool _renderTarget = false;
    bool _pixelsDirty = false; // replaced since the last upload
};

} // namespace eng
