#pragma once
// A decoded picture. Knows its pixel size from decoding even when no GL context exists; the GL
// texture is created lazily on first draw once the renderer is up.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageIO.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct PictureJob;
struct WarmPages;

class Texture2D : public Ref {
public:
    // RGBA8 pixels, rows from the top. premultiplied tells whether colour is already multiplied by alpha.
    static Texture2D* createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied);
    // Decodes a PNG (or any stb_image format) from memory; alpha is premultiplied at load.
    static Texture2D* createWithImageData(const std::vector<uint8_t>& fileData);
    // A picture file (PNG) whose pixels are decoded later, on a worker thread or at the latest
    // when it is first drawn; only its header is read here (size, and that the file is whole).
    // Other formats are decoded at once, as by createWithImageData.
    static Texture2D* createWithImageFile(std::vector<uint8_t> fileData);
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
    // The pixels kept for the lazy upload: those given to createWithPixels or updateWithPixels, or
    // a picture file's (decoded here if it still waits for its decoding, as in a run without GL).
    // Empty once uploaded.
    const std::vector<uint8_t>& getPixels() const;
    // Bytes of decoded pixels it holds outside GL: waiting for an upload, kept, or being decoded.
    size_t getDecodedBytes() const;
    // Replaces the picture (same rules as createWithPixels); uploaded again on the next draw.
    void updateWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh);
    // Replaces `rows` rows from row `top` (RGBA8, the texture's width) on the next draw, without
    // uploading the rest again. For a texture that is in GL (isUploaded()): rows given to one that
    // is not are dropped by its next whole upload.
    void updateRows(const uint8_t* rgba, int top, int rows);
    bool isRenderTarget() const { return _renderTarget; }
    // Whether the picture is in GL as it stands (uploaded in this context, nothing replaced since).
    bool isUploaded() const;
    // Whether a picture from a file still waits to be uploaded (or is partly uploaded) and its
    // decoded pixels are ready.
    bool isReadyToUpload() const;
    // Uploads the next rows of such a picture, about `maxBytes` of them, so that a big picture goes
    // up over a few frames before its first draw; true once it is all in GL. Its first draw
    // uploads whatever is left. Where the driver keeps textures in the process's heap (glibc), the
    // first call of a picture of 1 MB or more makes no storage yet: a worker first touches a block
    // of the storage's size, which is freed just before the storage is made, so that the driver's
    // copy takes pages already in memory (fresh ones cost the calling thread a fault each 4 KB,
    // 5-7 ms for the HUD sheet); a later call, once the worker is done, makes the storage.
    bool uploadPart(size_t maxBytes);
    // Whether a block of pages for its storage is being touched on a worker (see uploadPart).
    bool isWarmingStorage() const { return _warming; }
    // A picture that a screen draws a few frames from now: a worker touches a block of its
    // storage's size now (as uploadPart does), kept until the upload that makes its storage frees
    // it, so that its first draw takes no page faults for it. Nothing in GL changes until then.
    void warmStorageAhead();

    // Bytes of texture storage alive in the current GL context, all textures together (what
    // their uploads allocated, RGBA8: 4 bytes a pixel).
    static size_t getBytesInGL();
    // This texture's share of it.
    size_t getOwnBytesInGL() const;

    // The most a picture from a file is scaled when drawn, in points per pixel of the picture,
    // across and up (1 unless told). Along a side drawn at half size or less on the screen's
    // pixels it is kept in GL at half its pixels: exactly what linear filtering takes from the
    // whole picture there, for half or a quarter of the memory. Followed when the screen's
    // pixels per point change (a window resized); the texture keeps its size in pixels and points.
    // A picture may ship a lower-density variant beside it, `<name>@half.png`, holding exactly
    // those halved pixels: when its size is the storage wanted, it is decoded instead of the
    // picture (a fraction of the work, and nothing to halve).
    void setMostDrawnScale(float acrossWidth, float acrossHeight);
    // The lower-density variant's path for a picture's path ("" for a path not ending in ".png").
    static std::string lowDensityPath(const std::string& path);
    // Whether the decoding under way is of the lower-density variant.
    bool isDecodingLowDensity() const { return _pending && _pendingLowDensity; }
    // The size of its storage in GL (or the one it will have), in pixels.
    int getStoredWide() const;
    int getStoredHigh() const;
    // Takes a picture from a file out of GL (nothing draws it now); its file is decoded again on a
    // worker meanwhile, so that a later draw only uploads it. False for other textures, which
    // have nothing to be made again from.
    bool releaseFromGL();
    bool isFromFile() const { return _fromFile; }
    // While held (a count: each hold is let go once), releaseIdle leaves the picture in GL: one
    // that a picture of the screen stands in for, which is drawn again the moment it goes.
    void holdInGL(bool hold) { _holdsInGL += hold ? 1 : (_holdsInGL > 0 ? -1 : 0); }
    bool isHeldInGL() const { return _holdsInGL > 0; }
    // Whether it has had storage in GL since it was made.
    bool hasBeenInGL() const { return _beenInGL; }
    // Whether its storage in GL is being filled over a few frames (uploadPart).
    bool isPartlyUploaded() const { return _partial; }
    // The number of the frame it was last drawn in (counted by countFrame()); 0 when it has not
    // been drawn since it was last taken out of GL.
    unsigned getLastDrawnFrame() const { return _lastDrawn; }
    // Logs, once for this texture, that a frame drew it with nothing in GL (a picture that does not
    // decode, or that was taken out of GL and whose file has gone since): an error in any run.
    void reportNothingInGL();
    // Called once after every drawn frame.
    static void countFrame();
    static unsigned getFrameCount();
    // How many times a texture has been drawn with no draw counted before it (getLastDrawnFrame()
    // was 0), all textures together: a picture that releaseIdle may have to look at from then on.
    static unsigned getFirstDrawCount();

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
    bool takeDecoded();
    // Which sides are to be halved in GL at the screen's present pixels per point.
    void wantedHalving(bool& acrossWidth, bool& acrossHeight) const;
    // `pixels` as the picture, halved where wanted; false when they are not this picture's.
    bool fitDecoded(image::Pixels& pixels);
    // Starts decoding for the storage wanted now: the lower-density variant when it is exactly
    // that storage, else the picture's file, halved where wanted. False when neither can be read.
    bool submitDecoding(bool background);
    // Records that this texture's storage in GL is now `bytes` (0: none), for getBytesInGL.
    void setBytesInGL(size_t bytes);
    // Lets go of the block touched for its storage (freed now, or by the worker once it is done).
    void dropWarmPages();
    std::shared_ptr<PictureJob> _pending;                   // the picture's decoding, until its upload
    std::shared_ptr<WarmPages> _warm;                       // pages touched for its storage to come
    bool _warming = false;                                  // decoded, its storage waits for _warm
    bool _pendingLowDensity = false;                        // _pending decodes the lower-density variant
    bool _lowHalvedWidth = false, _lowHalvedHeight = false; // the halving it stands for
    bool _decodesInBackground = false; // its decoding goes to the workers (a drawing run)
    bool _undecodable = false;         // its data did not decode: drawn as nothing
    image::Pixels _decoded;            // decoded pixels until the upload is done
    int _uploadedRows = 0;             // rows in GL so far, while _partial
    bool _partial = false;             // allocated in GL, rows still to come
    struct Rows {
        int top, count;
        std::vector<uint8_t> rgba;
    };
    std::vector<Rows> _pendingRows; // updateRows() not yet in GL
    unsigned _glGeneration = 0;     // context the GL name belongs to
    size_t _bytesInGL = 0;          // storage counted in getBytesInGL
    unsigned _bytesGeneration = 0;  // the context it was counted for
    bool _renderTarget = false;
    bool _pixelsDirty = false; // replaced since the last upload
    bool _fromFile = false;    // a picture file's: it can be decoded again
    bool _beenInGL = false;
    float _drawnScaleX = 1, _drawnScaleY = 1;
    bool _drawnScaleKnown = false; // told by setMostDrawnScale: nothing is halved unless told
    bool _halvedWidth = false, _halvedHeight = false; // how its storage in GL is
    unsigned _lastDrawn = 0;
    int _holdsInGL = 0;
    bool _reportedNothing = false;
};

} // namespace eng
