#pragma once
// The window and its GL context as the game sees it. The desktop implementation (SDL2) lives in
// the platform layer; the game only creates it by name and asks for sizes.
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include <string>

namespace eng {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView : public Ref {
public:
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Frame size in points (what the game lays out against).
    virtual Size getFrameSize() const = 0;
    // Pixels per point (2 on a HiDPI screen).
    virtual float getContentScale() const = 0;
    virtual const std::string& getViewName() const = 0;
    virtual bool isOpenGLReady() const = 0;
    virtual void swapBuffers() = 0;
    virtual void end() = 0;

private:
    static GLContextAttrs s_attrs;
};

} // namespace eng
