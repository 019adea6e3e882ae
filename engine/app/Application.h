#pragma once
// The game's entry points that the platform calls. The game derives from it once.
#include <string>

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Before the window exists: set the GL context attributes (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    // After the platform is ready; returns whether the game started.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Two-letter language code of the device ("en" when unknown), from LC_ALL / LC_MESSAGES / LANG.
    std::string getCurrentLanguageCode() const;

private:
    static Application* s_instance;
};

} // namespace eng
