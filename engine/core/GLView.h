#pragma once
// The window and its GL context as the game sees it. Each platform back end has its own
// implementation; the game only asks for one by name (createPlatformView) and for sizes.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <cmath>
#include <functional>
#include <string>

namespace eng {

// A box of pixels (origin bottom-left) or of a window's screen coordinates.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowBox& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView : public Ref {
public:
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // The running back end's view of the run's size, named `name`; nullptr when no back end runs or
    // it has no view to give. The back end installs its maker while it runs.
    static GLView* createPlatformView(const std::string& name);
    using PlatformViewMaker = std::function<GLView*(const std::string& name)>;
    static void setPlatformViewMaker(PlatformViewMaker maker);
    // Whether the running back end makes views, i.e. the run will draw.
    static bool hasPlatformViewMaker() { return (bool)s_viewMaker; }

    // Frame size in points (what the game lays out against).
    virtual Size getFrameSize() const = 0;
    // Pixels per point (2 on a HiDPI screen).
    virtual float getContentScale() const = 0;
    virtual const std::string& getViewName() const = 0;
    virtual bool isOpenGLReady() const = 0;
    virtual void swapBuffers() = 0;
    virtual void end() = 0;
    // Whether end() asked the loop to close the view.
    virtual bool isCloseRequested() const { return false; }
    // The drawable in pixels.
    virtual int getPixelsWide() const { return (int)std::lround(getFrameSize().width * getContentScale()); }
    virtual int getPixelsHigh() const { return (int)std::lround(getFrameSize().height * getContentScale()); }
    // Where in the drawable the game's picture goes (pixels, origin bottom-left): all of it, unless
    // the window's shape differs from the game's and the rest are bars.
    virtual WindowBox getViewportInPixels() const { return {0, 0, getPixelsWide(), getPixelsHigh()}; }
    // The title the player sees on the window (the view keeps its name); nothing where a view has
    // no title of its own.
    virtual void setTitle(const std::string&) {}
    // The colour of the bars beside the game's picture in a window of another shape.
    void setBarColor(const Color3B& color) { _barColor = color; }
    const Color3B& getBarColor() const { return _barColor; }

private:
    Color3B _barColor{0, 0, 0};
    static GLContextAttrs s_attrs;
    static PlatformViewMaker s_viewMaker;
};

} // namespace eng
