#pragma once
// A view of a given size in points, one pixel a point, with no GL context behind it: the null back
// end's view, and the window of the tests, benchmarks and fuzzers that run the game without drawing.
#include "engine/base/Create.h"
#include "engine/core/GLView.h"

#include <string>

namespace eng {

class HeadlessView : public GLView {
public:
    // The default size is the run's default, a portrait phone.
    static HeadlessView* create(const std::string& name, const Size& size = Size(540, 960)) {
        return createInitializedWith<HeadlessView>([](HeadlessView&) { return true; }, name, size);
    }
    Size getFrameSize() const override { return _size; }
    float getContentScale() const override { return 1.f; }
    const std::string& getViewName() const override { return _name; }
    bool isOpenGLReady() const override { return false; }
    void swapBuffers() override {}
    void end() override { _closeRequested = true; }
    bool isCloseRequested() const override { return _closeRequested; }

private:
    friend struct Creator;
    HeadlessView(const std::string& name, const Size& size) : _name(name), _size(size) {}
    std::string _name;
    Size _size;
    bool _closeRequested = false;
};

} // namespace eng
