/*
 * Builds the particle field that drifts behind the menu screens, as an endless emitter the caller
 * adds to its own scene. Particles are born at random places over the whole screen, stand still,
 * swell and fade to nothing while new ones replace them.
 */
#include "screens/MenuDust.h"

#include "engine/render/TextureCache.h"
#include "engine/render/ParticleSystem.h"

namespace MenuDust {

eng::ParticleSystem* create(const eng::Color3B& base, const eng::Size& visible) {
    const float W = visible.width, H = visible.height;
    // The explosion preset keeps its zero gravity and its start-size variance; the rest is set here.
    eng::ParticleSystem* dust = eng::ParticleExplosion::createWithTotalParticles(30);
    dust->setTexture(eng::TextureCache::getInstance()->addImage("assets/effects/particle.png"));
    // Sizes scale with the screen height: at 2500 high a particle grows from 4 to 60, at 1250 from
    // 2 to 30.
    dust->setStartSize(4 * H / 2500);
    dust->setEndSize(60 * H / 2500);
    dust->setSpeed(0);
    dust->setSpeedVar(0);
    dust->setLife(2.5f);
    dust->setLifeVar(0.5f);
    // 20 a second living about 2.5 seconds would make 50, so the total of 30 is what limits the
    // field.
    dust->setEmissionRate(20);
    dust->setDuration(eng::ParticleSystem::kDurationInfinity);
    dust->setAutoRemoveOnFinish(false);
    dust->setStartSpin(0);
    dust->setStartSpinVar(0);
    dust->setPositionType(eng::ParticleSystem::PositionType::RELATIVE);
    dust->setPosition(W / 2, H / 2);
    // Centre plus or minus half the screen covers it from edge to edge.
    dust->setPosVar(eng::Vec2(W / 2, H / 2));
    const float r = base.r / 255.f, g = base.g / 255.f, b = base.b / 255.f;
    dust->setStartColor(eng::Color4F(r, g, b, 1));
    dust->setStartColorVar(eng::Color4F(0, 0, 0, 0.2f));
    dust->setEndColor(eng::Color4F(r, g, b, 0));
    dust->setEndColorVar(eng::Color4F(0.8f, 0.8f, 0.8f, 0));
    return dust;
}

} // namespace MenuDust
