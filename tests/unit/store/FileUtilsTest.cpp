/*
 * Runs the FileUtils singleton against real files in the fixture's `dir`: how names resolve, where
 * the writable folder lies, and what writes and removals leave on disk and report to the log and
 * the change listener. The tests share one instance, so a setting outlives its test unless it is
 * put back. The fixture restores the assets root and the writable path; a test that alters the
 * environment, the application name, the file-size limit, the log sink or the listener undoes that
 * in its own body, before its locals go.
 */
#include "tests/unit/store/StoreTestSupport.h"
#include "engine/base/AppName.h"

#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using eng::FileUtils;

namespace {

class FileUtilsTest : public TempDirTest {
protected:
    void TearDown() override {
        // An empty path drops the override, so a later getWritablePath works the folder out
        // afresh, which the XDG test below relies on.
        FileUtils::getInstance()->setWritablePath("");
        FileUtils::getInstance()->setAssetsRoot(savedRoot);
        TempDirTest::TearDown();
    }
    // Read while gtest builds the fixture object, which it does anew for each test, so it holds
    // the root from before the test body changes it.
    std::string savedRoot = FileUtils::getInstance()->getAssetsRoot();
};

TEST_F(FileUtilsTest, AssetsResolveUnderTheRootAndAbsolutePathsAsTheyAre) {
    auto* fu = FileUtils::getInstance();
    std::filesystem::create_directories(dir + "/assets/config");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the reads below.
    std::ofstream(dir + "/assets/config/a.ini") << "x=1\n";
    // The root ends in a slash and the name has none in front, so the expected path also shows
    // that joining them adds no second slash.
    fu->setAssetsRoot(dir + "/");

    EXPECT_EQ(fu->fullPathForFilename("assets/config/a.ini"), dir + "/assets/config/a.ini");
    EXPECT_EQ(fu->getStringFromFile("assets/config/a.ini"), "x=1\n");
    EXPECT_EQ(fu->getStringFromFile(dir + "/assets/config/a.ini"), "x=1\n");
    EXPECT_EQ(fu->getDataFromFile("assets/config/a.ini").size(), 4u);
    EXPECT_TRUE(fu->isFileExist("assets/config/a.ini"));

    EXPECT_EQ(fu->fullPathForFilename("assets/missing.txt"), "");
    EXPECT_FALSE(fu->isFileExist("assets/missing.txt"));
    // A folder exists but is not a file: it must count as missing here, and reading it below must
    // give an empty string.
    EXPECT_FALSE(fu->isFileExist("assets/config"));
    EXPECT_EQ(fu->getStringFromFile("assets/missing.txt"), "");
    EXPECT_EQ(fu->getStringFromFile("assets/config"), "");
    EXPECT_TRUE(fu->getDataFromFile("").empty());
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHomeAndIsPrivate) {
    eng::setApplicationName("puzzle-2"); // the folder is the game's name
    auto* fu = FileUtils::getInstance();
    const char* old = getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; `old` itself is used
    // afterwards only to tell an unset variable from a set one.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    fu->setWritablePath("");
    // Must be asked for while the variable still points into `dir`. The stat below finds the
    // folder on disk, so no separate call to create it is needed.
    std::string path = fu->getWritablePath();
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(path, dir + "/xdg/puzzle-2/");
    // The variable's name comes from the application name: letters go to upper case, the hyphen
    // becomes an underscore and _ASSETS is added, so puzzle-2 gives PUZZLE_2_ASSETS.
    EXPECT_EQ(FileUtils::getAssetsVariable(), "PUZZLE_2_ASSETS");
    eng::setApplicationName("app");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileUtilsTest, DataDirOverrideGetsATrailingSlashAndIsCreated) {
    auto* fu = FileUtils::getInstance();
    // Neither `data` nor `data/dir` exists yet, so the missing parent has to be made too.
    fu->setWritablePath(dir + "/data/dir");
    EXPECT_EQ(fu->getWritablePath(), dir + "/data/dir/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data/dir"));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaries) {
    auto* fu = FileUtils::getInstance();
    std::string file = dir + "/ssai.ai";
    ASSERT_TRUE(fu->writeStringToFile("first", file));
    // The zero byte inside the data shows that the length comes from the vector; content cut at
    // the first zero would lose the last two bytes.
    ASSERT_TRUE(fu->writeDataToFile({'s', 'e', 'c', 'o', 'n', 'd', 0, 1}, file));
    EXPECT_EQ(fu->getDataFromFile(file), (std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd', 0, 1}));
    // Empty content is a valid write. Since a missing file also reads as an empty string, it is
    // the count of one entry below that proves the file is still there.
    ASSERT_TRUE(fu->writeStringToFile("", file));
    EXPECT_EQ(fu->getStringFromFile(file), "");

    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "ssai.ai");
    }
    EXPECT_EQ(entries, 1);
}

// A write killed between its temporary file and the rename leaves the temporary behind; the next
// write of the same file takes such leftovers away, so that kills do not fill the folder. Another
// file's temporaries are not its to take.
TEST_F(FileUtilsTest, AtomicWriteTakesAwayTemporariesThatKilledWritesOfTheSameFileLeft) {
    auto* fu = FileUtils::getInstance();
    for (const char* name : {".ssai.ai.tmp-a1B2c3", ".ssai.ai.tmp-zzzzzz", ".shareImage.png.tmp-a1B2c3"})
        std::ofstream(dir + "/" + name) << "0,3,12";
    // Without the leading dot this name does not fit the pattern of the temporaries, so the
    // clean-up must leave it alone.
    std::ofstream(dir + "/ssai.ai.tmp-a1B2c3") << "not one of ours";
    ASSERT_TRUE(fu->writeStringToFile("whole", dir + "/ssai.ai"));

    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    // directory_iterator gives entries in no set order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".shareImage.png.tmp-a1B2c3", "ssai.ai", "ssai.ai.tmp-a1B2c3"}));
    EXPECT_EQ(fu->getStringFromFile(dir + "/ssai.ai"), "whole");
}

TEST_F(FileUtilsTest, FailedWritesReportFailureAndKeepTheOldFile) {
    auto* fu = FileUtils::getInstance();
    EXPECT_FALSE(fu->writeStringToFile("x", dir + "/missing/folder/file"));
    std::filesystem::create_directory(dir + "/taken");
    // A folder stands at the target, and a file cannot be renamed over a folder; the write must
    // fail and leave it in place.
    EXPECT_FALSE(fu->writeStringToFile("x", dir + "/taken"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/taken"));
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
}

// Injected: a file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored) below the new content's size, so
// every write past it fails as on a full disk (EFBIG after a short write). The saved round, the
// share picture and the leaderboard page are all written this way: the previous file stays whole,
// no temporary is left, and the log says the previous file was kept.
TEST_F(FileUtilsTest, AWriteOnAFullDiskKeepsThePreviousFileAndSaysSo) {
    auto* fu = FileUtils::getInstance();
    const std::string path = dir + "/ssai.ai";
    ASSERT_TRUE(fu->writeStringToFile("previous round", path));
    std::vector<std::string> warnings;
    eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
        if (level >= eng::LogLevel::Warning) warnings.push_back(line);
    });
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // code can handle.
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered, as an unprivileged process could not raise a lowered hard
    // limit again. At 4096 bytes the 14-byte round already on disk fits, while both writes of
    // 100000 bytes fail part-way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = fu->writeStringToFile(std::string(100000, 'n'), path);
    const bool picture = fu->writeDataToFile(std::vector<uint8_t>(100000, 7), dir + "/shareImage.png");
    // Limit, signal handler and sink are put back before the checks, so a failed check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
    eng::setLogSink(nullptr);
    EXPECT_FALSE(written);
    EXPECT_FALSE(picture);
    EXPECT_EQ(fu->getStringFromFile(path), "previous round");
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ssai.ai"});
    // One warning for each failed write, in order: the first had a previous file to keep, the
    // second had none, and the wording must tell them apart.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("File too large"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("the previous file is kept"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("no file was there before"), std::string::npos) << warnings[1];
}

// The platform hears of every completed write and removal (to copy them to lasting storage), and
// of nothing that failed.
TEST_F(FileUtilsTest, ChangeListenerHearsCompletedWritesAndRemovalsOnly) {
    auto* fu = FileUtils::getInstance();
    std::vector<std::string> heard;
    fu->setChangeListener([&heard](const std::string& path) { heard.push_back(path); });
    const std::string a = dir + "/a", b = dir + "/b";
    EXPECT_TRUE(fu->writeStringToFile("x", a));
    EXPECT_TRUE(fu->writeDataToFile({1, 2, 3}, b));
    EXPECT_TRUE(fu->removeFile(a));
    EXPECT_FALSE(fu->removeFile(a));
    EXPECT_FALSE(fu->writeStringToFile("x", dir + "/missing/folder/file"));
    EXPECT_FALSE(fu->writeDataToFile({1}, dir + "/missing/folder/file"));
    // The listener refers to the local `heard` and the singleton outlives it, so it must be
    // cleared before the test ends. The write that follows must succeed with no listener set.
    fu->setChangeListener(nullptr);
    EXPECT_TRUE(fu->writeStringToFile("y", a));
    // Write of a, write of b, removal of a: the listener gets the path alone, so a write and a
    // removal look the same to it.
    EXPECT_EQ(heard, (std::vector<std::string>{a, b, a}));
}

TEST_F(FileUtilsTest, RemoveAndCreateDirectory) {
    auto* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->createDirectory(dir + "/a/b/c"));
    // Creating a folder that is already there counts as success, whereas removing a file that is
    // already gone counts as failure.
    EXPECT_TRUE(fu->createDirectory(dir + "/a/b/c"));
    ASSERT_TRUE(fu->writeStringToFile("x", dir + "/a/b/c/f"));
    EXPECT_TRUE(fu->removeFile(dir + "/a/b/c/f"));
    EXPECT_FALSE(fu->removeFile(dir + "/a/b/c/f"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/a/b/c/f"));
}

} // namespace
