#pragma once
// Gravity-mode particle systems drawn as one batch of textured quads. Particles advance in the
// system's per-frame step. Their random look comes from a generator of their own, so that effects
// never disturb the game's one lrand48 sequence (a seeded round stays reproducible).
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include <string>
#include <vector>

namespace eng {

class SpriteFrame;
class Texture2D;

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float kDurationInfinity = -1.f;

    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    ~ParticleSystem() override;
    bool initWithTotalParticles(int numberOfParticles);

    void setTotalParticles(int count);
    int getTotalParticles() const { return _totalParticles; }
    int getParticleCount() const { return (int)_particles.size(); }
    // The whole texture is each particle's picture.
    void setTexture(Texture2D* texture);
    // A frame of a sheet is each particle's picture, drawn as the untrimmed picture would be (the
    // quad covers only the frame's trimmed part, where it sat in the original), so particles share
    // a draw call with the sprites of that sheet.
    void setSpriteFrame(SpriteFrame* frame);
    Texture2D* getTexture() const { return _texture; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    void setBlendAdditive(bool additive);

    void setDuration(float seconds) { _duration = seconds; } // kDurationInfinity = endless
    float getDuration() const { return _duration; }
    void setEmissionRate(float perSecond) { _emissionRate = perSecond; }
    float getEmissionRate() const { return _emissionRate; }
    void setLife(float s) { _life = s; }
    float getLife() const { return _life; }
    void setLifeVar(float s) { _lifeVar = s; }
    float getLifeVar() const { return _lifeVar; }
    void setStartSize(float s) { _startSize = s; }
    void setStartSizeVar(float s) { _startSizeVar = s; }
    void setEndSize(float s) { _endSize = s; } // kStartSizeEqualToEndSize (-1) keeps the size
    void setEndSizeVar(float s) { _endSizeVar = s; }
    float getStartSize() const { return _startSize; }
    float getEndSize() const { return _endSize; }
    void setSpeed(float s) { _speed = s; }
    void setSpeedVar(float s) { _speedVar = s; }
    float getSpeed() const { return _speed; }
    float getSpeedVar() const { return _speedVar; }
    void setAngle(float deg) { _angle = deg; }
    void setAngleVar(float deg) { _angleVar = deg; }
    void setStartSpin(float deg) { _startSpin = deg; }
    void setStartSpinVar(float deg) { _startSpinVar = deg; }
    void setEndSpin(float deg) { _endSpin = deg; }
    void setEndSpinVar(float deg) { _endSpinVar = deg; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    const Color4F& getStartColor() const { return _startColor; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    const Color4F& getEndColor() const { return _endColor; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setGravity(const Vec2& g) { _gravity = g; }
    const Vec2& getGravity() const { return _gravity; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    const Vec2& getPosVar() const { return _posVar; }
    void setRadialAccel(float a) { _radialAccel = a; }
    void setTangentialAccel(float a) { _tangentialAccel = a; }
    void setPositionType(PositionType t) { _positionType = t; }
    PositionType getPositionType() const { return _positionType; }
    // Remove the system from its parent once it stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }

    void resetSystem();
    void stopSystem();
    bool isActive() const { return _active; }
    // Seeds this system's own random sequence (deterministic tests).
    void setRandomSeed(unsigned seed) { _rng = seed ? seed : 1; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    static constexpr float kStartSizeEqualToEndSize = -1.f;

protected:
    ParticleSystem() = default;
    friend struct Creator;
    float random01();
    float randomMinus1To1();
    void addParticle();

    struct Particle {
        Vec2 pos, startPos, dir;
        Color4F color, deltaColor;
        float size, deltaSize, rotation, deltaRotation, timeToLive, radialAccel, tangentialAccel;
    };
    std::vector<Particle> _particles;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr; // retained
    // The picture's part of the texture (u, v from the top-left) and of the particle's square
    // (fractions from its bottom-left corner).
    Rect _uv{0, 0, 1, 1};
    Rect _part{0, 0, 1, 1};
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    float _duration = kDurationInfinity, _elapsed = 0, _emitCounter = 0, _emissionRate = 0;
    float _life = 1, _lifeVar = 0, _startSize = 10, _startSizeVar = 0, _endSize = 10, _endSizeVar = 0;
    float _speed = 0, _speedVar = 0, _angle = 90, _angleVar = 360;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    float _radialAccel = 0, _tangentialAccel = 0;
    Color4F _startColor{1, 1, 1, 1}, _startColorVar{0, 0, 0, 0}, _endColor{1, 1, 1, 0},
        _endColorVar{0, 0, 0, 0};
    Vec2 _gravity, _posVar;
    PositionType _positionType = PositionType::FREE;
    bool _autoRemove = false, _active = true;
    unsigned _rng = 12345;
    // Presets that burst: every particle leaves on the first step (while the duration is finite).
    bool _emitAllAtOnce = false, _burstDone = false;
};

// All particles at once, then done; removes itself when the last one dies.
class ParticleExplosion : public ParticleSystem {
public:
    static ParticleExplosion* createWithTotalParticles(int numberOfParticles);
    bool initWithTotalParticles(int numberOfParticles);
};

} // namespace eng
