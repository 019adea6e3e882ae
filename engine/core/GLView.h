#pragma once
// The window and its GL context as the game sees it. Each platform back end has its own
// implementation; the game only asks for one by name (createPlatformView) and for sizes.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <cmath>
#include <functional>
#include <string>

namespace eng {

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

private:
    static GLContextAttrs s_attrs;
    static PlatformViewMaker s_viewMaker;
};

} // namespace eng
