#include "Classes/Game/ExplosionParticle.h"
#include "Classes/Game/BoardPictures.h"
#include "engine/base/ReducedMotion.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

ExplosionParticle* ExplosionParticle::create(int particleCount) {
    return eng::createInitializedWith<ExplosionParticle>(
        [&](ExplosionParticle& particle) { return particle.initWithTotalParticles(particleCount); });
}

ExplosionParticle::~ExplosionParticle() = default;

bool ExplosionParticle::initWithTotalParticles(int particleCount) {
    // With motion reduced a burst is a small, slow glow: a quarter of the particles, that barely
    // spread or grow and do not spin. The particles draw from their own random numbers, so the
    // game's sequence is the same either way.
    const bool calm = eng::ReducedMotion::isOn();
    if (calm) particleCount = std::max(1, particleCount / 4);
    if (!ParticleExplosion::initWithTotalParticles(particleCount)) return false;
    // Sizes and speeds follow the screen so that a burst looks the same on every phone.
    const float s = eng::Director::getInstance()->getVisibleSize().height / 2500.f;
    setStartSize(4.f * s);
    setEndSize((calm ? 30.f : 100.f) * s);
    setSpeed((calm ? 3.f : 10.f) * s);
    setSpeedVar((calm ? 15.f : 70.f) * s);
    setLife(1.5f);
    setLifeVar(0.5f);
    setStartSpin(calm ? 0.f : 100.f);
    setStartSpinVar(calm ? 0.f : 233.f);
    if (eng::SpriteFrame* frame = boardFrame(kTexture))
        setSpriteFrame(frame);
    else
        setTexture(eng::TextureCache::getInstance()->addImage(kTexture));
    setAutoRemoveOnFinish(true);
    return true;
}

void ExplosionParticle::setColor(const eng::Color3B& colour) {
    // Colour channels run from 0 to 255, while the particle colours take 0 to 1.
    const float r = colour.r / 255.f, g = colour.g / 255.f, b = colour.b / 255.f;
    setStartColor({r, g, b, 1.f});
    setStartColorVar({0.f, 0.f, 0.f, 0.2f});
    setEndColor({r, g, b, 0.f});
    setEndColorVar({0.2f, 0.2f, 0.2f, 0.f});
}

void ExplosionParticle::setLifeTime(float seconds) {
    setLife(seconds);
    setLifeVar(0.5f);
}
