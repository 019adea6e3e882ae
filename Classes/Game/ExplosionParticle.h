#pragma once
// The burst of particles shown where an item is destroyed, swallowed or lost. Emits once and
// removes itself when its last particle has died.
#include "engine/base/Math.h"
#include "engine/render/ParticleSystem.h"

class ExplosionParticle : public eng::ParticleExplosion {
public:
    static ExplosionParticle* create(int particleCount);
    ~ExplosionParticle() override;
    // The engine's burst set up with the sizes, speeds, life and picture of the game's bursts.
    bool initWithTotalParticles(int particleCount);

    // Particle colour: starts opaque in `colour`, ends transparent with a little variance.
    void setColor(const eng::Color3B& colour) override;
    // Particle life in seconds (variance 0.5 s).
    void setLifeTime(float seconds);

    static constexpr const char* kTexture = "assets/effects/particle.png";

protected:
    ExplosionParticle() = default;
    friend struct eng::Creator;
};
