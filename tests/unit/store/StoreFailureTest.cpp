// The SQLite settings store on a disk that fails: full, read-only, a path past SQLite's limit, a
// damaged file whose rename fails, damaged files in turn. Only a file SQLite finds damaged is
// moved aside; in every other case the file stays exactly as it was and the next normal start
// finds the progress in it. What each test injects is said above it.
#include "tests/unit/store/StoreTestSupport.h"

#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"
#include "tests/support/FaultVfs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>

using eng::UserDefault;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readBytes(e.path().string());
    return files;
}

class StoreFailureTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        lumora_test::FaultVfs::install();
        eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        lumora_test::FaultVfs::setDiskFull(false);
        TempDirTest::TearDown();
    }
    // A player's progress: the best score, the lessons done, two unlocks.
    static void saveProgress() {
        auto* ud = UserDefault::getInstance();
        ud->setIntegerForKey("high_score", 777);
        ud->setIntegerForKey("tutorial_step", 6);
        ud->setBoolForKey("supernova_unlocked", true);
        ud->setBoolForKey("object_unlocked_3", true);
        ud->flush();
        UserDefault::destroyInstance();
    }
    static bool hasProgress(UserDefault* ud) {
        return ud->getIntegerForKey("high_score") == 777 && ud->getIntegerForKey("tutorial_step") == 6 &&
               ud->getBoolForKey("supernova_unlocked") && ud->getBoolForKey("object_unlocked_3");
    }
    // A normal start on the usual path.
    bool normalStartHasProgress() {
        UserDefault::destroyInstance();
        UserDefault::setStorePath(storePath);
        return hasProgress(UserDefault::getInstance());
    }
    std::string warningsText() const {
        std::string all;
        for (const auto& w : warnings)
            all += w + "\n";
        return all;
    }
    std::vector<std::string> warnings;
};

// Injected: every write of SQLite's files fails with SQLITE_FULL (the fault VFS) from before the
// start to its end. The old store was moved aside here ("database or disk is full" counted as
// damage) and the progress was gone after the next start.
TEST_F(StoreFailureTest, AFullDiskAtTheStartKeepsTheStoreAsItIs) {
    saveProgress();
    const std::string before = readBytes(storePath);
    {
        lumora_test::DiskFull full;
        auto* ud = UserDefault::getInstance();
        EXPECT_TRUE(hasProgress(ud));
        ud->setIntegerForKey("high_score", 901);
        ud->flush();
        ud->setIntegerForKey("high_score", 902);
        ud->flush();
        EXPECT_EQ(ud->getIntegerForKey("high_score"), 902) << "the session plays on with its values";
        UserDefault::destroyInstance();
    }
    EXPECT_GT(lumora_test::FaultVfs::refusedWrites(), 0);
    ASSERT_EQ(warnings.size(), 1u) << warningsText();
    EXPECT_NE(warnings[0].find(dir), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("full"), std::string::npos) << warnings[0];
    EXPECT_EQ(snapshot(dir), (std::map<std::string, std::string>{{"settings.sqlite", before}}));
    EXPECT_TRUE(normalStartHasProgress());
}

// Injected: SQLITE_FULL on every write for two flushes, then space comes back. The flush that then
// succeeds saves everything set since the disk filled.
TEST_F(StoreFailureTest, AFlushAfterSpaceCameBackSavesEverythingSetSince) {
    saveProgress();
    auto* ud = UserDefault::getInstance();
    {
        lumora_test::DiskFull full;
        ud->setIntegerForKey("high_score", 900);
        ud->flush();
        ud->setBoolForKey("blackhole_unlocked", true);
        ud->deleteValueForKey("object_unlocked_3");
        ud->flush();
    }
    ASSERT_EQ(warnings.size(), 1u) << warningsText();
    ud->setIntegerForKey("tutorial_step", 7);
    ud->flush();
    EXPECT_EQ(warnings.size(), 1u) << warningsText();
    ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("high_score"), 900);
    EXPECT_TRUE(ud->getBoolForKey("blackhole_unlocked"));
    EXPECT_FALSE(ud->getBoolForKey("object_unlocked_3", false));
    EXPECT_EQ(ud->getIntegerForKey("tutorial_step"), 7);
    EXPECT_TRUE(ud->getBoolForKey("supernova_unlocked"));
}

// Injected: a folder that does not exist yet (no store can be created), made later. The session
// keeps its values and the first flush after the folder exists saves them.
TEST_F(StoreFailureTest, AStoreThatCannotBeCreatedYetIsCreatedAtALaterFlush) {
    UserDefault::destroyInstance();
    const std::string later = dir + "/later/settings.sqlite";
    UserDefault::setStorePath(later);
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("high_score", 55);
    ud->flush();
    ASSERT_EQ(warnings.size(), 1u) << warningsText();
    EXPECT_NE(warnings[0].find(dir + "/later"), std::string::npos) << warnings[0];
    fs::create_directory(dir + "/later");
    ud->flush();
    EXPECT_EQ(reopen()->getIntegerForKey("high_score"), 55);
}

// Injected: the folder and the store made read-only (0500, 0400) and the test's child process run
// as an unprivileged user (nobody, when the tests run as root, whom chmod does not stop), so that
// the kernel refuses every write: the store cannot be opened for writing and the folder cannot take
// the -wal/-shm files. Once with a store closed cleanly (no journal), once with the journal a
// killed game leaves.
class ReadOnlyStoreTest : public StoreFailureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadOnlyStoreTest, IsReadAndLeftAsItIs) {
    const bool withJournal = GetParam();
    if (withJournal) {
        // A game killed after its flush leaves the values in the journal.
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            auto* ud = UserDefault::getInstance();
            ud->setIntegerForKey("high_score", 777);
            ud->setIntegerForKey("tutorial_step", 6);
            ud->setBoolForKey("supernova_unlocked", true);
            ud->setBoolForKey("object_unlocked_3", true);
            ud->flush();
            _exit(0);
        }
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(fs::exists(storePath + "-wal"));
    } else {
        saveProgress();
        ASSERT_FALSE(fs::exists(storePath + "-wal"));
    }
    UserDefault::destroyInstance();
    const auto before = snapshot(dir);
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        for (auto& e : fs::recursive_directory_iterator(dir))
            ASSERT_EQ(lchown(e.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    }
    for (auto& e : fs::directory_iterator(dir))
        chmod(e.path().c_str(), 0400);
    chmod(dir.c_str(), 0500);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(10);
        if (access(storePath.c_str(), W_OK) == 0 || access(dir.c_str(), W_OK) == 0) _exit(11);
        int code = 0;
        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::Warning) lines.push_back(line);
        });
        auto* ud = UserDefault::getInstance();
        if (!hasProgress(ud)) code = 12;
        ud->setIntegerForKey("high_score", 900);
        ud->flush();
        ud->flush();
        if (ud->getIntegerForKey("high_score") != 900) code = 13;
        UserDefault::destroyInstance();
        if (lines.size() != 1 || lines[0].find(dir) == std::string::npos) code = 14;
        for (const auto& line : lines)
            fprintf(stderr, "child: %s\n", line.c_str());
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(dir.c_str(), 0700);
    for (auto& e : fs::directory_iterator(dir))
        chmod(e.path().c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11 still writable, 12 progress not read, "
                                         "13 session value lost, 14 not one line naming the folder";
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_TRUE(normalStartHasProgress());
}

INSTANTIATE_TEST_SUITE_P(Journals, ReadOnlyStoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Journal" : "Clean"; });

// Injected: the store reached through a path of 600 and of 4,076 characters (nested folders),
// past SQLite's limit of 512. It cannot be opened at all; it must stay (the old code moved it
// aside on every start, and at 4,076 characters, where the rename failed too, deleted it).
class LongPathTest : public StoreFailureTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongPathTest, StoreIsLeftWhereItIs) {
    saveProgress();
    std::string deep = dir;
    while ((int)deep.size() < GetParam() - 40)
        deep += "/" + std::string(std::min<size_t>(200, (size_t)(GetParam() - 40) - deep.size()), 'd');
    fs::create_directories(deep);
    const std::string far = deep + "/settings.sqlite";
    ASSERT_GT(far.size(), 512u);
    ASSERT_EQ(rename(storePath.c_str(), far.c_str()), 0);
    const std::string before = readBytes(far);

    UserDefault::setStorePath(far);
    auto* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("high_score", -1), -1);
    ud->setIntegerForKey("high_score", 12);
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("high_score"), 12);
    UserDefault::destroyInstance();
    ASSERT_EQ(warnings.size(), 1u) << warningsText();
    EXPECT_NE(warnings[0].find("limit"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("moved aside"), std::string::npos) << warnings[0];
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(deep))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.sqlite"});
    EXPECT_EQ(readBytes(far), before);

    ASSERT_EQ(rename(far.c_str(), storePath.c_str()), 0);
    EXPECT_TRUE(normalStartHasProgress());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPathTest, ::testing::Values(600, 4076));

// Injected: a damaged store (random bytes) whose name is 240 characters, so that any kept copy's
// name (".corrupt-<time>" added) passes the file system's 255 and the rename fails with
// ENAMETOOLONG. The file must stay (the old code deleted it) and the log must not say "moved".
TEST_F(StoreFailureTest, ADamagedStoreWhoseRenameFailsIsKept) {
    UserDefault::destroyInstance();
    const std::string name = dir + "/" + std::string(240, 's');
    UserDefault::setStorePath(name);
    std::ofstream(name, std::ios::binary) << std::string(8192, '\x5a');
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("high_score", 3);
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("high_score"), 3);
    UserDefault::destroyInstance();
    ASSERT_EQ(warnings.size(), 1u) << warningsText();
    EXPECT_EQ(warnings[0].find("moved aside to"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("cannot be moved aside"), std::string::npos) << warnings[0];
    EXPECT_EQ(snapshot(dir),
              (std::map<std::string, std::string>{{std::string(240, 's'), std::string(8192, '\x5a')}}));
}

// Injected: two stores of random bytes in turn, in the same second. Each is moved aside, to a name
// of its own: two kept copies, each as it was.
TEST_F(StoreFailureTest, TwoDamagedStoresInTurnLeaveTwoKeptCopies) {
    std::vector<std::string> damaged = {std::string(5000, '\x11'), std::string(6000, '\x22')};
    for (const std::string& bytes : damaged) {
        UserDefault::destroyInstance();
        std::ofstream(storePath, std::ios::binary | std::ios::trunc) << bytes;
        auto* ud = UserDefault::getInstance();
        ud->setIntegerForKey("after", 1);
        ud->flush();
        UserDefault::destroyInstance();
    }
    ASSERT_EQ(warnings.size(), 2u) << warningsText();
    std::vector<std::string> kept;
    for (auto& [name, bytes] : snapshot(dir))
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0) {
            kept.push_back(bytes);
            EXPECT_NE(warningsText().find(name), std::string::npos) << name << " is not in the log";
        }
    EXPECT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(reopen()->getIntegerForKey("after"), 1);
}

// The store and its journal files are the player's alone, like the rest of the data folder,
// whatever the umask; an older store made 0644 is made 0600 at the next start.
TEST_F(StoreFailureTest, StoreAndJournalFilesAre0600) {
    const mode_t mask = umask(022);
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("k", 1);
    ud->flush();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat((storePath + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
    UserDefault::destroyInstance();
    chmod(storePath.c_str(), 0644);
    reopen();
    struct stat st {};
    ASSERT_EQ(stat(storePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    umask(mask);
}

} // namespace
