#pragma once
// A textured quad: from a file, a named sprite frame, or a texture. Missing pictures give an
// empty (invisible) sprite with a log line, never a crash.
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include <string>

namespace eng {

class GLProgramState;
class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filePath);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    ~Sprite() override;

    // Each init step gives a usable sprite: a missing picture, frame or texture leaves it empty
    // (nothing drawn, zero size) rather than failing, so a lost asset never takes a screen down.
    bool initWithFile(const std::string& filePath);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated = false);
    bool init() override;

    void setTexture(const std::string& filePath);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    void setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // Rectangle of the texture in pixels; the content size becomes `untrimmedSize`.
    void setTextureRect(const Rect& rectInPixels);
    void setTextureRect(const Rect& rectInPixels, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // A shader program with its uniforms for this sprite only (nullptr = the standard one).
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _programState; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Sprite();
    friend struct Creator;
    void updateBlendFunc();
    Texture2D* _texture = nullptr;           // retained
    SpriteFrame* _spriteFrame = nullptr;     // retained
    GLProgramState* _programState = nullptr; // retained
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffset;
    bool _flippedX = false, _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendFuncSet = false;
};

} // namespace eng
