// Opens arbitrary bytes as the settings file: the store must start (empty if the file is
// unusable), answer reads, take writes and flush them, and never crash.
#include "engine/store/UserDefault.h"
#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/lumora-settings-fuzz-XXXXXX";
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        return std::string(mkdtemp(tmpl));
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string path = dir + "/settings.sqlite";
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath(path);
    auto* settings = eng::UserDefault::getInstance();
    (void)settings->getIntegerForKey("high_score");
    (void)settings->getStringForKey("event_active_events");
    (void)settings->getBoolForKey("_soundDeactivated");
    settings->setIntegerForKey("high_score", 1234);
    settings->flush();
    if (settings->getIntegerForKey("high_score") != 1234) __builtin_trap();
    eng::UserDefault::destroyInstance();
    return 0;
}
