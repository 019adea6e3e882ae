// The round recorder on its own: which input it keeps of a round (a touch the platform took over,
// not the cancels that going to the background brings), and how it reads back what a round
// restored from the saved game went on from, refusing a damaged entry with one reason; and that a
// round it is told not to keep (one being watched) leaves no file, not even in the archive folder;
// and that every settings key is either carried by a round's start or left out on purpose.
#include "scene/RoundRecorder.h"

#include "Classes/Data/SettingsKeys.h"
#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using In = eng::InputRecord::Kind;
using Out = replay::Event::Kind;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RoundRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        eng::UserDefault::setStorePath(dir.file("settings.sqlite"));
        recorder = RoundRecorder::getInstance();
        recorder->setKeeping(false);
    }
    void TearDown() override { lumora_test::resetProcessState(); }

    static eng::InputRecord touch(In kind, int id, float x = 0, float y = 0) {
        eng::InputRecord e;
        e.kind = kind;
        e.touchId = id;
        e.x = x;
        e.y = y;
        return e;
    }
    // One frame of the app core: its events, then its step.
    void frame(int n, const std::vector<eng::InputRecord>& events) {
        recorder->frameBegins(n);
        for (const eng::InputRecord& e : events)
            recorder->inputEvent(n, e);
        recorder->frameStepping(n, 1.0 / 60.0);
    }

    lumora_test::TempDir dir{"lumora-recorder-test"};
    RoundRecorder* recorder = nullptr;
};

TEST_F(RoundRecorderTest, ATouchThePlatformTookOverIsKeptButNotTheCancelsOfGoingToTheBackground) {
    recorder->frameBegins(1);
    recorder->roundStarts(true, "", 0.0);
    recorder->frameStepping(1, 1.0 / 60.0);
    frame(2, {touch(In::TouchDown, 0, 93, 315), touch(In::TouchDown, 1, 300, 260)});
    frame(3, {touch(In::Background, 0), touch(In::TouchCancel, 0, 93, 315),
              touch(In::TouchCancel, 1, 300, 260)});
    frame(4,
          {touch(In::Foreground, 0), touch(In::TouchDown, 2, 93, 315), touch(In::TouchCancel, 2, 93, 315)});
    // A cancel in the frame after going away is the platform's own again.
    frame(5, {touch(In::Background, 0)});
    frame(6, {touch(In::TouchCancel, 3, 1, 2)});

    const struct {
        int frame;
        Out kind;
        int id;
    } want[] = {{1, Out::TouchDown, 0},  {1, Out::TouchDown, 1},  {2, Out::Background, 0},
                {3, Out::Foreground, 0}, {3, Out::TouchDown, 2},  {3, Out::TouchCancel, 2},
                {4, Out::Background, 0}, {5, Out::TouchCancel, 3}};
    const std::vector<replay::Event>& got = recorder->getRound().events;
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].frame, want[i].frame);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].id, want[i].id);
    }
}

// The archive folder of a run (--keep-replays) takes the player's rounds, never a watched one.
TEST_F(RoundRecorderTest, ARoundNotKeptGoesToNoFileNotEvenTheArchive) {
    eng::FileUtils::getInstance()->setWritablePath(dir.path() + "/");
    recorder->setArchiveFolder(dir.path());
    const struct {
        bool keeping;
        bool kept;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keeping);
        std::filesystem::remove(dir.file("round-0001.lmr"));
        std::filesystem::remove(dir.file(RoundRecorder::kLastReplayFile));
        recorder->setKeeping(c.keeping);
        frame(1, {});
        recorder->roundStarts(true, "", 0.0);
        frame(2, {touch(In::TouchDown, 0, 93, 315)});
        recorder->roundOver(120, RoundKind::Normal, "", true, false);
        EXPECT_EQ(std::filesystem::exists(dir.file("round-0001.lmr")), c.kept);
        EXPECT_EQ(std::filesystem::exists(dir.file(RoundRecorder::kLastReplayFile)), c.kept);
    }
}

TEST_F(RoundRecorderTest, ARestoredRoundIsRecordedFromWhatItWentOnFrom) {
    recorder->frameBegins(1);
    RoundRecorder::Resumed resumed;
    resumed.savedGame = "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1,-2,1,1,20270101,4,";
    resumed.tally = "4,12.15,1,5";
    resumed.kind = RoundKind::Daily;
    resumed.day = "2027-01-01";
    resumed.boardClock = 30.25;
    resumed.sceneClock = 18.3f;
    resumed.touchTime = 17.05f;
    recorder->roundResumes(resumed);
    const replay::Replay& r = recorder->getRound();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(RoundRecorder::resumesSavedGame(r));
    EXPECT_EQ(r.kind, RoundKind::Daily);
    EXPECT_EQ(r.day, "2027-01-01");

    SavedGame::Limits limits;
    limits.outlineSize = 48;
    limits.phaseCount = 10;
    RoundRecorder::ResumedRound back;
    std::string error;
    ASSERT_TRUE(RoundRecorder::readResumed(r, limits, back, error)) << error;
    EXPECT_EQ(SavedGame::fromRound(back.round).encode(), resumed.savedGame);
    EXPECT_EQ(SavedGame::encodeTally(back.round.tally), resumed.tally);
    EXPECT_EQ(back.turn(), 5);
    // The clocks come back exactly, not to a printed precision.
    EXPECT_EQ(back.sceneClock, resumed.sceneClock);
    EXPECT_EQ(back.touchTime, resumed.touchTime);
    // Resumed with the board in place: nothing of a slide.
    EXPECT_FALSE(back.slide.has_value());
    // The saved game's own limits hold: an orbit index past this board's outline is refused.
    limits.outlineSize = 5;
    EXPECT_FALSE(RoundRecorder::readResumed(r, limits, back, error));
    EXPECT_NE(error.find("saved game"), std::string::npos) << error;
}

// A round that went on while the board was still sliding in keeps how far the slide had got,
// exactly: the seconds as the frames summed them in a double.
TEST_F(RoundRecorderTest, ARoundResumedMidSlideKeepsTheSlideExactly) {
    recorder->frameBegins(1);
    RoundRecorder::Resumed resumed;
    resumed.savedGame = "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1,-2,1,1,20270101,4,";
    resumed.tally = "4,12.15,1,5";
    BoardSlide slide;
    slide.boardX = 540.f;
    slide.boardY = 0.f;
    slide.menuX = -3.25f;
    slide.menuY = 0.5f;
    slide.elapsed = 3.0 * static_cast<double>(1.f / 60.f) + static_cast<double>(0.0171f);
    resumed.slide = slide;
    recorder->roundResumes(resumed);

    SavedGame::Limits limits;
    limits.outlineSize = 48;
    limits.phaseCount = 10;
    RoundRecorder::ResumedRound back;
    std::string error;
    ASSERT_TRUE(RoundRecorder::readResumed(recorder->getRound(), limits, back, error)) << error;
    ASSERT_TRUE(back.slide.has_value());
    EXPECT_EQ(back.slide->boardX, slide.boardX);
    EXPECT_EQ(back.slide->boardY, slide.boardY);
    EXPECT_EQ(back.slide->menuX, slide.menuX);
    EXPECT_EQ(back.slide->menuY, slide.menuY);
    EXPECT_EQ(back.slide->elapsed, slide.elapsed);
}

TEST_F(RoundRecorderTest, AResumedReplayWithADamagedEntryIsRefusedWithOneReason) {
    const std::vector<std::pair<std::string, std::string>> whole = {
        {"round_start", "saved"},
        {"saved_game", "0,3,120,0,0,2,400,0,2,5,-1,1,0,6,6,-1,"},
        {"saved_tally", "4,12.15,1,5"},
        {"scene_clock", "0x1.24p+4,0x1.1p+4"}};
    auto with = [&](const std::string& name, const char* value) {
        replay::Replay r;
        for (const auto& [k, v] : whole)
            if (k != name) r.start.emplace_back(k, v);
        if (value) r.start.emplace_back(name, value);
        return r;
    };
    std::string error;
    ASSERT_TRUE(RoundRecorder::checkResumed(with("", nullptr), error)) << error;
    // A damaged tally is read as the game reads it beside a saved round: counted from nothing.
    ASSERT_TRUE(RoundRecorder::checkResumed(with("saved_tally", "four"), error)) << error;
    // A replay of a fresh round has nothing of the kind to check.
    ASSERT_TRUE(RoundRecorder::checkResumed(with("round_start", "menu"), error)) << error;
    ASSERT_TRUE(RoundRecorder::checkResumed(
        with("board_slide", "0x1.0ep+9,0x0p+0,0x0p+0,0x0p+0,0x1.99999bp-5"), error))
        << error;

    const struct {
        const char* name;
        const char* value; // nullptr: the entry is missing
        const char* says;
    } cases[] = {
        {"saved_game", nullptr, "missing"},
        {"saved_game", "", "empty"},
        {"saved_game", "0,3,120,0,0,2,400,0,2,", "cut short"},
        {"saved_game", "0,3,120,0,0,2,400,9,0,5,-1,-1,", "item type"},
        {"saved_game", "0,3,120,0,0,2,400,-1,-1,junk", "unreadable"},
        {"scene_clock", nullptr, "scene clock"},
        {"scene_clock", "18.3", "scene clock"},
        {"scene_clock", "18.3,17,1", "scene clock"},
        {"scene_clock", "nan,17", "scene clock"},
        {"scene_clock", "inf,17", "scene clock"},
        {"scene_clock", "-1,17", "scene clock"},
        {"scene_clock", "18.3,17 ", "scene clock"},
        {"board_slide", "", "board slide"},
        {"board_slide", "540,0,0,0", "board slide"},
        {"board_slide", "540,0,0,0,0.05,1", "board slide"},
        {"board_slide", "540,nan,0,0,0.05", "board slide"},
        {"board_slide", "inf,0,0,0,0.05", "board slide"},
        {"board_slide", "540,0,0,0,-0.05", "board slide"},
        {"board_slide", "540,0,0,0,1e300", "board slide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + (c.value ? c.value : "(none)"));
        error.clear();
        EXPECT_FALSE(RoundRecorder::checkResumed(with(c.name, c.value), error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The settings a recorded round starts from are listed by hand beside the keys the game keeps: every
// key named in the settings header is either carried by a round's start or left out for a reason
// given here, so a key added to one list and not sorted into the other fails here.
TEST_F(RoundRecorderTest, EverySettingsKeyIsRecordedOrLeftOutOnPurpose) {
    const std::string header =
        readFile(std::filesystem::path(LUMORA_TEST_ASSETS_ROOT) / "Classes/Data/SettingsKeys.h");
    ASSERT_FALSE(header.empty());
    std::set<std::string> declared, families;
    const std::regex fixedKey(R"re(inline const (Bool|Int|String)Setting k\w+\{"([^"]+)")re");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), fixedKey); it != std::sregex_iterator();
         ++it)
        declared.insert((*it)[2]);
    const std::regex family(R"re((Bool|Int|String)Setting (\w+)\()re");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), family); it != std::sregex_iterator();
         ++it)
        families.insert((*it)[2]);
    ASSERT_GT(declared.size(), 10u);

    const std::map<std::string, const char*> leftOut = {
        {"reduce_motion", "the watcher's own choice: it changes no rule, draw or timing"},
        {"has_unfinished_game", "a restored round comes back from its own start entries"},
        {"round_tally", "the tally of the saved round, kept beside its flag"},
        {"daily_best_streak", "a record that no round reads"},
    };
    auto keysOf = [](BoolSetting (*make)(int), int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(make(i).key);
        return out;
    };
    const struct {
        const char* function;
        std::vector<std::string> keys;
        bool recorded;
    } familyCases[] = {
        {"unlockedItem", keysOf(keys::unlockedItem, 6), true},
        {"objectUnlocked", keysOf(keys::objectUnlocked, 9), true},
        // A day's result and the achievements posted are records of rounds, read by none.
        {"dailyResult", {keys::dailyResult("2027-01-01").key}, false},
        {"scoreAchievementPosted", {keys::scoreAchievementPosted(300).key}, false},
    };

    std::set<std::string> recorded;
    for (const auto& entry : RoundRecorder::settingsSnapshot())
        EXPECT_TRUE(recorded.insert(entry.first).second) << entry.first << " recorded twice";

    std::set<std::string> known = declared, sortedFamilies;
    for (const auto& f : familyCases) {
        SCOPED_TRACE(f.function);
        sortedFamilies.insert(f.function);
        for (const std::string& key : f.keys) {
            EXPECT_EQ(recorded.count(key), f.recorded ? 1u : 0u) << key;
            known.insert(key);
        }
    }
    EXPECT_EQ(families, sortedFamilies) << "a family of keys is neither recorded nor left out here";
    for (const std::string& key : declared) {
        EXPECT_NE(recorded.count(key) == 1, leftOut.count(key) == 1)
            << key << " must be either recorded or left out, not "
            << (recorded.count(key) ? "both" : "neither");
    }
    for (const auto& [key, why] : leftOut)
        EXPECT_EQ(declared.count(key), 1u) << key << " (" << why << ") is no longer a key";
    for (const std::string& key : recorded)
        EXPECT_EQ(known.count(key), 1u) << key << " is recorded but not named in the settings header";
}

} // namespace
