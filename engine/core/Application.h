#pragma once
// The game's entry points that the platform calls. The game derives from it once.
#include <string>
#include <vector>

namespace eng {

class InputObserver;
class InputSource;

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
    // Files, relative to the assets root, of which every install of the game has at least one:
    // when none is there the assets root is not the game's, and the run stops before a window
    // opens. Empty: nothing is checked.
    virtual std::vector<std::string> getAssetMarkers() const { return {}; }
    // Input made during the run (an automatic player), asked for once the game has launched; the
    // core then delivers its events every frame and ignores the platform's touches and keys, as
    // for a script. nullptr (the default): none. The application keeps ownership.
    virtual InputSource* getInputSource() { return nullptr; }
    // Told of every input event that reaches the game and of every frame's time (a recorder of
    // the rounds), asked for once the game has launched. nullptr (the default): none. The
    // application keeps ownership.
    virtual InputObserver* getInputObserver() { return nullptr; }

    // Two-letter language code of the device ("en" when unknown), from LC_ALL / LC_MESSAGES / LANG.
    std::string getCurrentLanguageCode() const;

private:
    static Application* s_instance;
};

} // namespace eng
