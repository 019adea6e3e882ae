/*
 * Emits, moves and draws small coloured quads around an emitter node. onEnter schedules update,
 * which first emits new particles through addParticle, then ages and moves all living ones; draw
 * turns them into one batch of quads. addParticle fixes a particle's random values and rates of
 * change at birth, so later changes to the system's settings reach only new particles, apart from
 * gravity, which update reads afresh. Stopping ends emission only, and living particles run out
 * their time.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

#include <cmath>

namespace eng {

namespace {
// Each system starts from its own seed, drawn from a sequence private to the particles: bursts
// differ from each other, runs repeat exactly, and the game's lrand48 sequence is never touched.
unsigned nextSystemSeed() {
    // Xorshift never leaves zero once there, so the start must be non-zero and the result is
    // guarded too. The state is shared, so a system's seed depends on how many were initialised
    // before it.
    static uint32_t state = 0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state ? state : 1;
}

Color4F clampColor(const Color4F& c) {
    return Color4F(clampf(c.r, 0, 1), clampf(c.g, 0, 1), clampf(c.b, 0, 1), clampf(c.a, 0, 1));
}
} // namespace

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return createInitializedWith<ParticleSystem>(
        [&](ParticleSystem& system) { return system.initWithTotalParticles(numberOfParticles); });
}

ParticleSystem::~ParticleSystem() {
    if (_texture) _texture->release();
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    Node::init();
    _totalParticles = std::max(0, numberOfParticles);
    _particles.reserve((size_t)_totalParticles);
    _rng = nextSystemSeed();
    _active = true;
    return true;
}

// Lowering the limit drops surplus particles at once; raising it only makes room for update to
// fill.
void ParticleSystem::setTotalParticles(int count) {
    _totalParticles = std::max(0, count);
    if ((int)_particles.size() > _totalParticles) _particles.resize((size_t)_totalParticles);
}

void ParticleSystem::setTexture(Texture2D* texture) {
    // Reset before the early return, so that setting the same texture again still undoes a sprite
    // frame's region. setSpriteFrame relies on this and narrows both rectangles afterwards.
    _uv = Rect(0, 0, 1, 1);
    _part = Rect(0, 0, 1, 1);
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    // Keep additive blending when it was chosen; otherwise follow the texture's alpha.
    if (_blendFunc != BlendFunc::ADDITIVE)
        _blendFunc = (!texture || texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                    : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void ParticleSystem::setSpriteFrame(SpriteFrame* frame) {
    Texture2D* texture = frame ? frame->getTexture() : nullptr;
    setTexture(texture);
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    const Rect& r = frame->getRect();
    const Size& original = frame->getOriginalSize();
    if (frame->isRotated() || r.size.width <= 0 || r.size.height <= 0 || original.width <= 0 ||
        original.height <= 0)
        return; // drawn from the whole texture rather than turned
    const float tw = (float)texture->getPixelsWide(), th = (float)texture->getPixelsHigh();
    // The frame's rectangle as fractions of the texture: x 64 in a texture 256 wide becomes 0.25.
    _uv = Rect(r.origin.x / tw, r.origin.y / th, r.size.width / tw, r.size.height / th);
    // The offset moves the trimmed part's centre from the original's centre, y up.
    const float left = frame->getOffset().x + 0.5f * (original.width - r.size.width);
    const float bottom = frame->getOffset().y + 0.5f * (original.height - r.size.height);
    // Where the trimmed part lies in the particle's square, as fractions. An original 40 wide,
    // trimmed to 20 with offset 5, has left = 5 + 10 = 15, so the part starts at 0.375 and is 0.5
    // wide.
    _part = Rect(left / original.width, bottom / original.height, r.size.width / original.width,
                 r.size.height / original.height);
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else
        _blendFunc = (!_texture || _texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                      : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

float ParticleSystem::random01() {
    // xorshift32: small, fast and entirely this system's own.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits divided by 2^24. A float holds 24 bits exactly, so the result stays below 1
    // and cannot round up to it.
    return (float)(_rng >> 8) * (1.f / 16777216.f);
}

float ParticleSystem::randomMinus1To1() {
    return random01() * 2.f - 1.f;
}

// Also re-arms the burst. The random state is left to run on, so a restarted system does not
// repeat its last burst.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _burstDone = false;
    _particles.clear();
}

void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// May add nothing, when the system is full or the drawn lifetime is not positive; the burst loop
// in update checks the count for this reason.
void ParticleSystem::addParticle() {
    if ((int)_particles.size() >= _totalParticles) return;
    Particle p{};
    p.timeToLive = std::max(0.f, _life + _lifeVar * randomMinus1To1());
    // Also protects the division by the lifetime below.
    if (p.timeToLive <= 0) return;
    p.pos = Vec2(_posVar.x * randomMinus1To1(), _posVar.y * randomMinus1To1());
    // Remembers where the emitter was: in world space for FREE, in its parent's space for
    // RELATIVE. Otherwise it stays zero and draw ignores it.
    if (_positionType == PositionType::FREE)
        p.startPos = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        p.startPos = _position;

    Color4F start = clampColor(Color4F(_startColor.r + _startColorVar.r * randomMinus1To1(),
                                       _startColor.g + _startColorVar.g * randomMinus1To1(),
                                       _startColor.b + _startColorVar.b * randomMinus1To1(),
                                       _startColor.a + _startColorVar.a * randomMinus1To1()));
    Color4F end = clampColor(Color4F(
        _endColor.r + _endColorVar.r * randomMinus1To1(), _endColor.g + _endColorVar.g * randomMinus1To1(),
        _endColor.b + _endColorVar.b * randomMinus1To1(), _endColor.a + _endColorVar.a * randomMinus1To1()));
    // Changes are stored per second: alpha going from 1 to 0 over 5 seconds gives -0.2.
    const float inv = 1.f / p.timeToLive;
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                           (end.a - start.a) * inv);

    p.size = std::max(0.f, _startSize + _startSizeVar * randomMinus1To1());
    if (_endSize == kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.f, _endSize + _endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - p.size) * inv;
    }
    // Each draw advances the random state even when its variance is 0, so adding, removing or
    // reordering draws changes every later particle.
    const float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
    const float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    const float angle = degreesToRadians(_angle + _angleVar * randomMinus1To1());
    const float speed = _speed + _speedVar * randomMinus1To1();
    p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = _radialAccel;
    p.tangentialAccel = _tangentialAccel;
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written this way round so that NaN, which fails every comparison, becomes 0 as well.
    if (!(dt > 0)) dt = 0;
    if (_active) {
        if (_emitAllAtOnce && _duration != kDurationInfinity) {
            if (!_burstDone) {
                // Set before emitting, so the burst happens once until resetSystem.
                _burstDone = true;
                while ((int)_particles.size() < _totalParticles) {
                    size_t before = _particles.size();
                    addParticle();
                    if (_particles.size() == before) break; // zero lifetimes: nothing to emit
                }
            }
        } else if (_emissionRate > 0) {
            const float rate = 1.f / _emissionRate;
            // Time builds up only while there is room, so a full system does not save up a backlog
            // to release later.
            if ((int)_particles.size() < _totalParticles) _emitCounter += dt;
            // At 10 particles a second rate is 0.1; a step of 0.25 emits two and carries 0.05
            // over. The time is spent even if addParticle adds nothing, so the loop ends.
            while ((int)_particles.size() < _totalParticles && _emitCounter > rate) {
                addParticle();
                _emitCounter -= rate;
            }
        }
        _elapsed += dt;
        if (_duration != kDurationInfinity && _elapsed > _duration) stopSystem();
    }

    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap and i stays put, so the moved one is still updated
            // in this step. The order of particles is not kept.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        Vec2 radial;
        // At the emitter's centre there is no outward direction, so radial stays zero and only
        // gravity acts.
        if (p.pos != Vec2::ZERO) radial = p.pos.getNormalized();
        // The outward direction turned a quarter anticlockwise: (1, 0) gives (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
        // Velocity changes before position, so this step already moves at the new speed.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits for the last particle to die, not merely for emission to stop.
    if (_autoRemove && !_active && _particles.empty() && _parent) {
        // Kept alive to the end of the frame: this step is still running on it.
        retain();
        autorelease();
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    if (!renderer || _particles.empty()) return;
    Vec2 origin;
    if (_positionType == PositionType::FREE)
        origin = transform.apply(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        origin = _position;
    const float opacity = _displayedOpacity / 255.f;
    const bool premultiply = _blendFunc.src == BlendFunc::ONE;
    // One buffer for every system, kept from frame to frame: the renderer copies what it is given.
    static std::vector<V2F_C4B_T2F_Quad> quads;
    // Clearing keeps the capacity. As the buffer is shared by all systems, draw must not run on
    // two threads at once.
    quads.clear();
    for (const Particle& p : _particles) {
        const float a = clampf(p.color.a, 0, 1) * opacity;
        if (a <= 0 || p.size <= 0) continue;
        const float k = premultiply ? a : 1.f;
        auto ch = [](float x) { return (uint8_t)(clampf(x, 0, 1) * 255.f + 0.5f); };
        Color4B c(ch(p.color.r * k), ch(p.color.g * k), ch(p.color.b * k), ch(a));
        // Where the particle is now, relative to where the emitter was when it left.
        Vec2 center = p.pos;
        // An emitter that was at x 100 and is now at 130 with a particle at 10 gives 10 - 30 =
        // -20; a transform that adds 130 puts it at 110, where it would be had the emitter stayed.
        if (_positionType != PositionType::GROUPED) center = p.pos - (origin - p.startPos);
        const float h = p.size * 0.5f;
        const float r = -degreesToRadians(p.rotation); // clockwise positive
        const float cr = std::cos(r), sr = std::sin(r);
        auto corner = [&](float x, float y) {
            return transform.apply(Vec2(center.x + x * cr - y * sr, center.y + x * sr + y * cr));
        };
        // Places the trimmed part in the square from -h to h. At size 20, a part starting at 0.375
        // and 0.5 wide runs from -2.5 to 7.5, and so turns about the original picture's centre.
        const float x0 = -h + 2 * h * _part.origin.x, x1 = x0 + 2 * h * _part.size.width;
        const float y0 = -h + 2 * h * _part.origin.y, y1 = y0 + 2 * h * _part.size.height;
        const float u0 = _uv.origin.x, u1 = u0 + _uv.size.width;
        const float v0 = _uv.origin.y, v1 = v0 + _uv.size.height;
        V2F_C4B_T2F_Quad q;
        // v grows downwards in the texture and y upwards here, so the bottom corners take v1.
        q.bl = {corner(x0, y0), c, u0, v1};
        q.br = {corner(x1, y0), c, u1, v1};
        q.tl = {corner(x0, y1), c, u0, v0};
        q.tr = {corner(x1, y1), c, u1, v0};
        quads.push_back(q);
    }
    if (!quads.empty())
        renderer->addQuads(_globalZOrder, _texture, nullptr, _blendFunc, quads.data(), quads.size());
}

ParticleExplosion* ParticleExplosion::createWithTotalParticles(int numberOfParticles) {
    return createInitializedWith<ParticleExplosion>(
        [&](ParticleExplosion& system) { return system.initWithTotalParticles(numberOfParticles); });
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles) {
    // Has to come first: it sets _totalParticles, from which the emission rate is computed.
    ParticleSystem::initWithTotalParticles(numberOfParticles);
    _emitAllAtOnce = true;
    // Must be finite for update to take the burst path. It also ends emission soon after, which
    // _autoRemove needs.
    _duration = 0.1f;
    _emissionRate = _duration > 0 ? (float)_totalParticles / _duration : 0;
    _gravity = Vec2::ZERO;
    _speed = 70;
    _speedVar = 40;
    _radialAccel = _tangentialAccel = 0;
    _angle = 90;
    // 90 plus or minus 360 degrees covers every direction.
    _angleVar = 360;
    _posVar = Vec2::ZERO;
    _life = 5;
    // Lifetimes run from 3 to 7 seconds, so the node stays in the scene for that long after the
    // burst.
    _lifeVar = 2;
    _startSize = 15;
    _startSizeVar = 10;
    _endSize = kStartSizeEqualToEndSize;
    _endSizeVar = 0;
    _startSpin = _startSpinVar = _endSpin = _endSpinVar = 0;
    _startColor = Color4F(0.7f, 0.1f, 0.2f, 1);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0);
    // End alpha is 0 without variance, so each particle has faded out when it dies. Colour sums
    // outside 0 to 1, such as 0.7 + 0.5, are clamped in addParticle.
    _endColor = Color4F(0.5f, 0.5f, 0.5f, 0);
    _endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0);
    _autoRemove = true;
    return true;
}

} // namespace eng
