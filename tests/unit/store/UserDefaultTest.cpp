/*
 * Exercises the settings store on a real SQLite file, from plain reads and writes up to damage and
 * sudden death of the process. Most tests set values, flush, and then reopen, which drops the
 * instance so that the following reads come from the file and not from memory. Around that path
 * they check what a getter returns for pending, deleted and overlaid values. The corruption tests
 * prepare a bad file before the store is first opened on it, and the last test forks writers and
 * kills them to see that a flush is all or nothing.
 */
#include "tests/unit/store/StoreTestSupport.h"

#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using eng::UserDefault;

namespace {

class UserDefaultTest : public TempDirTest {};

// The order of a directory listing is unspecified, so callers search the result and do not rely on
// positions.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaults) {
    auto* ud = UserDefault::getInstance();
    // The calls without a default show the built-in ones, false and 0; the others pass values that
    // differ from these.
    EXPECT_FALSE(ud->getBoolForKey("b"));
    EXPECT_TRUE(ud->getBoolForKey("b", true));
    EXPECT_EQ(ud->getIntegerForKey("i"), 0);
    EXPECT_EQ(ud->getIntegerForKey("i", -7), -7);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d", 1.25), 1.25);
    EXPECT_EQ(ud->getStringForKey("s", "x"), "x");
}

TEST_F(UserDefaultTest, FlushedValuesOfEveryTypeSurviveAReopen) {
    auto* ud = UserDefault::getInstance();
    ud->setBoolForKey("b", true);
    ud->setIntegerForKey("i", -123456);
    ud->setFloatForKey("f", 0.35f);
    ud->setDoubleForKey("d", 3.141592653589793);
    // The length is given because the text holds a zero byte: 8 characters, the zero and "tail"
    // make 13. Without it the string would end after the 8.
    ud->setStringForKey("s", std::string("3,2,5,1,\0tail", 13));
    // Keys and values travel as parameters, never as SQL text.
    ud->setStringForKey("'); DROP TABLE settings; --", "it's \"quoted\"");
    ud->flush();

    ud = reopen();
    EXPECT_TRUE(ud->getBoolForKey("b"));
    EXPECT_EQ(ud->getIntegerForKey("i"), -123456);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("f"), 0.35f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d"), 3.141592653589793);
    EXPECT_EQ(ud->getStringForKey("s"), std::string("3,2,5,1,\0tail", 13));
    EXPECT_EQ(ud->getStringForKey("'); DROP TABLE settings; --"), "it's \"quoted\"");
}

TEST_F(UserDefaultTest, PendingValuesAreReadableButLostWithoutAFlush) {
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("kept", 1);
    ud->flush();
    ud->setIntegerForKey("kept", 2);
    ud->setBoolForKey("pending", true);
    // The deletion hides the flushed 1 as well as the pending 2, and the later set of 3 wins over
    // the deletion.
    ud->deleteValueForKey("kept");
    EXPECT_EQ(ud->getIntegerForKey("kept", -1), -1);
    ud->setIntegerForKey("kept", 3);
    EXPECT_EQ(ud->getIntegerForKey("kept"), 3);
    EXPECT_TRUE(ud->getBoolForKey("pending"));

    ud = reopen();
    // The file still has the 1 of the only flush; neither the 2, the deletion nor the 3 reached
    // it.
    EXPECT_EQ(ud->getIntegerForKey("kept"), 1);
    EXPECT_FALSE(ud->getBoolForKey("pending"));
}

TEST_F(UserDefaultTest, DeletedValueStaysDeletedAfterFlush) {
    auto* ud = UserDefault::getInstance();
    ud->setStringForKey("k", "v");
    ud->flush();
    ud->deleteValueForKey("k");
    ud->flush();
    EXPECT_EQ(reopen()->getStringForKey("k", "gone"), "gone");
}

TEST_F(UserDefaultTest, ValuesReadBackAcrossTypes) {
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("n", 42);
    ud->setStringForKey("text", "17");
    ud->setBoolForKey("flag", true);
    // Nothing has been flushed here, so the conversions are made on pending values. A number reads
    // as true when it is not zero.
    EXPECT_EQ(ud->getStringForKey("n"), "42");
    EXPECT_EQ(ud->getIntegerForKey("text"), 17);
    EXPECT_EQ(ud->getIntegerForKey("flag"), 1);
    EXPECT_TRUE(ud->getBoolForKey("n"));
}

TEST_F(UserDefaultTest, AnOverlayIsReadButNeverWrittenAndEndingItRestoresTheStore) {
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("score", 10);
    ud->setStringForKey("gone", "kept");
    ud->flush();
    ud->setBoolForKey("waiting", true); // set before the overlay: still the player's

    ud->beginOverlay();
    EXPECT_TRUE(ud->hasOverlay());
    EXPECT_EQ(ud->getIntegerForKey("score"), 10);
    // From here on the changes belong to the overlay: 99 covers the stored 10, and the deletion
    // covers "kept" without removing it.
    ud->setIntegerForKey("score", 99);
    ud->deleteValueForKey("gone");
    ud->setStringForKey("new", "x");
    EXPECT_EQ(ud->getIntegerForKey("score"), 99);
    EXPECT_EQ(ud->getStringForKey("gone", "none"), "none");
    EXPECT_EQ(ud->getStringForKey("new"), "x");
    EXPECT_TRUE(ud->getBoolForKey("waiting"));
    ud->flush();
    ud->endOverlay();

    EXPECT_FALSE(ud->hasOverlay());
    // The stored values are back at once, before any reopen; the reopen below then shows that the
    // file was not touched by the overlay either.
    EXPECT_EQ(ud->getIntegerForKey("score"), 10);
    EXPECT_EQ(ud->getStringForKey("gone"), "kept");
    EXPECT_EQ(ud->getStringForKey("new", "none"), "none");
    ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("score"), 10);
    EXPECT_EQ(ud->getStringForKey("gone"), "kept");
    EXPECT_EQ(ud->getStringForKey("new", "none"), "none");
    // The value set before the overlay went out with its flush; nothing of the overlay did.
    EXPECT_TRUE(ud->getBoolForKey("waiting"));
}

// A store that is not a database, whose pages were damaged, or that holds some other layout, is
// kept aside and replaced.
enum class Harm { RandomBytes, DamagedPages, ForeignLayout };
// The harm is a case name rather than a function, since each kind of damage needs its own
// preparation of the file.
struct Damage {
    const char* name;
    Harm harm;
};

class CorruptStoreTest : public UserDefaultTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CorruptStoreTest, StartsEmptyKeepsTheBrokenFileAsideAndLogsOnce) {
    std::mt19937 rng(1234);
    const Harm harm = GetParam().harm;
    if (harm == Harm::DamagedPages) {
        auto* ud = UserDefault::getInstance();
        // 2000 values of 40 characters are 80,000 bytes, so the file is longer than the 20,480
        // bytes the damage reaches to, and existing pages are overwritten.
        for (int i = 0; i < 2000; ++i)
            ud->setStringForKey("key_" + std::to_string(i), std::string(40, 'v'));
        ud->flush();
        UserDefault::destroyInstance();
        // Closing folds the journal into the main file, so the damage hits the only copy.
        ASSERT_FALSE(std::filesystem::exists(storePath + "-wal"));
    }
    if (harm == Harm::ForeignLayout) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath.c_str(), &db), SQLITE_OK);
        // A valid database with the right table name, but "key_1" appears twice and a trigger
        // empties the table after each insert. A store that accepted this layout would lose what
        // it writes.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE settings(key, value);"
                               "INSERT INTO settings VALUES('key_1', 'a'), ('key_1', 'b');"
                               "CREATE TRIGGER t AFTER INSERT ON settings BEGIN DELETE FROM settings; END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else {
        // Opening for reading and writing needs an existing file, which DamagedPages has made.
        // RandomBytes has none to rely on, and truncation creates it.
        std::fstream f(storePath, std::ios::in | std::ios::out | std::ios::binary |
                                      (harm == Harm::RandomBytes ? std::ios::trunc : std::ios::openmode()));
        ASSERT_TRUE(f.good());
        // Leaving the first 4096 bytes alone keeps the SQLite header intact, so the file still
        // passes for a database and the damage lies in later pages.
        f.seekp(harm == Harm::DamagedPages ? 4096 : 0);
        for (int i = 0; i < 16384; ++i)
            f.put((char)(rng() & 0xff));
    }
    // The copy is taken before the store opens the file, as that is when it gets moved.
    std::vector<char> broken;
    {
        std::ifstream f(storePath, std::ios::binary);
        broken.assign(std::istreambuf_iterator<char>(f), {});
    }

    int warnings = 0;
    eng::setLogSink(
        [&](eng::LogLevel level, const std::string&) { warnings += level == eng::LogLevel::Warning; });
    auto* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey("key_1", "none"), "none");
    ud->setIntegerForKey("after", 5);
    ud->flush();
    eng::setLogSink(nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(reopen()->getIntegerForKey("after"), 5);

    std::string aside;
    // A journal kept aside may carry the same prefix, so names with "-wal" are passed over to find
    // the main file.
    for (auto& name : filesIn(dir))
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
            aside = name;
    ASSERT_FALSE(aside.empty());
    std::ifstream f(dir + "/" + aside, std::ios::binary);
    std::vector<char> kept(std::istreambuf_iterator<char>(f), {});
    EXPECT_EQ(kept, broken);
}

INSTANTIATE_TEST_SUITE_P(Damages, CorruptStoreTest,
                         ::testing::Values(Damage{"RandomBytes", Harm::RandomBytes},
                                           Damage{"DamagedPages", Harm::DamagedPages},
                                           Damage{"ForeignLayout", Harm::ForeignLayout}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultTest, UnwritableFolderStillGivesAWorkingSession) {
    UserDefault::destroyInstance();
    UserDefault::setStorePath(dir + "/no/such/folder/settings.sqlite");
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("k", 9);
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("k"), 9);
    // Closed while the silent sink is still in place, so that lines logged on closing are
    // swallowed too.
    UserDefault::destroyInstance();
    eng::setLogSink(nullptr);
}

// Kills a writer at random moments; every time the store must hold exactly one complete
// flushed state, and never one older than the last flush the writer had finished. Even rounds
// kill at any moment, the opening of the store included; odd rounds first wait for the writer's
// first finished flush, so the writer is known to make progress however busy the machine is.
TEST_F(UserDefaultTest, KilledWriterLeavesTheLastCompletedFlush) {
    constexpr int kKeys = 8;
    constexpr int kKills = 200;
    std::mt19937 rng(20261223);
    int lastReported = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent must have no store open at this point, because an SQLite connection may not
        // be carried across a fork. The destroyInstance at the end of each round sees to that.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto* ud = UserDefault::getInstance();
            int state = ud->getIntegerForKey("state");
            for (long i = 0; i < 10000000; ++i) {
                ++state;
                // All eight keys and "state" get the same number, so a mixture of two flushes
                // would show as unequal values.
                for (int k = 0; k < kKeys; ++k)
                    ud->setIntegerForKey(std::string("k").append(std::to_string(k)), state);
                ud->setIntegerForKey("state", state);
                ud->flush();
                // Reported after the flush has returned, so each number in the pipe stands for a
                // finished flush. Leaving through _exit keeps the child from running the parent's
                // exit handlers.
                if (write(fds[1], &state, sizeof state) != (ssize_t)sizeof state) _exit(3);
                // Values that are never flushed: a kill before the next flush must drop them.
                for (int k = 0; k < kKeys; ++k)
                    ud->setIntegerForKey(std::string("k").append(std::to_string(k)), -state);
            }
            _exit(0);
        }
        // With the parent's copy of the write end open, the draining loop below would never see
        // the end of the pipe and would hang.
        close(fds[1]);
        int value;
        const bool waitForAFlush = round % 2 == 1;
        if (waitForAFlush) {
            ASSERT_EQ(read(fds[0], &value, sizeof value), (ssize_t)sizeof value)
                << "writer ended before its first flush at round " << round;
            lastReported = value;
        }
        usleep(std::uniform_int_distribution<int>(0, 15000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Death by signal proves that the writer was still at work and had not stopped on an
        // error.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own at round " << round;
        // Numbers written before the kill are still in the pipe; the last one read is the newest
        // flush known to be finished.
        while (read(fds[0], &value, sizeof value) == (ssize_t)sizeof value)
            lastReported = value;
        close(fds[0]);

        auto* ud = reopen();
        int state = ud->getIntegerForKey("state");
        ASSERT_GE(state, lastReported) << "round " << round;
        // A kill can fall between a flush and its report. After a reported 41 the store may hold
        // 41 or 42, but not 43, which is set after 42 has been reported.
        ASSERT_LE(state, lastReported + 1) << "round " << round;
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(ud->getIntegerForKey(std::string("k").append(std::to_string(k))), state);
        // Carried over because an even round may be killed before it reports anything; the next
        // check then measures against this state.
        lastReported = state;
        UserDefault::destroyInstance();
    }
    // Each waiting round adds at least one flush on top of what the store already held.
    EXPECT_GE(lastReported, kKills / 2);
}

} // namespace
