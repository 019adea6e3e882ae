#include "engine/app/null/NullBackend.h"

#include "engine/app/AppCore.h"
#include "engine/core/HeadlessView.h"
#include "engine/app/Platform.h"
#include "engine/base/Log.h"
#include "engine/render/PictureDecoder.h"

#include <cstdlib>

namespace eng {

namespace {

class NullPlatform : public Platform {
public:
    bool start(const RunOptions& options) override {
        // OpenAL's null driver: the sound calls of the game behave as in a headless desktop run
        // (so that both runs leave the same state), and no device is opened.
        setenv("ALSOFT_DRIVERS", "null", 1);
        const Size size((float)options.width, (float)options.height);
        GLView::setPlatformViewMaker(
            [size](const std::string& name) { return HeadlessView::create(name, size); });
        return true;
    }
    GLView* createView(const std::string& name, const Size& sizeInPoints) override {
        return HeadlessView::create(name, sizeInPoints);
    }
    bool attachView(GLView* view) override { return dynamic_cast<HeadlessView*>(view) != nullptr; }
    void pollEvents(AppCore&) override {}
    bool hasClock() const override { return false; }
    double now() const override { return 0; }
    void present() override {}
    void shutDown() override { GLView::setPlatformViewMaker(nullptr); }
};

} // namespace

int runWithNullBackend(Application& app, const RunOptions& options) {
    if (!options.screenshotFile.empty() || !options.screenshotsAt.empty()) {
        ENG_ERROR("the null back end draws nothing: screenshots need the sdl back end");
        return 2;
    }
    // Nothing is ever uploaded here: pictures are only read for their size, and their pixels
    // are decoded only if something takes them.
    PictureDecoder::holdBackground(true);
    NullPlatform platform;
    AppCore core(app, platform, options);
    if (!core.start()) return core.finish();
    while (core.frame()) {
    }
    return core.finish();
}

} // namespace eng
