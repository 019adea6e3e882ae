/*
 * Checks what the sound manager passes on to the audio engine. Tests register menu sounds by name
 * or play files by path, then look up the returned id in the engine to read back pitch, pan and
 * gain. An id of -1 means that nothing was played. Tests that need a live source are skipped when
 * the engine has no device.
 */
#include "tests/unit/scene/SceneTestSupport.h"

#include <cmath>

namespace {

class SoundManagerTest : public SceneTest {};

// Nothing is played or registered; fetching the manager for the first time is enough to set the
// volume.
TEST_F(SoundManagerTest, CreationSetsTheEffectsVolume) {
    SoundManager::getInstance();
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.35f);
}

// The manager is created after the volume has gone to 0, so its usual 0.35 must not be applied
// over it. The sound is registered properly, which leaves the switch as the reason for the -1.
TEST_F(SoundManagerTest, SoundSwitchedOffKeepsEffectsSilentFromTheStart) {
    settings()->setBoolForKey("_soundDeactivated", true);
    settings()->flush();
    // What start-up does with the switch before anything creates the sound manager.
    eng::AudioEngine::getInstance()->setEffectsVolume(0.f);
    SoundManager* sounds = SoundManager::getInstance();
    sounds->addMenuSound("click", "assets/soundranger/modern_nav_rollover_21.wav");
    EXPECT_EQ(sounds->playMenuSound("click", 0, 0.3f), -1);
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.f);
}

TEST_F(SoundManagerTest, UnregisteredMenuSoundIsSilent) {
    SoundManager* sounds = SoundManager::getInstance();
    EXPECT_FALSE(sounds->hasMenuSound("buttonUp"));
    EXPECT_EQ(sounds->playMenuSound("buttonUp"), -1);
    EXPECT_EQ(sounds->playMenuSound("buttonUp", 0, 0.5f), -1);
    // The name "click" was never registered in this test, and a pitch and gain do not change that.
    EXPECT_EQ(sounds->playMenuSound("click", -4, 1.f), -1);
}

TEST_F(SoundManagerTest, RegisteredMenuSoundPlaysWithItsPitchAndGain) {
    SoundManager* sounds = SoundManager::getInstance();
    if (!eng::AudioEngine::getInstance()->hasDevice())
        GTEST_SKIP() << "no audio device, not even the null one";
    sounds->addMenuSound("click", "assets/soundranger/modern_nav_rollover_21.wav");
    sounds->addMenuSound("click", "assets/missing.wav"); // the first registration is kept
    // Pitch is given in semitones: -4 becomes the factor 2^(-4/12), about 0.794. Getting a valid
    // id also proves that the second registration was ignored, since its file is missing.
    int id = sounds->playMenuSound("click", -4, 0.75f);
    ASSERT_GE(id, 0);
    auto info = eng::AudioEngine::getInstance()->getSourceInfo(id);
    ASSERT_TRUE(info.valid);
    EXPECT_NEAR(info.pitch, std::pow(2.f, -4.f / 12.f), 1e-5);
    EXPECT_NEAR(info.gain, 0.75f, 1e-5);

    // Unlike the menu call, playSound() takes the pitch as a plain factor, followed by pan and
    // gain.
    int effect = sounds->playSound("assets/soundranger/gameover.wav", 1.5f, -0.5f, 0.25f);
    ASSERT_GE(effect, 0);
    info = eng::AudioEngine::getInstance()->getSourceInfo(effect);
    EXPECT_NEAR(info.pitch, 1.5f, 1e-5);
    EXPECT_NEAR(info.pan, -0.5f, 1e-5);
    EXPECT_EQ(sounds->playSound("assets/missing.wav"), -1);
}

// What each play call hands the audio engine: the menu sounds play centred, the plain calls at
// unit pitch and gain unless told otherwise.
TEST_F(SoundManagerTest, EachPlayCallPassesItsPitchPanAndGain) {
    SoundManager* sounds = SoundManager::getInstance();
    if (!eng::AudioEngine::getInstance()->hasDevice())
        GTEST_SKIP() << "no audio device, not even the null one";
    const std::string file = "assets/soundranger/pop_20.wav";
    sounds->addMenuSound("pop", file);
    struct Case {
        const char* call;
        int id;
        float pitch, pan, gain;
    };
    // The four sounds start while the array is being built, so their sources must exist side by
    // side until the loop reads them. Seven semitones up give 2^(7/12), about 1.498.
    const Case cases[] = {
        {"playMenuSound(name)", sounds->playMenuSound("pop"), 1.f, 0.f, 1.f},
        {"playMenuSound(name, 7, 0.3)", sounds->playMenuSound("pop", 7, 0.3f), std::pow(2.f, 7.f / 12.f), 0.f,
         0.3f},
        {"playSound(path)", sounds->playSound(file), 1.f, 0.f, 1.f},
        {"playSound(path, 0.5, 0.25, 0.6)", sounds->playSound(file, 0.5f, 0.25f, 0.6f), 0.5f, 0.25f, 0.6f},
    };
    for (const auto& c : cases) {
        ASSERT_GE(c.id, 0) << c.call;
        const auto info = eng::AudioEngine::getInstance()->getSourceInfo(c.id);
        ASSERT_TRUE(info.valid) << c.call;
        EXPECT_NEAR(info.pitch, c.pitch, 1e-5) << c.call;
        EXPECT_NEAR(info.pan, c.pan, 1e-5) << c.call;
        EXPECT_NEAR(info.gain, c.gain, 1e-5) << c.call;
    }
}

} // namespace
