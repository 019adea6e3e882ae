/*
 * Checks which sound each menu control asks for, with what pitch shift and gain. The fixture
 * registers a recording player as the source and gives the overlay manager a presenter, so taps on
 * real controls end up as entries in a list. The source is set on the class and the recorder is a
 * global, so SetUp clears the list and TearDown takes the source away.
 */
#include "tests/unit/ui/UITestSupport.h"

#include "ui/OverlayView.h"
#include "ui/UIButton.h"
#include "ui/UISoundPlayer.h"
#include "ui/UISwitch.h"

#include <functional>
#include <tuple>
#include <vector>

using uitest::UITest;

namespace {

using Request = std::tuple<std::string, int, float>;

struct RecordingPlayer : UISoundPlayer {
    // Only notes the request. Nothing is played, and the caller gets -1 back.
    int playMenuSound(const std::string& name, int semitones, float gain) override {
        requests.emplace_back(name, semitones, gain);
        return -1;
    }
    std::vector<Request> requests;
};

RecordingPlayer g_player;

class MenuSoundTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        g_player.requests.clear();
        UISoundPlayer::setSource([]() -> UISoundPlayer* { return &g_player; });
        OverlayManagerView* presenter = OverlayManagerView::create();
        scene->addChild(presenter);
        OverlayManager::getInstance()->setOverlayManagerView(presenter);
    }
    void TearDown() override {
        UISoundPlayer::setSource(nullptr);
        UITest::TearDown();
    }
};

// Each control asks the registered player for its own sound, and only when it acts.
// Each control asks the registered player for its own sound, and only when it acts. The overlay
// comes last: once up, it covers the others.
TEST_F(MenuSoundTest, ControlsAskThePlayerForTheirSound) {
    UIButton* button = UIButton::create("button.png", "", "Play");
    button->setPosition(270, 480);
    scene->addChild(button);
    UISwitch* control = UISwitch::create();
    control->setPosition(100, 100); // the 100 × 50 track spans (100, 100) … (200, 150)
    scene->addChild(control);

    // One tap and the exact requests it should cause. prepare runs just before the tap, so the
    // overlay can be built late and its icon's position read once it is up.
    struct Case {
        const char* what;
        std::function<eng::Vec2()> prepare; // returns where to tap
        std::vector<Request> expected;
    };
    const std::vector<Case> cases = {
        {"button tap", [] { return eng::Vec2(270, 490); }, {{"buttonUp", 0, 0.5f}}},
        {"tap beside every control", [] { return eng::Vec2(20, 20); }, {}},
        {"switch toggle", [] { return eng::Vec2(150, 125); }, {{"click", 0, 0.3f}}},
        {"overlay close icon",
         [] {
             OverlayView* overlay = OverlayView::create();
             OverlayManager::getInstance()->pushBack(overlay);
             // Gives the overlay time to come up before its icon is looked for.
             step(0.5f);
             return overlay->getCloseIcon()->getPosition() - eng::Vec2(10, 10);
         },
         {{"click", -4, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Vec2 where = c.prepare();
        // Cleared after prepare, so whatever the setup itself asked for is not counted as the
        // tap's doing.
        g_player.requests.clear();
        tap(where);
        EXPECT_EQ(g_player.requests, c.expected);
    }
    // The last tap must have closed the overlay as well as made its sound.
    EXPECT_EQ(OverlayManager::getInstance()->getNumberOfStackedOverlays(), 0);
}

TEST_F(MenuSoundTest, WithoutAPlayerTheControlsStaySilent) {
    UISoundPlayer::setSource(nullptr);
    EXPECT_EQ(UISoundPlayer::get(), nullptr);
    UIButton* button = UIButton::create("button.png", "", "Play");
    button->setPosition(270, 480);
    scene->addChild(button);
    tap(eng::Vec2(270, 490));
    // g_player still exists here, so an empty list shows that the tap went through without
    // reaching the player registered in SetUp.
    EXPECT_TRUE(g_player.requests.empty());
}

} // namespace
