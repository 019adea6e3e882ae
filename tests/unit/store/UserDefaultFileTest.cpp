// The key-value file store (the browser's): damaged files are kept aside and replaced, and every
// flush that writes is announced to the platform so that it can copy the file to lasting storage.
#include "tests/unit/store/StoreTestSupport.h"

#include "engine/store/FileUtils.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

using eng::UserDefault;

namespace {

// Both helpers read and write the file itself, not the store, so a test can compare or damage the
// exact bytes on disk.
class UserDefaultFileTest : public TempDirTest {
protected:
    // Binary mode hands the bytes over unchanged. A file that cannot be opened reads as an empty
    // string, because the iterator is at its end from the start.
    std::string readStore() const {
        std::ifstream f(storePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Truncating matters when the damaged version is shorter than the file it replaces, or the old
    // tail would remain. The bytes are on disk on return, since the stream closes as it goes out
    // of scope.
    void writeStore(const std::string& bytes) const {
        std::ofstream f(storePath, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // A flushed store holding "key_1" and two more values.
    std::string goodStore() {
        // The harms further down search the flushed bytes for pieces such as "first" and "t5 ", so
        // changing these keys or values can break them. The instance is destroyed before
        // returning, which makes the next getInstance load whatever the test has put in the file
        // by then.
        auto* ud = UserDefault::getInstance();
        ud->setStringForKey("key_1", "first\nline");
        ud->setIntegerForKey("n", 12);
        ud->setDoubleForKey("d", 0.5);
        ud->flush();
        UserDefault::destroyInstance();
        return readStore();
    }
};

// The name becomes the suffix of the generated test, so it may hold letters and digits but no
// spaces. The harm takes the bytes of a good store and returns those to write in their place.
struct Damage {
    const char* name;
    std::function<std::string(std::string)> harm;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second test base
// beside the fixture's own.
class DamagedFileStoreTest : public UserDefaultFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileStoreTest, StartsEmptyKeepsTheBrokenFileAsideAndLogsOnce) {
    const std::string broken = GetParam().harm(goodStore());
    writeStore(broken);

    int warnings = 0;
    // The sink goes in before getInstance so that a warning given while loading is counted. It
    // refers to a local, and is taken out again before the reopen, whose lines are not part of the
    // count.
    eng::setLogSink(
        [&](eng::LogLevel level, const std::string&) { warnings += level == eng::LogLevel::Warning; });
    auto* ud = UserDefault::getInstance();
    // The defaults differ from the stored "first\nline" and 12, so a value salvaged from the
    // damaged file would show.
    EXPECT_EQ(ud->getStringForKey("key_1", "none"), "none");
    EXPECT_EQ(ud->getIntegerForKey("n", -1), -1);
    ud->setIntegerForKey("after", 5);
    ud->flush();
    eng::setLogSink(nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(reopen()->getIntegerForKey("after"), 5);

    // The part after "corrupt-" is left open; rfind with position 0 is a plain starts-with test.
    std::string aside;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.sqlite.corrupt-", 0) == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    std::ifstream f(aside, std::ios::binary);
    // The kept copy must match byte for byte. That includes the Empty case, where a file of no
    // bytes is still kept aside.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), broken);
}

// The fixed seed gives the same 4096 bytes on each run. The argument is there to fit the signature
// of harm and is ignored.
std::string randomBytes(std::string) {
    std::mt19937 rng(99);
    std::string s(4096, '\0');
    for (char& c : s)
        c = (char)(rng() & 0xff);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFileStoreTest,
    ::testing::Values(Damage{"RandomBytes", randomBytes},
                      Damage{"Empty", [](std::string) { return std::string(); }},
                      Damage{"CutInTheMiddle", [](std::string s) { return s.substr(0, s.size() / 2); }},
                      Damage{"EndLineMissing", [](std::string s) { return s.substr(0, s.rfind("end ")); }},
                      Damage{"OneByteChanged",
                             [](std::string s) {
                                 // The length stays the same, so this change cannot be found by
                                 // counting bytes.
                                 s[s.find("first")] = 'F';
                                 return s;
                             }},
                      Damage{"TrailingBytes", [](std::string s) { return s + "x"; }},
                      Damage{"OtherVersion",
                             [](std::string s) {
                                 s[s.find('1')] = '9';
                                 return s;
                             }},
                      Damage{"LengthPastTheEnd",
                             [](std::string s) {
                                 // Three characters become eight, so the file grows by five bytes
                                 // while the number in it reaches far past the end.
                                 const size_t at = s.find("t5 ");
                                 return s.replace(at, 3, "t999999 ");
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultFileTest, EveryWritingFlushIsAnnouncedWithTheStorePath) {
    std::vector<std::string> changed;
    eng::FileUtils::getInstance()->setChangeListener(
        [&](const std::string& path) { changed.push_back(path); });
    auto* ud = UserDefault::getInstance();
    ud->flush(); // nothing pending: nothing written
    ud->setBoolForKey("b", true);
    ud->flush();
    ud->deleteValueForKey("b");
    ud->flush();
    eng::FileUtils::getInstance()->setChangeListener(nullptr);
    // Three flushes give two announcements: the first had nothing to write, while the set and the
    // deletion each count as a change.
    EXPECT_EQ(changed, (std::vector<std::string>{storePath, storePath}));
    EXPECT_FALSE(reopen()->getBoolForKey("b"));
}

TEST_F(UserDefaultFileTest, ValuesOfEveryTypeAndAnyBytesReadBackAfterAReopen) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte += (char)c;
    auto* ud = UserDefault::getInstance();
    // The key holds every byte value, zero and line break included, and the value ends in what
    // looks like a closing line. A reader that searched for such marks would stop too early.
    ud->setStringForKey(everyByte, everyByte + "\nend 0 0\n");
    ud->setDoubleForKey("tiny", 1e-300);
    ud->setIntegerForKey("min", -2147483647 - 1);
    ud->flush();
    ud = reopen();
    EXPECT_EQ(ud->getStringForKey(everyByte), everyByte + "\nend 0 0\n");
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("tiny"), 1e-300);
    EXPECT_EQ(ud->getIntegerForKey("min"), -2147483647 - 1);
    EXPECT_EQ(ud->getStringForKey("tiny"), "1e-300");
}

} // namespace

namespace {

// Injected: a damaged store whose name is 240 characters, so that the kept copy's name passes the
// file system's 255 and the rename fails (ENAMETOOLONG). The file stays (it was deleted) and the
// session writes nothing over it.
TEST_F(UserDefaultFileTest, ADamagedStoreWhoseRenameFailsIsKept) {
    UserDefault::destroyInstance();
    // The name alone fits in 255. With ".corrupt-" it reaches 249, so a suffix of seven characters
    // or more goes past the limit.
    const std::string name = dir + "/" + std::string(240, 's');
    UserDefault::setStorePath(name);
    std::ofstream(name, std::ios::binary) << "not a store";
    std::vector<std::string> warnings;
    eng::setLogSink([&](eng::LogLevel level, const std::string& line) {
        if (level >= eng::LogLevel::Warning) warnings.push_back(line);
    });
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("high_score", 3);
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("high_score"), 3);
    UserDefault::destroyInstance();
    eng::setLogSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].find("moved aside to"), std::string::npos) << warnings[0];
    std::ifstream f(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "not a store");
    // One entry in the folder means that neither a copy nor a temporary file was left beside the
    // store.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1);
}

// Injected: a folder that does not exist yet, so that the flush cannot write; made later. The next
// flush, with nothing new set, writes what the failed one could not, and the log said it once.
TEST_F(UserDefaultFileTest, AFlushThatFailedIsWrittenByTheNextOne) {
    UserDefault::destroyInstance();
    const std::string later = dir + "/later/settings.store";
    UserDefault::setStorePath(later);
    int warnings = 0;
    eng::setLogSink(
        [&](eng::LogLevel level, const std::string&) { warnings += level >= eng::LogLevel::Warning; });
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("high_score", 55);
    ud->flush();
    // Fails as well, with nothing new set: the value has to stay pending through both failures.
    ud->flush();
    std::filesystem::create_directory(dir + "/later");
    ud->flush();
    eng::setLogSink(nullptr);
    EXPECT_GE(warnings, 1);
    // Two failed flushes may give two lines from the file layer and one from the store, three in
    // all. A store that repeated its own line would make it four.
    EXPECT_LE(warnings, 3); // the file layer's line, and the store's once
    EXPECT_EQ(reopen()->getIntegerForKey("high_score"), 55);
}

} // namespace
