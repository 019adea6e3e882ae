// The desktop game service's store (game_service.sqlite) on a disk that fails. Only a file SQLite
// finds damaged is moved aside, each to a name of its own; a full disk or a read-only folder leaves
// the file as it is, its scores still shown, and a later start finds them. What each test injects
// is said above it.
#include "desktop/services/LocalGameService.h"
#include "engine/base/Log.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <system_error>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = readBytes(e.path());
    return files;
}

class GameServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        dir = fs::path(folder.path()) / "data";
        fs::create_directories(dir);
        db = dir / "game_service.sqlite";
        lumora_test::FaultVfs::install();
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        lumora_test::FaultVfs::setDiskFull(false);
        eng::setLogSink(nullptr);
    }
    desktop::LocalGameService::Options options() {
        desktop::LocalGameService::Options o;
        o.spawner = [](const std::vector<std::string>&) { return true; };
        o.achievementUnlocked = [](const std::string&) {};
        return o;
    }
    // A best of 103 and an unlock, left by an earlier version that had no achievements table yet:
    // opening the store then has to write (the table it adds).
    void earlierStore() {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle,
                               "CREATE TABLE scores (id INTEGER PRIMARY KEY, leaderboard TEXT NOT NULL, "
                               "score INTEGER NOT NULL, posted_at INTEGER NOT NULL);"
                               "INSERT INTO scores (leaderboard, score, posted_at) VALUES ('board', 103, 5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(handle);
    }
    int best() {
        desktop::LocalGameService service(dir.string(), options());
        const auto scores = service.bestScores("board", 5);
        return scores.empty() ? -1 : scores[0].score;
    }
    std::string warningsText() const {
        std::string all;
        for (const auto& w : warnings)
            all += w + "\n";
        return all;
    }

    lumora_test::TempDir folder{"lumora-service-store"};
    fs::path dir, db;
    std::vector<std::string> warnings;
};

// Injected: every write of SQLite's files fails with SQLITE_FULL (the fault VFS) while the service
// starts and posts a score. The old code took "database or disk is full" for damage and moved the
// store aside, its scores with it.
TEST_F(GameServiceStoreTest, AFullDiskKeepsTheStoreAndItsScores) {
    earlierStore();
    const auto before = snapshot(dir);
    {
        lumora_test::DiskFull full;
        desktop::LocalGameService service(dir.string(), options());
        ASSERT_EQ(service.bestScores("board", 5).size(), 1u) << "its scores are still shown";
        service.login();
        service.postScore("board", 50);
    }
    EXPECT_GT(lumora_test::FaultVfs::refusedWrites(), 0);
    EXPECT_EQ(snapshot(dir), before);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find(dir.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("full"), std::string::npos) << warnings[0];
    EXPECT_EQ(warningsText().find("moved aside"), std::string::npos) << warningsText();
    EXPECT_EQ(best(), 103);
}

// Injected: SQLITE_FULL at the start, then space comes back: the next score is written.
TEST_F(GameServiceStoreTest, AScoreAfterSpaceCameBackIsWritten) {
    earlierStore();
    std::unique_ptr<desktop::LocalGameService> service;
    {
        lumora_test::DiskFull full;
        service = std::make_unique<desktop::LocalGameService>(dir.string(), options());
    }
    service->login();
    service->postScore("board", 200);
    service.reset();
    EXPECT_EQ(best(), 200);
}

// Injected: the folder and the store read-only (0500, 0400) for a child process run as an
// unprivileged user (nobody, when the tests run as root, whom chmod does not stop). Once with an
// intact store, which must be read and left; once with a damaged one, whose rename then fails: it
// must stay, and the log must not say it moved.
class ReadOnlyServiceStoreTest : public GameServiceStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadOnlyServiceStoreTest, StoreIsLeftAsItIs) {
    const bool damaged = GetParam();
    if (damaged)
        std::ofstream(db, std::ios::binary) << std::string(9000, '\x33');
    else
        earlierStore();
    const auto before = snapshot(dir);
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(folder.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(db.c_str(), nobody, nobody), 0);
    }
    chmod(db.c_str(), 0400);
    chmod(dir.c_str(), 0500);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(10);
        if (access(dir.c_str(), W_OK) == 0) _exit(11);
        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) lines.push_back(line);
        });
        int code = 0;
        {
            desktop::LocalGameService service(dir.string(), options());
            const auto scores = service.bestScores("board", 5);
            if (!damaged && (scores.size() != 1 || scores[0].score != 103)) code = 12;
            service.login();
            service.postScore("board", 7);
        }
        std::string all;
        for (const auto& line : lines)
            all += line + "\n";
        fprintf(stderr, "child:\n%s", all.c_str());
        if (all.find(dir.string()) == std::string::npos) code = 13;
        if (all.find("moved aside to") != std::string::npos) code = 14;
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(dir.c_str(), 0700);
    chmod(db.c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11 still writable, 12 scores not read, 13 the folder not named, "
                                         "14 logged a move that did not happen";
    EXPECT_EQ(snapshot(dir), before);
    if (!damaged) {
        EXPECT_EQ(best(), 103);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlyServiceStoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Damaged" : "Intact"; });

// Injected: two stores of random bytes in turn, in the same second. The old code kept every
// damaged copy under one name, so the second overwrote the first.
TEST_F(GameServiceStoreTest, TwoDamagedStoresInTurnLeaveTwoKeptCopies) {
    const std::vector<std::string> damaged = {std::string(5000, '\x11'), std::string(6000, '\x22')};
    for (const std::string& bytes : damaged) {
        std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;
        desktop::LocalGameService service(dir.string(), options());
        service.login();
        service.postScore("board", 42);
        EXPECT_EQ(service.bestScores("board", 5).size(), 1u);
    }
    std::vector<std::string> kept;
    for (auto& [name, bytes] : snapshot(dir)) {
        if (name.rfind("game_service.sqlite.corrupt", 0) != 0) continue;
        kept.push_back(bytes);
        EXPECT_NE(warningsText().find(name), std::string::npos) << name << " is not in the log";
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, damaged);
}

// The store is the player's alone, like the rest of the data folder, whatever the umask.
TEST_F(GameServiceStoreTest, StoreIs0600) {
    const mode_t mask = umask(022);
    {
        desktop::LocalGameService service(dir.string(), options());
        service.login();
        service.postScore("board", 1);
    }
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace

namespace {

// The database header's change counter: SQLite adds one at every commit that changes the file.
uint32_t commitsOf(const fs::path& file) {
    const std::string bytes = readBytes(file);
    if (bytes.size() < 28) return 0;
    uint32_t n = 0;
    for (int i = 24; i < 28; ++i)
        n = (n << 8) | static_cast<uint8_t>(bytes[i]);
    return n;
}

// A score posted over a full board (100 kept, the oldest and lowest trimmed away) reaches the
// disk in one commit: each commit of this store syncs its journal and its file, and the game over
// that posts it is one frame.
TEST_F(GameServiceStoreTest, AScoreAndItsTrimAreOneCommit) {
    { desktop::LocalGameService service(dir.string(), options()); }
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    std::string fill = "BEGIN;";
    for (int i = 1; i <= desktop::LocalGameService::kKeptScores; ++i)
        fill += "INSERT INTO scores (leaderboard, score, posted_at) VALUES ('board', " + std::to_string(i) +
                ", 5);";
    fill += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(handle, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);

    desktop::LocalGameService service(dir.string(), options());
    const uint32_t before = commitsOf(db);
    service.postScore("board", 500);
    service.settle();
    EXPECT_EQ(commitsOf(db), before + 1);
    const auto scores = service.bestScores("board", 1000);
    ASSERT_EQ(scores.size(), 100u) << "the oldest and lowest score is trimmed";
    EXPECT_EQ(scores.front().score, 500);
    EXPECT_EQ(scores.back().score, 2);
}

} // namespace

namespace {

// A posted score is synced to disk off the caller's thread (the game posts it in the game over's
// frame), in the order posted; whatever reads the store afterwards finds it there.
TEST_F(GameServiceStoreTest, ScoresAreSyncedOffTheCallersThreadAndReadBack) {
    desktop::LocalGameService service(dir.string(), options());
    const int before = lumora_test::FaultVfs::syncsOn(std::this_thread::get_id());
    for (int score : {30, 10, 20})
        service.postScore("board", score);
    const auto scores = service.latestRounds("board", 5);
    EXPECT_EQ(lumora_test::FaultVfs::syncsOn(std::this_thread::get_id()), before);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].score, 20) << "the last posted is the latest";
    EXPECT_EQ(scores[2].score, 30);
}

// A process that may start no more threads (its limit reached) still keeps its scores: the score
// is written on the caller's thread, and the calls after it and the service's end do not wait for
// a writer that never came. Run in a child that drops root, so that the limit holds.
TEST_F(GameServiceStoreTest, AScoreIsKeptWhenNoThreadCanStart) {
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(folder.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20); // a wait for a writer that never started ends the child
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(10);
        const rlimit none{1, 1};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(10);
        try {
            std::thread([] {}).join();
            _exit(10); // threads still start here: nothing to show
        } catch (const std::system_error&) {
        }
        int code = 0;
        try {
            desktop::LocalGameService service(dir.string(), options());
            service.postScore("board", 7);
            const auto scores = service.bestScores("board", 5);
            if (scores.size() != 1 || scores[0].score != 7) code = 12;
        } catch (const std::exception&) {
            code = 13;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot limit the threads here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "12 the score not kept, 13 the post threw";
}

} // namespace
