// The part of the test support that needs only the engine core and a settings store: temporary
// folders and the reset to a freshly started process. Kept apart so that the tests of either
// settings store (SQLite, or the browser's file store) can link it with their own.
#include "tests/support/TestSupport.h"

#include "engine/base/ReducedMotion.h"
#include "engine/core/Director.h"
#include "engine/store/UserDefault.h"
#include "engine/base/Ref.h"
#include "engine/base/Singletons.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace lumora_test {

TempDir::TempDir(const std::string& prefix, bool inMemory) {
    const char* root = inMemory && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(root) + "/" + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data())) _path = tmpl;
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void resetProcessState() {
    // The scene first, so that nodes let go of what the singletons below still hold.
    eng::Director::reset();
    eng::AutoreleasePool::getInstance()->clear();
    eng::Singletons::resetAll();
    eng::UserDefault::setStorePath("");
    for (auto source : {eng::ReducedMotion::Source::Run, eng::ReducedMotion::Source::Platform,
                        eng::ReducedMotion::Source::Player})
        eng::ReducedMotion::set(source, false);
}

} // namespace lumora_test
