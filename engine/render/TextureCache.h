#pragma once
// Textures by file path; each picture is decoded once and shared.
#include "engine/base/Math.h"

#include "engine/base/Ref.h"

#include <map>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Loads (or returns the cached) texture; nullptr for a missing or undecodable file, logged once.
    Texture2D* addImage(const std::string& path);
    // The same for a picture drawn at most `mostDrawnSize` points (Texture2D::setMostDrawnScale),
    // told before the workers decode it. A picture already loaded is told all the same.
    Texture2D* addImage(const std::string& path, const Size& mostDrawnSize);
    Texture2D* getTextureForKey(const std::string& path) const;
    void addTexture(Texture2D* texture, const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops every texture that nothing but the cache holds.
    void removeUnusedTextures();
    // Drops the picture of `path` if nothing but the cache holds it (a screen's own picture once the
    // screen has gone); true when it went.
    bool removeTextureIfUnused(const std::string& path);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }
    // The next screen draws this picture: it goes up in pieces after the coming frames, once
    // decoded, so that its first draw costs nothing (pictures of at most 4 MB; larger ones go up
    // when first drawn). Other pictures go up when first drawn, so that GL holds only what is
    // shown. nullptr for a picture that does not load.
    Texture2D* prepare(const std::string& path);
    // After each drawn frame (the renderer calls it): takes out of GL the pictures from files that
    // were drawn but not in the last few frames (releaseIdle), then uploads about `maxBytes` of one
    // prepared picture whose pixels the decoder has ready. False when nothing went up.
    bool uploadAhead(size_t maxBytes);
    // Takes out of GL every picture from a file that was drawn, but not in the last `idleFrames`
    // frames (one uploaded ahead waits for its first draw); each is decoded again on a worker, so that
    // drawing it again costs only its upload. The number gone.
    int releaseIdle(unsigned idleFrames);
    // Takes the picture of `path` out of GL now (Texture2D::releaseFromGL): a screen's own
    // picture once a picture of the screen stands in for it. False when it is not loaded.
    bool releaseFromGL(const std::string& path);
    // Frames a picture stays in GL undrawn before uploadAhead takes it out.
    static constexpr unsigned kIdleFrames = 3;
    // Pictures asked for from now until the next drawn frame is on screen are decoded after it (or
    // when that frame draws one): what the first screen shows goes first, the rest waits.
    void deferDecodingToNextFrame();
    // Bytes of decoded pixels its textures hold outside GL (Texture2D::getDecodedBytes).
    size_t getDecodedBytes() const;
    // A drawn frame has been presented: the pictures that waited for it go to the decoders, which
    // then no longer take the cores from the driver while it finishes that frame.
    void frameShown();

private:
    // Whether releaseIdle could find anything to take out now: a picture drawn for the first time,
    // or one added to the cache, since its last walk, or the oldest last draw it left behind
    // falling out of the last kIdleFrames frames. A picture drawn since only got younger.
    bool idleWalkDue() const;

    bool _deferring = false;
    bool _cacheChanged = true;    // a texture added since the last walk of releaseIdle
    unsigned _firstDrawsSeen = 0; // Texture2D::getFirstDrawCount() at that walk
    unsigned _oldestDrawn = 0;    // the oldest last draw it left in GL; 0 for none
    bool _drawnWhileDeferring = false;
    std::map<std::string, Texture2D*> _textures; // retained
    std::map<std::string, bool> _failed;
    std::vector<RefPtr<Texture2D>> _prepared; // to go up ahead of their first draw, in order
};

} // namespace eng
