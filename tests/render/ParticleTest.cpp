// Particle systems: emission, life and death, the explosion burst, auto-removal, their private
// random sequence, position types on screen, and one batch per system.
#include "tests/support/GLTestContext.h"

#include <cstdlib>

using namespace eng;
using namespace lumora_test;

namespace {

// Steps particle systems at a fixed 60 steps per second, so that counts and positions can be
// worked out from rate, life and speed. The logic tests run a scene under the director and read
// the systems directly, while the render tests draw the stepped scene and look at pixels and frame
// statistics. The director is shared state, so it is reset around each logic test and again for
// each position type.
constexpr float kDt = 1.f / 60;

// The using-declaration makes the particle list readable here, so a test can check a position
// without drawing.
struct Probe : ParticleSystem {
    using ParticleSystem::_particles;
    static Probe* make(int total) {
        auto* p = new Probe();
        p->initWithTotalParticles(total);
        p->autorelease();
        return p;
    }
};

void steps(int n) {
    for (int i = 0; i < n; ++i)
        Director::getInstance()->stepLogic(kDt);
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::reset(); }
    Scene* scene = nullptr;
};

class ParticleRender : public GLTest {};

} // namespace

TEST_F(Particles, EmitAtTheRateLiveTheirLifeThenRemoveThemselves) {
    Probe* p = Probe::make(100);
    p->setEmissionRate(10);
    p->setLife(1);
    p->setLifeVar(0);
    p->setAutoRemoveOnFinish(true);
    // The test's own reference keeps p readable after it has removed itself from the scene; the
    // release at the end balances it.
    p->retain();
    scene->addChild(p);
    steps(30); // half a second
    EXPECT_NEAR(p->getParticleCount(), 5, 1);
    steps(90); // two seconds: as many born as die
    // The steady count is rate times life: 10 per second × 1 second.
    EXPECT_NEAR(p->getParticleCount(), 10, 1);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    // Half a second after the stop, particles born just before it are still alive; the 40 further
    // steps bring the total to 70, past the one-second life.
    steps(30);
    EXPECT_GT(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), scene);
    steps(40);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), nullptr);
    p->release();
}

TEST_F(Particles, ExplosionEmitsEverythingAtOnceAndRemovesItselfWhenDone) {
    ParticleExplosion* e = ParticleExplosion::createWithTotalParticles(40);
    e->retain();
    EXPECT_TRUE(e->isAutoRemoveOnFinish());
    scene->addChild(e);
    // Adding the system emits nothing; the burst comes with the first step.
    EXPECT_EQ(e->getParticleCount(), 0);
    steps(1);
    EXPECT_EQ(e->getParticleCount(), 40);
    steps(12);
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(e->getParticleCount(), 40); // life 5 ± 2 s
    EXPECT_EQ(e->getParent(), scene);
    // With the 13 steps already taken this makes 438, or 7.3 seconds, just beyond the longest life
    // of 7.
    steps(60 * 7 + 5);
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(e->getParent(), nullptr);
    e->release();

    // The same preset made endless emits at its rate instead (the menus' dust).
    ParticleExplosion* dust = ParticleExplosion::createWithTotalParticles(30);
    dust->setDuration(ParticleSystem::kDurationInfinity);
    dust->setEmissionRate(20);
    scene->addChild(dust);
    steps(30);
    EXPECT_NEAR(dust->getParticleCount(), 10, 1);
    // In all 630 steps, or 10.5 seconds, outlast the longest particle life, so a system that had
    // stopped emitting would be empty and removed by now.
    steps(600);
    EXPECT_TRUE(dust->isActive());
    EXPECT_EQ(dust->getParent(), scene);
}

TEST_F(Particles, GravityAndSpeedMoveParticles) {
    Probe* p = Probe::make(1);
    // The rate is high enough to have the single particle born in the first step.
    p->setEmissionRate(1000);
    p->setLife(10);
    p->setLifeVar(0);
    p->setAngleVar(0);
    p->setAngle(0); // along +x
    p->setSpeed(30);
    p->setGravity(Vec2(0, -100));
    scene->addChild(p);
    // One step for the birth and 60 for a second of flight: x = 30 × 1 and y = -½ × 100 × 1². The
    // tolerances absorb the error of stepping and the extra step.
    steps(61);
    ASSERT_EQ(p->_particles.size(), 1u);
    const Vec2 pos = p->_particles[0].pos;
    EXPECT_NEAR(pos.x, 30, 1.5f);
    EXPECT_NEAR(pos.y, -50, 3.f); // ½ g t²
}

TEST_F(Particles, NeverDrawFromTheGameRandomSequence) {
    srand48(42);
    const long expected[3] = {lrand48(), lrand48(), lrand48()};
    // Seeding again replays the same sequence, so a single draw by the particles would shift all
    // three values. The size variance gives them something random to pick.
    srand48(42);
    ParticleExplosion* e = ParticleExplosion::createWithTotalParticles(50);
    e->setStartSizeVar(5);
    scene->addChild(e);
    steps(10);
    EXPECT_EQ(lrand48(), expected[0]);
    EXPECT_EQ(lrand48(), expected[1]);
    EXPECT_EQ(lrand48(), expected[2]);
}

TEST_F(ParticleRender, PositionTypesAndOneBatch) {
    struct Case {
        ParticleSystem::PositionType type;
        // Whether ink is expected around x = 50, where the particles were born, and around x =
        // 150, where the emitter ends up.
        bool inkAtStart, inkAtEnd;
    } cases[] = {{ParticleSystem::PositionType::FREE, true, false},
                 {ParticleSystem::PositionType::RELATIVE, true, false},
                 {ParticleSystem::PositionType::GROUPED, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.type);
        Director::reset();
        Scene* scene = makeScene();
        Director::getInstance()->runWithScene(scene);
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(20);
        p->setPositionType(c.type);
        p->setEmissionRate(1000);
        p->setLife(10);
        p->setStartSize(10);
        p->setEndSize(10);
        p->setEndColor(Color4F(1, 1, 1, 1));
        p->setPosition(50, 100);
        scene->addChild(p);
        // At 1000 per second about 16 are due in each step, so the second step reaches the cap of
        // 20.
        steps(2);
        EXPECT_EQ(p->getParticleCount(), 20);
        // Stopped before the move, so that no particle is born at the new place and leaves ink
        // there.
        p->stopSystem();
        p->setPosition(150, 100); // the emitter moves away after emission
        gl->render(scene);
        EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);
        EXPECT_EQ(gl->renderer()->getFrameStats().quads, 20u);
        EXPECT_EQ(gl->inkCount(45, 95, 56, 106) > 0, c.inkAtStart);
        EXPECT_EQ(gl->inkCount(145, 95, 156, 106) > 0, c.inkAtEnd);
    }
}

TEST_F(ParticleRender, AFrameOfASheetDrawsLikeItsSinglePicture) {
    // An 8 × 8 picture whose visible 4 × 6 part (four colours) sits one pixel in from its top-left
    // corner, and a sheet holding only that part, trimmed, elsewhere among transparent pixels.
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    const std::vector<uint8_t> part = quadrantPixels(4, 6, red, green, blue, white);
    std::vector<uint8_t> single(8 * 8 * 4, 0), sheet(16 * 16 * 4, 0);
    for (int y = 0; y < 6; ++y) {
        // A row of the part is 4 pixels of 4 bytes, 16 in all. Row 0 lands at byte (8 + 1) × 4 =
        // 36 of the picture and at (5 × 16 + 9) × 4 = 356 of the sheet.
        std::copy_n(&part[(size_t)y * 16], 16, &single[((size_t)(y + 1) * 8 + 1) * 4]);
        std::copy_n(&part[(size_t)y * 16], 16, &sheet[((size_t)(y + 5) * 16 + 9) * 4]);
    }
    Texture2D* picture = Texture2D::createWithPixels(single.data(), 8, 8, true);
    Texture2D* sheetTexture = Texture2D::createWithPixels(sheet.data(), 16, 16, true);
    // Nearest-pixel sampling keeps the colour edges sharp, with no blending in of neighbouring
    // texels that differ between the two textures.
    picture->setAliasTexParameters();
    sheetTexture->setAliasTexParameters();
    // The offset runs from the picture's centre to the part's. Columns 1 to 4 are centred on 3
    // against 4, giving -1; rows 1 to 6 are centred on 4, giving 0.
    SpriteFrame* frame = SpriteFrame::create(sheetTexture, Rect(9, 5, 4, 6), false, Vec2(-1, 0), Size(8, 8));

    Scene* scene = makeScene();
    Director::getInstance()->runWithScene(scene);
    for (int k = 0; k < 2; ++k) {
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(1);
        if (k == 0)
            p->setTexture(picture);
        else
            p->setSpriteFrame(frame);
        p->setEmissionRate(1000);
        p->setLife(10);
        p->setStartSize(80);
        p->setEndSize(80);
        p->setStartColor(Color4F(1, 1, 1, 1));
        p->setEndColor(Color4F(1, 1, 1, 1));
        // The two systems stand 100 points apart, so pixel x of one is compared with x + 100 of
        // the other.
        p->setPosition(50.f + 100.f * (float)k, 100);
        scene->addChild(p);
    }
    steps(1);
    gl->render(scene);
    EXPECT_EQ(gl->renderer()->getFrameStats().quads, 2u);
    int differing = 0, ink = 0;
    // The window leaves a 5-pixel margin around the 80-point square, so ink spilling past its edge
    // is compared too.
    for (int y = 55; y < 145; ++y)
        for (int x = 5; x < 95; ++x) {
            ink += gl->pixel(x, y) != Color4B(0, 0, 0, 255);
            differing += !near(gl->pixel(x, y), gl->pixel(x + 100, y), 2);
        }
    // Two blank halves would also match, which is why the ink is counted as well.
    EXPECT_EQ(differing, 0);
    // The visible part covers 4/8 × 6/8 of the 80-point square.
    EXPECT_NEAR(ink, 40 * 60, 200);
}
