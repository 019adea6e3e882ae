/*
 * Checks the effects shown on special items and the particle burst: sizes derived from the item,
 * growth, fading and turning over time, and the number of draws taken from the shared lrand48
 * sequence. Most effect tests let an item build its effect by setting its type, then either step
 * the running scene or call the effect's update directly. Direct calls are used where a test first
 * sets timers or scales and needs exactly one update. Expected values are worked out from the item
 * side, so they hold only while the size is set before the effect reads it.
 */
#include "Classes/Game/BlackholeEffect.h"
#include "Classes/Game/ExplosionParticle.h"
#include "engine/base/ReducedMotion.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/GammaRayEffect.h"
#include "Classes/Game/SuperNovaEffect.h"
#include "tests/unit/items/ItemsTestSupport.h"
#include <cmath>
#include <vector>

namespace {

using items_test::kFrame;
constexpr float kItemSide = 50; // 1.25 × a 40-point cell

class EffectsTest : public items_test::ItemsTest {
protected:
    // A special on the running scene, sized as the board sizes it before it sets the type.
    template <class Effect> Effect* special(int type) {
        // Each call replaces the fixture's item, so the ray lookup then sees only the newest one.
        // The cast is unchecked: the template argument has to match the type. If the item has no
        // child with the effect tag, null comes back.
        item = GameItem::create();
        item->setContentSize(eng::Size(kItemSide, kItemSide));
        scene->addChild(item);
        item->setType(type);
        return static_cast<Effect*>(item->getChildByTag(GameItem::kEffectTag));
    }

    // Rays hang on the item beside its picture and its effect node.
    std::vector<eng::Node*> rays() const {
        // Whatever is neither the picture nor the effect counts as a ray, so another kind of child
        // on the item would be counted too.
        std::vector<eng::Node*> result;
        for (eng::Node* child : item->getChildren())
            if (child != item->tileSprite && child->getTag() != GameItem::kEffectTag) result.push_back(child);
        return result;
    }

    // Set by the helper above or by a test itself; until then it is null and the ray lookup must
    // not be called. The scene holds the reference, not the fixture.
    GameItem* item = nullptr;
};

// How many lrand48 draws `run` takes: the position of the next draw after it in the seeded sequence.
template <class Run> int drawsTaken(long seed, Run run) {
    // Works by position, not by counting calls: the first sixteen values are noted, the seed is
    // set again, and the draw after the run is looked up among them. If the run took 5 draws, the
    // next value is sequence[5] and the result is 5. A value not found gives 16, so a result below
    // 16 is the exact count. The run must not seed the generator itself.
    srand48(seed);
    std::vector<long> sequence(16);
    for (long& draw : sequence)
        draw = lrand48();
    srand48(seed);
    run();
    const long next = lrand48();
    int taken = 0;
    while (taken < static_cast<int>(sequence.size()) && sequence[taken] != next)
        ++taken;
    return taken;
}

} // namespace

TEST_F(EffectsTest, GammaRayGlowsStartHiddenAndAppearWhenTheirFirstLifeRunsOut) {
    auto* fx = special<GammaRayEffect>(ItemType::GammaRayBurst);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getContentSize(), eng::Size(kItemSide, kItemSide));
    EXPECT_EQ(fx->sprites[1]->getColor(), eng::Color3B(76, 185, 193));
    EXPECT_EQ(fx->sprites[2]->getColor(), eng::Color3B(225, 121, 110));
    EXPECT_EQ(fx->sprites[3]->getColor(), eng::Color3B::WHITE);
    std::array<float, 4> firstLife{};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fx->sprites[i]->getScale(), 0.f);
        EXPECT_EQ(fx->sprites[i]->getOpacity(), 130);
        EXPECT_EQ(fx->sprites[i]->getPosition(), eng::Vec2(0, -0.05f * kItemSide));
        EXPECT_GE(fx->lifeTimers[i], 0.f);
        EXPECT_LE(fx->lifeTimers[i], 0.49f);
        firstLife[i] = fx->lifeTimers[i];
    }
    const float w = kItemSide / 32.f;
    std::array<int, 4> shownAt{-1, -1, -1, -1};
    for (int frame = 1; frame <= 30; ++frame) {
        step(1);
        // The threshold tells a reroll from slow growth. A reroll sets at least 1.2 * 50 / 100 =
        // 0.6 of w, about 0.94, while a hidden glow grows by 0.1 a second and stays below 0.05
        // during a first life of at most 0.49 s.
        for (int i = 0; i < 4; ++i)
            if (shownAt[i] < 0 && fx->sprites[i]->getScale() >= w * 0.6f) shownAt[i] = frame;
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_GT(shownAt[i], 0) << "glow " << i << " never appeared";
        // It appears in the frame its life time runs out, not before.
        EXPECT_GE(shownAt[i] * kFrame, firstLife[i]) << i;
        // One frame earlier the life time had not yet run out. The small allowance covers
        // rounding: a life of 0.20 s is 12 frames, but may end in the 13th if a trace of it is
        // left.
        EXPECT_LT((shownAt[i] - 1) * kFrame, firstLife[i] + 1e-4f) << i;
        EXPECT_GE(fx->targetScales[i], w * 2.6f * 0.5f);
        EXPECT_LE(fx->targetScales[i], w * 2.6f * 0.99f);
        EXPECT_GE(fx->lifeTimers[i], 0.f);
    }
}

TEST_F(EffectsTest, GammaRayRerollDrawsInOrder) {
    auto* fx = special<GammaRayEffect>(ItemType::GammaRayBurst);
    // Only glow 0 has run out; the ten seconds keep the others from rerolling and taking draws of
    // their own.
    fx->lifeTimers = {0.f, 10.f, 10.f, 10.f};
    // The five values are read ahead and the seed is set again, so the update meets the same ones.
    // The names stand in the order in which the update draws: swapping two draws there would fail
    // here.
    srand48(4242);
    const long life = lrand48(), rotation = lrand48(), opacity = lrand48(), scale = lrand48(),
               target = lrand48();
    srand48(4242);
    fx->update(kFrame);
    const float w = kItemSide / 32.f;
    // The new life lies between 0.5 and 1.49 s. The rerolled glow shows exactly the drawn values,
    // so it neither fades nor grows in the same step.
    EXPECT_FLOAT_EQ(fx->lifeTimers[0], (life % 100) / 100.f + 0.5f);
    EXPECT_FLOAT_EQ(fx->sprites[0]->getRotation(), static_cast<float>(rotation % 360));
    EXPECT_EQ(fx->sprites[0]->getOpacity(), 100 + opacity % 150);
    EXPECT_FLOAT_EQ(fx->sprites[0]->getScale(), w * 1.2f * (50 + scale % 50) / 100.f);
    EXPECT_FLOAT_EQ(fx->targetScales[0], w * 2.6f * (50 + target % 50) / 100.f);
    // The others only faded and grew a little.
    EXPECT_EQ(fx->sprites[1]->getOpacity(), 127);
    EXPECT_FLOAT_EQ(fx->sprites[1]->getScale(), 0.1f * kFrame);
}

TEST_F(EffectsTest, GammaRayGrowsTowardItsTargetThenFades) {
    auto* fx = special<GammaRayEffect>(ItemType::GammaRayBurst);
    fx->lifeTimers = {10.f, 10.f, 10.f, 10.f};
    fx->targetScales[0] = 1.f;
    // Just below the target of 1: one step at 0.5 a second adds about 0.0083 and passes it, to
    // about 1.0033, with the opacity untouched.
    fx->sprites[0]->setScale(0.995f);
    fx->update(kFrame);
    EXPECT_FLOAT_EQ(fx->sprites[0]->getScale(), 0.995f + 0.5f * kFrame);
    EXPECT_EQ(fx->sprites[0]->getOpacity(), 130);
    // Now above the target, the glow grows at only 0.1 a second and starts to fade, from 130 to
    // 127.
    fx->update(kFrame);
    EXPECT_FLOAT_EQ(fx->sprites[0]->getScale(), 0.995f + 0.6f * kFrame);
    EXPECT_EQ(fx->sprites[0]->getOpacity(), 127);
    // At about 3 a step, 127 is gone well before the 60 steps end, and the opacity has to stay at
    // 0 from then on. The ten-second life keeps a reroll from brightening the glow.
    for (int i = 0; i < 60; ++i)
        fx->update(kFrame);
    EXPECT_EQ(fx->sprites[0]->getOpacity(), 0);
}

TEST_F(EffectsTest, GammaRayShootsOppositeRayPairsEveryTwoSeconds) {
    special<GammaRayEffect>(ItemType::GammaRayBurst);
    std::vector<int> changes; // frames at which the number of rays changed
    std::vector<size_t> counts;
    size_t last = 0;
    // 450 frames are 7.5 s: long enough for three bursts and the departure of the first pair at
    // about 7 s, but short of a fourth burst at about 8 s.
    for (int frame = 1; frame <= 450; ++frame) {
        step(1);
        const size_t n = rays().size();
        if (n != last) {
            changes.push_back(frame);
            counts.push_back(n);
            last = n;
        }
        // Checked while only the first pair exists, so the two nodes found belong to the same
        // burst.
        if (counts.size() == 1 && frame == changes.front() + 30) {
            // Half a second after a burst: both rays full size, faded out, 10 points out.
            const auto pair = rays();
            ASSERT_EQ(pair.size(), 2u);
            const float angle = pair[0]->getRotation();
            EXPECT_FLOAT_EQ(pair[1]->getRotation(), angle + 180.f);
            for (eng::Node* ray : pair) {
                EXPECT_EQ(ray->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
                EXPECT_NEAR(ray->getScale(), kItemSide / 8.f * 1.8f, 1e-4);
                EXPECT_EQ(ray->getOpacity(), 0);
            }
            // Rotation is clockwise from straight up, so x takes the sine and y the cosine: 0
            // degrees points to (0, 10) and 90 degrees to (10, 0).
            const float rad = eng::degreesToRadians(angle);
            EXPECT_NEAR(pair[0]->getPositionX(), std::sin(rad) * 10.f, 1e-3);
            EXPECT_NEAR(pair[0]->getPositionY(), std::cos(rad) * 10.f, 1e-3);
            EXPECT_NEAR(pair[1]->getPositionX(), -pair[0]->getPositionX(), 1e-4);
            EXPECT_NEAR(pair[1]->getPositionY(), -pair[0]->getPositionY(), 1e-4);
        }
    }
    // Bursts at just over 2, 4 and 6 s; the first pair leaves 5 s after it came.
    ASSERT_EQ(counts, (std::vector<size_t>{2, 4, 6, 4}));
    EXPECT_GT(changes[0] * kFrame, 2.f);
    // Two seconds are 120 frames, but the timer has to go past 2, so rounding decides between the
    // 120th and the 121st.
    EXPECT_LE(changes[0], 121);
    EXPECT_GE(changes[1] - changes[0], 120);
    EXPECT_LE(changes[1] - changes[0], 121);
    EXPECT_GE(changes[2] - changes[1], 120);
    EXPECT_LE(changes[2] - changes[1], 121);
    EXPECT_NEAR(changes[3] - changes[0], 300, 1);
}

TEST_F(EffectsTest, GammaRayBurstWithoutAnItemIsHarmless) {
    auto* fx = GammaRayEffect::create();
    fx->makeBurst(90);
    // The four are the glows. Rays hang on the item, and without one the burst adds nothing to the
    // effect itself.
    EXPECT_EQ(fx->getChildrenCount(), 4u);
}

TEST_F(EffectsTest, SupernovaSizesAndTurnsItsSprites) {
    auto* fx = special<SuperNovaEffect>(ItemType::Supernova);
    ASSERT_NE(fx, nullptr);
    // With a side of 50 the distortions start at 4.5 and 5.625, shine 0 at 3.75, and the greatest
    // shine scale is 5.
    EXPECT_FLOAT_EQ(fx->distortions[0]->getScale(), kItemSide / 40.f * 3.6f);
    EXPECT_FLOAT_EQ(fx->distortions[1]->getScale(), kItemSide / 40.f * 4.5f);
    EXPECT_FLOAT_EQ(fx->shines[0]->getScale(), kItemSide / 20.f * 1.5f);
    EXPECT_EQ(fx->shines[1]->getScale(), 0.f);
    EXPECT_FLOAT_EQ(fx->maxShineScale, kItemSide / 20.f * 2.f);
    EXPECT_EQ(fx->distortions[0]->getOpacity(), 130);
    EXPECT_EQ(fx->distortions[1]->getOpacity(), 150);
    EXPECT_EQ(fx->shines[0]->getOpacity(), 255);

    step(60);
    EXPECT_NEAR(fx->distortions[0]->getRotation(), 50.f, 1e-3);
    EXPECT_NEAR(fx->distortions[1]->getRotation(), -100.f, 1e-3);
    EXPECT_NEAR(fx->shines[1]->getScale(), 0.2f, 1e-4);
    // Once updated, the second distortion follows shine 0 and no longer keeps its starting scale
    // and opacity.
    EXPECT_EQ(fx->distortions[1]->getScale(), fx->shines[0]->getScale());
    EXPECT_EQ(fx->distortions[1]->getOpacity(), fx->shines[0]->getOpacity());
    // After one second shine 0 is at 3.75 + 0.2 = 3.95 of 5, or 0.79, which leaves an opacity of
    // about 53.5. The tolerance of 1 allows for the whole-number opacity.
    const float progress = fx->shines[0]->getScale() / fx->maxShineScale;
    EXPECT_NEAR(fx->shines[0]->getOpacity(), (1.f - progress) * 255.f, 1.f);
}

TEST_F(EffectsTest, SupernovaShineRestartsSmallAndOpaque) {
    auto* fx = special<SuperNovaEffect>(ItemType::Supernova);
    // Shine 0 starts at 3.75 of 5 and grows 0.2 per second: it passes the top after 6.25 s.
    int wrappedAt = -1;
    float previous = fx->shines[0]->getScale();
    for (int frame = 1; frame <= 400 && wrappedAt < 0; ++frame) {
        step(1);
        // The shine otherwise only grows, so a smaller scale than in the frame before marks the
        // restart.
        if (fx->shines[0]->getScale() < previous) wrappedAt = frame;
        previous = fx->shines[0]->getScale();
    }
    ASSERT_GT(wrappedAt, 0);
    EXPECT_NEAR(wrappedAt, 375, 1);
    EXPECT_LT(fx->shines[0]->getScale(), 0.01f);
    // One more step leaves the scale under 0.014 of 5, so the fade takes less than 1 from 255 and
    // the opacity is 254 at the lowest.
    step(1);
    EXPECT_GE(fx->shines[0]->getOpacity(), 254);
    EXPECT_LE(fx->shines[0]->getScale(), fx->maxShineScale);
}

TEST_F(EffectsTest, BlackholeSpiralsTurnAtTheirOwnSpeeds) {
    auto* fx = special<BlackholeEffect>(ItemType::BlackHole);
    ASSERT_NE(fx, nullptr);
    EXPECT_FLOAT_EQ(fx->spirals[0]->getScale(), kItemSide / 25.f * 4.4f);
    EXPECT_FLOAT_EQ(fx->spirals[1]->getScale(), kItemSide / 25.f * 3.2f);
    EXPECT_EQ(fx->spirals[0]->getOpacity(), 130);
    EXPECT_EQ(fx->spirals[1]->getOpacity(), 240);
    for (auto* spiral : fx->spirals)
        EXPECT_EQ(spiral->getPosition(), eng::Vec2(0, -0.05f * kItemSide));
    // The effect keeps its own node size: only the item's plain setter sizes it later.
    EXPECT_EQ(fx->getContentSize(), eng::Size::ZERO);
    step(60);
    EXPECT_NEAR(fx->spirals[0]->getRotation(), 50.f, 1e-3);
    EXPECT_NEAR(fx->spirals[1]->getRotation(), 170.f, 1e-3);
    // 340 degrees is still less than a full turn, so the comparison does not depend on whether the
    // rotation wraps at 360.
    step(60);
    EXPECT_NEAR(fx->spirals[1]->getRotation(), 340.f, 1e-3);
}

TEST_F(EffectsTest, EffectsWithoutPicturesStayHidden) {
    auto* files = eng::FileUtils::getInstance();
    const std::string root = files->getAssetsRoot();
    files->setAssetsRoot("/nonexistent-lumora-assets");
    // Pictures loaded by earlier tests would otherwise still come from the cache, and the missing
    // folder would have no effect.
    eng::TextureCache::getInstance()->removeAllTextures();
    auto* hole = BlackholeEffect::create();
    hole->setContentSize(eng::Size(kItemSide, kItemSide));
    auto* nova = SuperNovaEffect::create();
    nova->setContentSize(eng::Size(kItemSide, kItemSide));
    nova->update(kFrame);
    auto* ray = GammaRayEffect::create();
    ray->setContentSize(eng::Size(kItemSide, kItemSide));
    // All four glows run out at once, so the update goes through the reroll, which would give them
    // a visible scale if they had pictures.
    ray->lifeTimers = {0, 0, 0, 0};
    ray->update(kFrame);
    // Put back as soon as the effects are built and updated, so that later loads find their
    // pictures again.
    files->setAssetsRoot(root);
    for (auto* s : hole->spirals)
        EXPECT_EQ(s->getScale(), 0.f);
    for (auto* s : nova->shines)
        EXPECT_TRUE(std::isfinite(s->getScale()));
    for (auto* s : ray->sprites)
        EXPECT_EQ(s->getScale(), 0.f);
}

TEST_F(EffectsTest, ExplosionParticleParameters) {
    auto* burst = ExplosionParticle::create(50);
    // Sizes and speeds are given for a screen 2500 high and scaled to the window's 960, a factor
    // of 0.384: the end size of 100 becomes 38.4.
    const float s = 960.f / 2500.f;
    EXPECT_EQ(burst->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(burst->getStartSize(), 4 * s);
    EXPECT_FLOAT_EQ(burst->getEndSize(), 100 * s);
    EXPECT_FLOAT_EQ(burst->getSpeed(), 10 * s);
    EXPECT_FLOAT_EQ(burst->getSpeedVar(), 70 * s);
    EXPECT_FLOAT_EQ(burst->getLife(), 1.5f);
    EXPECT_FLOAT_EQ(burst->getLifeVar(), 0.5f);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    EXPECT_EQ(burst->getTexture(), eng::TextureCache::getInstance()->getTextureForKey(
                                       items_test::textureKey(ExplosionParticle::kTexture)));

    burst->setColor({151, 134, 237});
    // The burst keeps its colour and fades out through alpha alone, from 1 to 0.
    EXPECT_EQ(burst->getStartColor(), eng::Color4F(151 / 255.f, 134 / 255.f, 237 / 255.f, 1.f));
    EXPECT_EQ(burst->getStartColorVar(), eng::Color4F(0, 0, 0, 0.2f));
    EXPECT_EQ(burst->getEndColor(), eng::Color4F(151 / 255.f, 134 / 255.f, 237 / 255.f, 0.f));
    EXPECT_EQ(burst->getEndColorVar(), eng::Color4F(0.2f, 0.2f, 0.2f, 0.f));
    // Only the mean life changes; the variation stays at 0.5 s.
    burst->setLifeTime(5);
    EXPECT_FLOAT_EQ(burst->getLife(), 5.f);
    EXPECT_FLOAT_EQ(burst->getLifeVar(), 0.5f);
}

// With motion reduced a burst is small: a quarter of the particles (at least one), spreading and
// growing little and not spinning; a gamma-ray glow keeps one brightness. Neither takes a random
// draw more or less than it does in full motion.
TEST_F(EffectsTest, ReducedMotionMakesBurstsSmallAndGlowsSteadyWithTheSameDraws) {
    const float s = 960.f / 2500.f;
    eng::ReducedMotion::set(eng::ReducedMotion::Source::Run, true);
    // A quarter in whole numbers: 50 gives 12 and 10 gives 2, while 2 would give 0 and is raised
    // to 1.
    for (const auto& [asked, made] : {std::pair{50, 12}, std::pair{10, 2}, std::pair{2, 1}}) {
        auto* burst = ExplosionParticle::create(asked);
        EXPECT_EQ(burst->getTotalParticles(), made) << asked;
        EXPECT_LT(burst->getEndSize(), 100 * s);
        EXPECT_LT(burst->getSpeedVar(), 70 * s);
    }
    int draws[2] = {0, 0};
    for (bool reduced : {false, true}) {
        eng::ReducedMotion::set(eng::ReducedMotion::Source::Run, reduced);
        auto* fx = special<GammaRayEffect>(ItemType::GammaRayBurst);
        fx->lifeTimers = {0.f, 0.f, 0.f, 0.f};
        draws[reduced] = drawsTaken(100, [&] { fx->update(kFrame); });
        if (reduced) {
            // These glows have just been rerolled, which in full motion sets an opacity from 100
            // to 249; with motion reduced they keep the starting 130.
            for (eng::Sprite* glow : fx->sprites)
                EXPECT_EQ(glow->getOpacity(), 130);
        }
    }
    EXPECT_GT(draws[0], 0);
    EXPECT_EQ(draws[1], draws[0]);
    // The setting belongs to no effect and outlasts them, so it is switched off again for what
    // runs next.
    eng::ReducedMotion::set(eng::ReducedMotion::Source::Run, false);
}

TEST_F(EffectsTest, ExplosionSizesFollowTheScreenHeight) {
    // Set before the burst is created, since its sizes are worked out from the window height: 2500
    // / 2500 makes the factor 1.
    eng::Director::getInstance()->setWinSize(eng::Size(1080, 2500));
    auto* burst = ExplosionParticle::create(10);
    EXPECT_FLOAT_EQ(burst->getStartSize(), 4.f);
    EXPECT_FLOAT_EQ(burst->getSpeedVar(), 70.f);
}

TEST_F(EffectsTest, ExplosionRemovesItselfWhenDone) {
    // Holds a reference of its own, so the burst can still be asked for its parent after it has
    // left the scene.
    eng::RefPtr<ExplosionParticle> burst(ExplosionParticle::create(10));
    burst->setColor(GameItem::getColorForID(0));
    scene->addChild(burst);
    step(1);
    EXPECT_GT(burst->getParticleCount(), 0);
    // Four seconds, against a particle life of at most 1.5 + 0.5 = 2 s.
    step(60 * 4);
    EXPECT_EQ(burst->getParent(), nullptr);
}

// The board's seeded rounds replay only if every item operation takes exactly its own draws from
// the one lrand48 sequence: none from pictures, particles or effects that do not ask for one.
TEST_F(EffectsTest, EachOperationTakesExactlyItsRandomDraws) {
    struct Case {
        const char* name;
        void (*run)(GameItem* item);
        int draws;
    };
    const Case cases[] = {
        {"new planet", [](GameItem*) { GameItem::create(); }, 0},
        {"colour", [](GameItem* item) { item->setColorID(3); }, 0},
        {"asteroid", [](GameItem* item) { item->setType(ItemType::Asteroid); }, 1},
        {"supernova", [](GameItem* item) { item->setType(ItemType::Supernova); }, 0},
        {"black hole", [](GameItem* item) { item->setType(ItemType::BlackHole); }, 0},
        // One life time for each of the four glows.
        {"gamma-ray burst", [](GameItem* item) { item->setType(ItemType::GammaRayBurst); }, 4},
        {"size", [](GameItem* item) { item->setContentSize(eng::Size(60, 60)); }, 0},
        {"particle burst",
         [](GameItem* item) {
             auto* burst = ExplosionParticle::create(20);
             burst->setColor(GameItem::getColorForID(1));
             item->addChild(burst);
             step(3);
         },
         0},
    };
    for (const Case& c : cases) {
        // Made and added outside the counted run, so that only the operation itself is measured.
        item = GameItem::create();
        item->setContentSize(eng::Size(kItemSide, kItemSide));
        scene->addChild(item);
        EXPECT_EQ(drawsTaken(777, [&] { c.run(item); }), c.draws) << c.name;
        // An item left on the scene would go on updating: the glows of the gamma-ray case could
        // reroll during the steps of the particle case and add draws to its count.
        item->removeFromParent();
    }
}

TEST_F(EffectsTest, GammaRayStepDrawsOnlyToRerollOrBurst) {
    auto* fx = special<GammaRayEffect>(ItemType::GammaRayBurst);
    struct Case {
        const char* name;
        std::array<float, 4> lifeTimers;
        float burstTimer;
        int draws;
    };
    const Case cases[] = {
        {"quiet", {1, 1, 1, 1}, 0, 0},
        // Life time, rotation, opacity, scale and target scale of each glow that runs out.
        {"one reroll", {1, 0, 1, 1}, 0, 5},
        {"two rerolls", {0, 1, 1, 0}, 0, 10},
        {"burst", {1, 1, 1, 1}, 1.999f, 1},
        {"reroll and burst", {1, 1, 0, 1}, 1.999f, 6},
    };
    for (const Case& c : cases) {
        // Both are set anew because the update before changed them. A timer of 1.999 plus one
        // frame passes 2 and fires a burst, which takes one draw for the pair; a life of 1 stays
        // above zero and takes none.
        fx->lifeTimers = c.lifeTimers;
        fx->burstTimer = c.burstTimer;
        EXPECT_EQ(drawsTaken(31, [&] { fx->update(kFrame); }), c.draws) << c.name;
    }
}
