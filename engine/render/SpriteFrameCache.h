#pragma once
// Named sprite frames from sprite sheets (a .plist describing frames of one PNG beside it).
#include <map>
#include <string>
#include <vector>

namespace eng {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Reads the sheet and its texture (the plist's textureFileName / realTextureFileName, relative
    // to the plist, or the plist's name with .png). A missing or broken sheet logs once and adds nothing.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // Parses sheet text without loading a texture (frames carry no texture); for tools and fuzzing.
    struct FrameInfo {
        std::string name;
        float x, y, w, h;
        bool rotated;
        float offsetX, offsetY, sourceW, sourceH;
    };
    static bool parsePlist(const std::string& text, std::vector<FrameInfo>& frames, std::string& textureFile);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plistPath) const;
    void removeSpriteFrames();
    std::vector<std::string> getFrameNames() const;

private:
    std::map<std::string, SpriteFrame*> _frames; // retained
    std::map<std::string, bool> _loadedFiles;
};

} // namespace eng
