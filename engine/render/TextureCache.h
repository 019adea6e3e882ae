#pragma once
// Textures by file path; each picture is decoded once and shared.
#include <map>
#include <string>

namespace eng {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Loads (or returns the cached) texture; nullptr for a missing or undecodable file, logged once.
    Texture2D* addImage(const std::string& path);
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
    // Uploads about `maxBytes` of one picture (of at most 4 MB) whose pixels the decoder has ready,
    // so that its first draw costs nothing; the renderer calls it after each frame. False when
    // nothing was waiting.
    bool uploadAhead(size_t maxBytes);
    // Pictures asked for from now until the next drawn frame is on screen are decoded after it (or
    // when that frame draws one): what the first screen shows goes first, the rest waits.
    void deferDecodingToNextFrame();
    // A drawn frame has been presented: the pictures that waited for it go to the decoders, which
    // then no longer take the cores from the driver while it finishes that frame.
    void frameShown();

private:
    bool _deferring = false;
    bool _drawnWhileDeferring = false;
    std::map<std::string, Texture2D*> _textures; // retained
    std::map<std::string, bool> _failed;
};

} // namespace eng
