#include "engine/store/NativeCallRegistry.h"
#include "engine/base/Log.h"
#include "desktop/services/DesktopServices.h"
#include "desktop/services/DesktopShare.h"
#include "desktop/services/LeaderboardPage.h"
#include "desktop/services/LocalGameService.h"
#include "desktop/services/ProcessLauncher.h"
#include "vnd/WebAddress.h"
#include "tests/support/TestSupport.h"
#include "vnd/GameCenter.h"
#include "vnd/Links.h"
#include "vnd/Share.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Reads in binary so picture and replay bytes compare exactly. A file that can't be opened gives
// an empty string rather than an error, so a caller expecting content fails on its own comparison.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test its own folder, freshly registered services and empty records. The log sink and
// the spawner both capture this fixture by pointer, so SetUp and TearDown have to stay paired.
class DesktopServicesTest : public ::testing::Test {
protected:
    // The order matters: the sink is in place before registration, so messages logged while
    // registering are caught too. A failed ASSERT here skips the test body, but gtest still runs
    // TearDown.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        // This path is not created here. The tests of a failed share rely on it being absent until
        // something is really saved.
        pictures = dir / "Pictures";
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { logged.push_back(line); });
        desktop::ServicesOptions options;
        // Reports success without starting anything, so the services carry on as if the opener had
        // run, while the test inspects the argument list they built.
        options.spawner = [this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        };
        options.picturesDir = pictures.string();
        desktop::registerDesktopServices(dir.string(), options);
    }
    // Handlers go first, while the sink can still take a line from them. The sink must then be
    // cleared, because its lambda would otherwise point to a destroyed fixture when the next
    // message is logged.
    void TearDown() override {
        eng::NativeCallRegistry::getInstance()->unregisterAll();
        eng::setLogSink(nullptr);
    }
    // Owns the folder on disk, and the paths below are derived from it, so it has to live as long
    // as the services use them.
    lumora_test::TempDir folder{"lumora-services"};

    // Matches any part of any line since the start of the test or the last logged.clear(),
    // whatever its log level.
    bool loggedContains(const std::string& text) const {
        for (const auto& line : logged)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir, pictures;
    // One entry per requested start, in order: element 0 is the program, the rest are its
    // arguments.
    std::vector<std::vector<std::string>> spawned;
    std::vector<std::string> logged;
};

// A new store starts logged out. The test of scores recorded while logged out depends on that same
// starting state.
TEST_F(DesktopServicesTest, LoginStateFollowsLoginAndLogout) {
    auto* gc = vnd::GameCenter::getInstance();
    EXPECT_FALSE(gc->isLoggedIn());
    gc->login();
    EXPECT_TRUE(gc->isLoggedIn());
    gc->logout();
    EXPECT_FALSE(gc->isLoggedIn());
}

TEST_F(DesktopServicesTest, PostedScoresAndAchievementsLandInTheLocalStore) {
    auto* gc = vnd::GameCenter::getInstance();
    gc->login();
    // Posted out of order, so the sorted result 4500, 300, 120 read back below can't come from
    // insertion order.
    for (int score : {120, 4500, 300})
        gc->postScore("lumora_best_scores", score);
    gc->postAchievement("lumora_score_300", 100);
    gc->postAchievement("lumora_score_300", 100); // already unlocked: no second notice
    gc->postAchievement("lumora_score_600", 40);

    // Read the file itself, as a later run of the game would.
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so a store that was not written fails here
    // instead of showing up as an empty database.
    ASSERT_EQ(sqlite3_open_v2((dir / "game_service.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT score FROM scores WHERE leaderboard = 'lumora_best_scores' "
                                 "ORDER BY score DESC",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<int> scores;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        scores.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(scores, (std::vector<int>{4500, 300, 120}));

    // A second service on the same folder has no memory of the calls above, so what it answers has
    // to come from disk. The percent is 100 or 40 as posted, and -1 for an achievement with no
    // record. Only the one at 100 counts as unlocked.
    desktop::LocalGameService reopened(dir.string(), {});
    EXPECT_EQ(reopened.achievementPercent("lumora_score_300"), 100);
    EXPECT_EQ(reopened.achievementPercent("lumora_score_600"), 40);
    EXPECT_EQ(reopened.achievementPercent("lumora_score_1000"), -1);
    ASSERT_EQ(reopened.unlockedAchievements().size(), 1u);
    EXPECT_EQ(reopened.unlockedAchievements()[0].id, "lumora_score_300");

    // The unlock came back through the exported callback, exactly once.
    int notices = 0;
    // Each matching line adds 1, as the bool converts to int. A second notice for the repeated
    // post of 100 would make the total 2.
    for (const auto& line : logged)
        notices += line.find("achievement unlocked: lumora_score_300") != std::string::npos;
    EXPECT_EQ(notices, 1);
}

// The desktop's board is the player's own: a round finished while logged out (a new install
// starts so) is on it all the same. Achievements wait for a login, as on a phone.
TEST_F(DesktopServicesTest, ScoresAreRecordedLoggedOutAchievementsOnlyLoggedIn) {
    // There is deliberately no login call in this test.
    auto* gc = vnd::GameCenter::getInstance();
    gc->postScore("lumora_best_scores", 999);
    gc->postAchievement("lumora_score_300", 100);
    auto* service = desktop::registeredGameService();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->bestScores("lumora_best_scores", 10).size(), 1u);
    EXPECT_EQ(service->bestScores("lumora_best_scores", 10)[0].score, 999);
    // -1 means that no record exists, which differs from a stored progress of 0: the post was
    // dropped, not saved for the next login.
    EXPECT_EQ(service->achievementPercent("lumora_score_300"), -1);
    EXPECT_FALSE(loggedContains("achievement unlocked"));
    EXPECT_FALSE(loggedContains("score 999 not recorded"));
}

// However long the game is played the file stays small, and both lists the page shows stay whole:
// the best scores and the latest rounds.
TEST_F(DesktopServicesTest, StoreKeepsTheBestScoresAndTheLatestRounds) {
    auto* service = desktop::registeredGameService();
    constexpr int kBest = desktop::LocalGameService::kKeptScores,
                  kLatest = desktop::LocalGameService::kKeptRounds;
    // Because scores fall from posted - 1 to 0, the best kBest rounds are the first ones posted
    // and the latest kLatest are the last. The two groups don't overlap, which leaves exactly 50
    // rounds in between that belong to neither.
    const int posted = kBest + kLatest + 50;
    for (int i = posted - 1; i >= 0; --i) // each round worse than the one before
        service->postScore("board", i);
    // Limits apply per board: this single round must survive, and must not push out one of the
    // other board's.
    service->postScore("other", 5);
    // The 50 rounds that are neither among the best nor among the latest are gone.
    EXPECT_EQ(service->bestScores("board", 1000).size(), static_cast<size_t>(kBest + kLatest));
    const auto best = service->bestScores("board", kBest);
    EXPECT_EQ(best.front().score, posted - 1);
    // The best group runs from posted - 1 down to posted - kBest, which is kBest values.
    EXPECT_EQ(best.back().score, posted - kBest);
    const auto latest = service->latestRounds("board", kLatest);
    ASSERT_EQ(latest.size(), static_cast<size_t>(kLatest));
    EXPECT_EQ(latest.front().score, 0) << "the latest round first";
    // The last round posted was 0, the one before it 1, and so on, so the oldest of the latest
    // kLatest rounds has score kLatest - 1.
    EXPECT_EQ(latest.back().score, kLatest - 1);
    EXPECT_EQ(service->bestScores("other", 10).size(), 1u);
}

// Given the player's history, the page lists its rounds (what a round was played as beside it,
// escaped) instead of the rounds posted to the service, which stays the leaderboard's.
TEST_F(DesktopServicesTest, LeaderboardPageListsTheHistorysRoundsWhenGivenThem) {
    desktop::LocalGameService::Options options;
    options.spawner = [](const std::vector<std::string>&) { return true; };
    // Stands in for the player's history, newest first: the second round is 3600 seconds older
    // than the first. Its label is markup on purpose, to show that text from the history is
    // escaped as well.
    options.rounds = [] {
        return std::vector<desktop::ScoreEntry>{{777, 1798804800, "daily 2027-01-01"},
                                                {555, 1798801200, "<b>"}};
    };
    desktop::LocalGameService service(dir.string(), options);
    service.postScore("lumora_best_scores", 4242);
    ASSERT_TRUE(service.showLeaderboard("lumora_best_scores"));
    const std::string page = readAll(service.leaderboardPagePath());
    const size_t rounds = page.find("<h2>Rounds</h2>");
    ASSERT_NE(rounds, std::string::npos) << page;
    // Splitting at the heading lets the same score be required in one half and forbidden in the
    // other: 4242 was posted to the service but is not in the history.
    const std::string best = page.substr(0, rounds), section = page.substr(rounds);
    EXPECT_NE(best.find(">4242<"), std::string::npos) << "the posted score leads the best scores";
    EXPECT_EQ(section.find(">4242<"), std::string::npos) << "the rounds are the history's";
    // The angle brackets tie the match to the whole text of an element, so 777 inside a longer
    // number would not count.
    ASSERT_NE(section.find(">777<"), std::string::npos) << section;
    EXPECT_LT(section.find(">777<"), section.find(">555<"));
    EXPECT_NE(section.find(">daily 2027-01-01<"), std::string::npos);
    EXPECT_NE(section.find("&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(section.find("<b>"), std::string::npos);
}

TEST_F(DesktopServicesTest, LeaderboardPageListsEveryRoundWithItsDateLatestFirst) {
    int64_t now = 1798804800; // 2027-01-01 12:00 UTC
    desktop::LocalGameService::Options options;
    options.spawner = [](const std::vector<std::string>&) { return true; };
    // Captured by reference, so moving now forward below changes the time the service sees. The
    // variable has to outlive the service.
    options.clock = [&now] { return now; };
    desktop::LocalGameService service(dir.string(), options);
    for (int score : {120, 4500, 300}) {
        service.postScore("lumora_best_scores", score);
        // One hour apart gives 12:00, 13:00 and 14:00 UTC, so latest first means 300, 4500, 120.
        // That is neither ascending nor descending by score, so a list sorted by score would fail.
        now += 3600;
    }
    ASSERT_TRUE(service.showLeaderboard("lumora_best_scores"));
    const std::string page = readAll(service.leaderboardPagePath());
    const size_t rounds = page.find("<h2>Rounds</h2>");
    ASSERT_NE(rounds, std::string::npos) << page;
    const std::string section = page.substr(rounds);
    const size_t first = section.find(">300<"), second = section.find(">4500<"),
                 third = section.find(">120<");
    // npos is the largest size_t. Once the third position is known to be real, the two comparisons
    // below also prove that the first and second were found.
    ASSERT_NE(third, std::string::npos) << section;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(section.find("2027-01-01"), std::string::npos) << "each round with its date";
}

// Accepted addresses must reach the opener as one unchanged argument. Everything else must be
// refused before a process is asked for, and leave a log line.
TEST_F(DesktopServicesTest, OpenURLStartsTheOpenerOnlyForWebAddresses) {
    const std::vector<std::string> refused = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "-https://example.org",
        "--help",
        "https://example.org/a b",
        "https://example.org/\n",
        "https://ex\tample.org",
        "http://",
        "https:///etc/passwd",
        "ftp://example.org",
        "",
        "example.org",
        "data:text/html,x",
        "https://example.org/\x7f",
    };
    for (const auto& url : refused) {
        // Cleared for each address so that every one has to produce its own refusal; an earlier
        // line can't satisfy the check.
        logged.clear();
        vnd::Links::openURL(url);
        // Some of these addresses hold control characters, so the failure message prints a cleaned
        // form.
        EXPECT_TRUE(spawned.empty()) << vnd::printableForLog(url);
        EXPECT_TRUE(loggedContains("refusing")) << vnd::printableForLog(url);
    }
    // The address is otherwise valid and fails on length alone: 20 characters of prefix plus 2100
    // make 2120.
    EXPECT_FALSE(vnd::isOpenableWebAddress("https://example.org/" + std::string(2100, 'a')));

    // The shell syntax in the first is plain text here, since arguments are passed as a list. The
    // others show that the scheme may be in capitals, and that a port, a fragment and a host
    // without a dot are allowed.
    const std::vector<std::string> accepted = {"https://example.org/path?a=1&b=$(reboot)",
                                               "HTTP://Example.org", "http://localhost:8080/#x"};
    for (const auto& url : accepted)
        vnd::Links::openURL(url);
    ASSERT_EQ(spawned.size(), accepted.size());
    for (size_t i = 0; i < accepted.size(); ++i)
        EXPECT_EQ(spawned[i], (std::vector<std::string>{"xdg-open", accepted[i]}));
}

TEST_F(DesktopServicesTest, LeaderboardPageListsBestScoresAndEscapesText) {
    auto* gc = vnd::GameCenter::getInstance();
    gc->login();
    // Not a known board id, so the page shows it as given, which makes it a way to bring markup
    // into the heading.
    const std::string board = "<b>board</b>";
    for (int score : {50, 7000, 300})
        gc->postScore(board, score);
    gc->postAchievement("<script>alert('x')</script>&", 100);
    EXPECT_TRUE(gc->showScores(board));

    auto* service = desktop::registeredGameService();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", service->leaderboardPagePath()}));
    const std::string page = readAll(service->leaderboardPagePath());
    // These two checks look at the whole page, so the page's own template must not use a script or
    // b element either; adding one would fail this test.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The ampersand must be escaped before the other characters, or in the same pass. Done last,
    // it would turn &lt; into &amp;lt; and this match would fail.
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;board&lt;/b&gt;"), std::string::npos);
    const size_t first = page.find(">7000<"), second = page.find(">300<"), third = page.find(">50<");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// A readable name needs the known prefix followed by digits alone and a number that fits. With no
// digits, a trailing letter, a minus sign or 99999999999, which is beyond a 32-bit int, the id
// comes back unchanged. Unknown boards keep their id too.
TEST(LeaderboardNames, IdsReadAsThePlayerSeesThem) {
    const std::pair<std::string, std::string> achievements[] = {
        {"lumora_score_300", "Score 300 points"},   {"lumora_score_4000", "Score 4000 points"},
        {"lumora_score_", "lumora_score_"},         {"lumora_score_30x", "lumora_score_30x"},
        {"lumora_score_-5", "lumora_score_-5"},     {"lumora_score_99999999999", "lumora_score_99999999999"},
        {"other_achievement", "other_achievement"},
    };
    for (const auto& [id, name] : achievements)
        EXPECT_EQ(desktop::achievementName(id), name) << id;
    EXPECT_EQ(desktop::leaderboardName("lumora_best_scores"), "Best scores");
    EXPECT_EQ(desktop::leaderboardName("weekly"), "weekly");
}

TEST_F(DesktopServicesTest, LeaderboardPageNamesAchievementsAndTheBoard) {
    auto* gc = vnd::GameCenter::getInstance();
    gc->login();
    gc->postScore("lumora_best_scores", 640);
    gc->postAchievement("lumora_score_300", 100);
    gc->postAchievement("lumora_score_600", 100);
    EXPECT_TRUE(gc->showScores("lumora_best_scores"));
    const std::string page = readAll(desktop::registeredGameService()->leaderboardPagePath());
    EXPECT_NE(page.find(">Score 300 points<"), std::string::npos);
    EXPECT_NE(page.find(">Score 600 points<"), std::string::npos);
    EXPECT_NE(page.find("<h2>Best scores</h2>"), std::string::npos);
    // Searches the whole page, so an id in a title or attribute would fail as well as one in
    // visible text.
    EXPECT_EQ(page.find("lumora_"), std::string::npos) << "no raw id reaches the player";
}

// Both quote characters are covered, so the result also fits inside an attribute value. The two
// bytes in the second case are one UTF-8 letter and must pass through untouched.
TEST(HtmlEscape, EscapesEveryMarkupCharacter) {
    EXPECT_EQ(desktop::htmlEscape("a<b>&\"c'd"), "a&lt;b&gt;&amp;&quot;c&#39;d");
    EXPECT_EQ(desktop::htmlEscape("plain \xc3\xa9"), "plain \xc3\xa9");
}

TEST_F(DesktopServicesTest, ShareCopiesThePictureWritesTheTextAndOpensIt) {
    const fs::path image = dir / "shareImage.png";
    // The explicit length of 13 is needed because the data contains a zero byte; without it the
    // string would end there and the last five bytes would be lost.
    const std::string bytes("\x89PNG\r\n\x1a\n\0fake", 13);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the share reads them.
    std::ofstream(image, std::ios::binary) << bytes;

    const std::string text = "I scored 120 Points in Lumora. No one can beat me! ";
    // Shared twice in a row with equal arguments, so the saved names must differ by more than the
    // text or the picture.
    vnd::Share::shareDefault(text, "https://example.org", image.string());
    vnd::Share::shareDefault(text, "https://example.org", image.string());

    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_NE(spawned[0][1], spawned[1][1]); // the second share does not overwrite the first
    for (const auto& argv : spawned) {
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[0], "xdg-open");
        const fs::path saved = argv[1];
        EXPECT_EQ(saved.parent_path(), pictures);
        EXPECT_EQ(readAll(saved), bytes);
        // The text file sits beside its picture with the same stem. The text keeps its trailing
        // space, and the link follows on a line of its own.
        EXPECT_EQ(readAll(fs::path(saved).replace_extension(".txt")), text + "\nhttps://example.org\n");
    }
}

TEST_F(DesktopServicesTest, ShareOfAMissingPictureFailsLoudly) {
    vnd::Share::shareDefault("t", "l", (dir / "missing.png").string());
    vnd::Share::shareDefault("t", "l", dir.string()); // a folder, not a picture
    EXPECT_TRUE(spawned.empty());
    // A failed share must leave no trace, not even an empty folder, so the source has to be
    // checked before the folder is created.
    EXPECT_FALSE(fs::exists(pictures));
    EXPECT_TRUE(loggedContains("share failed"));
    EXPECT_FALSE(loggedContains("share: saved"));
}

// A replay handed over is copied beside the shared pictures under its name, never over an earlier
// one; a name with a folder in it or a missing file is refused.
TEST_F(DesktopServicesTest, ExportCopiesAFileIntoThePicturesFolderUnderItsName) {
    const fs::path replay = dir / "replay_last.lmr";
    // Length 16 is spelled out to match the bytes: four letters, the byte 1 and eleven characters
    // of text.
    const std::string bytes("LMRP\x01 some round", 16);
    std::ofstream(replay, std::ios::binary) << bytes;
    EXPECT_TRUE(vnd::Share::exportFile(replay.string(), "lumora-round-120.lmr"));
    EXPECT_TRUE(vnd::Share::exportFile(replay.string(), "lumora-round-120.lmr"));
    EXPECT_EQ(readAll(pictures / "lumora-round-120.lmr"), bytes);
    // The second export takes a number before the extension, so the file type is kept.
    EXPECT_EQ(readAll(pictures / "lumora-round-120-2.lmr"), bytes);
    // Joined to the pictures folder, this name would land one level up, in dir, which is where the
    // check below looks for it.
    vnd::Share::exportFile(replay.string(), "../outside.lmr");
    vnd::Share::exportFile((dir / "missing.lmr").string(), "lumora-round-1.lmr");
    EXPECT_FALSE(fs::exists(dir / "outside.lmr"));
    EXPECT_FALSE(fs::exists(pictures / "lumora-round-1.lmr"));
    EXPECT_TRUE(loggedContains("export failed"));
    EXPECT_TRUE(spawned.empty()); // nothing is opened
}

TEST_F(DesktopServicesTest, UnreadableStoreIsMovedAsideAndReplaced) {
    // A subfolder keeps this damaged file away from the store that the fixture's registered
    // service uses in dir.
    const fs::path db = dir / "other" / "game_service.sqlite";
    fs::create_directories(db.parent_path());
    std::ofstream(db) << "this is not a database, just some text that is long enough to have a header";
    desktop::LocalGameService service((dir / "other").string(), {});
    bool kept = false;
    for (auto& e : fs::directory_iterator(db.parent_path()))
        kept = kept || e.path().filename().string().rfind("game_service.sqlite.corrupt-", 0) == 0;
    EXPECT_TRUE(kept);
    service.login();
    service.postScore("board", 42);
    ASSERT_EQ(service.bestScores("board", 5).size(), 1u);
    EXPECT_EQ(service.bestScores("board", 5)[0].score, 42);
}

// Calls the registry directly, because the typed front ends could not pass such arguments. The
// signature promises a string and an int; the calls give two ints, then a string alone, then
// nothing for the link. Each must be dropped without a stored score or a started process.
TEST_F(DesktopServicesTest, WrongArgumentTypesAreDropped) {
    auto* registry = eng::NativeCallRegistry::getInstance();
    desktop::registeredGameService()->login();
    registry->callStaticMethod("com.vendel.GameCenter", "postScore", "(Ljava/lang/String;I)V", {1, 2});
    registry->callStaticMethod("com.vendel.GameCenter", "postScore", "(Ljava/lang/String;I)V",
                               {std::string("board")});
    registry->callStaticMethod("com.vendel.links.Links", "openLink", "(Ljava/lang/String;)V", {});
    EXPECT_TRUE(desktop::registeredGameService()->bestScores("board", 5).empty());
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(loggedContains("wrong arguments"));
}

TEST(PicturesDir, ResolvesInTheUsualOrder) {
    // env replaces the process environment, and userDirAnswer is what the xdg-user-dir program
    // would print, newline included.
    struct Case {
        std::map<std::string, std::string> env;
        std::string userDirAnswer;
        std::string expected;
    };
    // In order: an absolute variable wins over the program and loses its trailing slash; $HOME in
    // it is expanded; a relative value is passed over for the program's answer, trimmed of its
    // newline; an answer equal to home, or none, falls back to Pictures under home; with no home
    // either, the result is empty.
    const std::vector<Case> cases = {
        {{{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "/data/pics/"}}, "/elsewhere\n", "/data/pics"},
        {{{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "$HOME/Bilder"}}, "", "/home/p/Bilder"},
        {{{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "relative"}}, "/home/p/Fotos\n", "/home/p/Fotos"},
        {{{"HOME", "/home/p"}}, "/home/p\n", "/home/p/Pictures"}, // not configured: home itself
        {{{"HOME", "/home/p"}}, "", "/home/p/Pictures"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> ran;
        const std::string got = desktop::resolvePicturesDir(
            [&c](const char* name) {
                // A name missing from the map gives null, as getenv does for an unset variable.
                // Returned pointers stay valid because the case outlives the call.
                auto it = c.env.find(name);
                return it == c.env.end() ? static_cast<const char*>(nullptr) : it->second.c_str();
            },
            [&](const std::vector<std::string>& argv) {
                ran.push_back(argv);
                return c.userDirAnswer;
            });
        EXPECT_EQ(got, c.expected) << c.userDirAnswer;
        // Passes when nothing was run, so an answer taken from the environment alone is fine; if a
        // program is run, it has to be exactly this one.
        for (const auto& argv : ran)
            EXPECT_EQ(argv, (std::vector<std::string>{"xdg-user-dir", "PICTURES"}));
    }
}

TEST(ProcessLauncher, RunsProgramsWithoutAShellAndReapsThem) {
    // A shell would run id, end the command at the semicolon and expand the star. Here echo prints
    // its three arguments as they are, joined by spaces.
    EXPECT_EQ(desktop::runAndCapture({"echo", "$(id)", ";", "*"}), "$(id) ; *\n");
    EXPECT_EQ(desktop::runAndCapture({"false"}), "");
    // A program that can't be started must be reported to the caller as false, and so must an
    // empty argument list, which has no program to name.
    EXPECT_FALSE(desktop::spawnDetached({"lumora-no-such-program"}));
    EXPECT_FALSE(desktop::spawnDetached({}));

    ASSERT_TRUE(desktop::spawnDetached({"true"}));
    // The child ends almost at once; reaping never blocks, so poll for a bounded while.
    size_t running = 1;
    for (int i = 0; i < 500 && running > 0; ++i) {
        running = desktop::reapFinishedChildren();
        if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(running, 0u);
}

TEST(ProcessLauncher, OpenerStaysShutWithoutADesktopSession) {
    // Headless runs (tests, CI) must never start a browser, not even a text one in the terminal.
    const char* old = getenv("SDL_VIDEODRIVER");
    // Copied at once, since setenv may invalidate the pointer that getenv returned. Afterwards old
    // serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The program true exists and starts fine in the test above, so a false result here comes from
    // the missing desktop session and not from a failed launch.
    EXPECT_FALSE(desktop::spawnOpener({"true", "https://example.org"}));
    // Puts the environment back for later tests in the same process. An unset variable is removed
    // again rather than set to an empty string, as the two are different states.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

} // namespace
