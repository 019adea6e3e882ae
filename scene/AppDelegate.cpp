#include "scene/AppDelegate.h"
#include "Classes/Data/SettingsKeys.h"

#include "Classes/Data/EventCollector.h"
#include "Classes/Data/ObjectsCollector.h"
#include "Classes/Data/Ranks.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/Phases.h"
#include "engine/base/AppName.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/store/UserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/ReducedMotion.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "scene/GameScene.h"
#include "scene/ReplayWatch.h"
#include "scene/RoundRecorder.h"
#include "ui/LabelHeader.h"
#include "ui/OverlayManagerView.h"
#include "vnd/Config.h"

namespace {

// The background picture's lower sky, where the bars meet it.
constexpr eng::Color3B kWindowBars(22, 17, 43);

} // namespace

void AppDelegate::registerWithEngine() {
    eng::setApplicationName("lumora");
}

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    eng::GLView::setGLContextAttrs(attrs);
}

eng::GLView* AppDelegate::createGLView(const std::string& name) {
    return eng::GLView::createPlatformView(name);
}

std::vector<std::string> AppDelegate::getAssetMarkers() const {
    return {"assets/phases.xml", "assets/config/config.ini", "assets/sprites/tiles.plist",
            "assets/menu.plist", "assets/fonts/gidole.otf"};
}

eng::InputObserver* AppDelegate::getInputObserver() {
    return RoundRecorder::getInstance();
}

eng::InputSource* AppDelegate::getInputSource() {
    ReplayWatch* watch = ReplayWatch::getIfAlive();
    return watch && watch->isActive() ? watch : nullptr;
}

eng::Scene* AppDelegate::createMainScene() {
    return GameScene::createScene();
}

// The base version ignores the name and runs init at once, so one singleton is finished before the
// next one starts. An override that put the call off would break the order the launch relies on.
void AppDelegate::initSingleton(const char*, const std::function<void()>& init) {
    init();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The first screen's pictures are asked for first, biggest first: they decode on worker
    // threads while the window opens and the rest starts up, so that the first frame waits for as
    // little as possible.
    // The background's size on screen is known from the window's already: told with the request,
    // the worker halves the picture where the screen shows it at half size.
    eng::TextureCache::getInstance()->addImage(
        "assets/sprites/bg.png", GameScene::backgroundSize(eng::Director::getInstance()->getWinSize()));
    for (const char* picture : {"assets/sprites/title_menu.png", "assets/sprites/tiles.png",
                                "assets/sprites/gamefield.png", "assets/sprites/go_bg_title.png"})
        eng::TextureCache::getInstance()->addImage(picture);
    // Everything else the start-up asks for (the round's sheets, the overlays' backdrop, the
    // pictures of moves) decodes after the first frame, not beside it.
    eng::TextureCache::getInstance()->deferDecodingToNextFrame();

    eng::Director* director = eng::Director::getInstance();
    if (!director->getOpenGLView()) {
        if (eng::GLView* view = createGLView("LM"))
            director->setOpenGLView(view);
        else
            ENG_WARN("no window could be created; running without one");
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    LabelHeader::fontSource = "assets/fonts/gidole.otf";
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("assets/menu.plist");
    frames->addSpriteFramesWithFile("assets/sprites/tiles.plist");
    frames->addSpriteFramesWithFile("assets/sprites/hud.plist");
    // The title menu first draws the HUD sheet a few frames in (6.9 MB in GL, made in that frame):
    // the pages for it are touched on a worker meanwhile.
    if (eng::Texture2D* hud = eng::TextureCache::getInstance()->addImage("assets/sprites/hud.png"))
        hud->warmStorageAhead();

    // The player's wish for calmer effects, before anything moves.
    eng::ReducedMotion::set(eng::ReducedMotion::Source::Player, keys::kReduceMotion.get());
    if (keys::kSoundDeactivated.get()) eng::AudioEngine::getInstance()->setEffectsVolume(0.f);

    OverlayManagerView::isGlobalZ = false;
    // The controls' menu sounds go to the sound manager, which their first request creates.
    UISoundPlayer::setSource([]() -> UISoundPlayer* { return SoundManager::getInstance(); });

    // GameManager seeds the random sequence and loads theme and configuration, which the later
    // ones may rely on.
    initSingleton("GameManager", [] { GameManager::getInstance()->init(); });
    // The view keeps its design name; the player sees the game's own title on the window, and the
    // night sky's deep colour in the bars of a window that is not the game's shape.
    if (eng::GLView* view = director->getOpenGLView()) {
        view->setTitle(vnd::Config::getInstance()->getAppTitle());
        view->setBarColor(kWindowBars);
    }
    initSingleton("Phases", [] { Phases::getInstance()->init(); });
    initSingleton("Ranks", [] { Ranks::getInstance()->init(); });
    initSingleton("Unlockables", [] { Unlockables::getInstance()->init(); });
    initSingleton("EventCollector", [] { EventCollector::getInstance()->init(); });
    initSingleton("ObjectsCollector", [] { ObjectsCollector::getInstance()->init(); });

    director->runWithScene(createMainScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The player leaving the application ends a watched replay (its own recorded leaving plays on).
    if (ReplayWatch* watch = ReplayWatch::getIfAlive()) watch->applicationLeaves();
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->getEventDispatcher()->dispatchCustomEvent("leavesApp");
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

// Nothing here lifts the pause that "leavesApp" put on a running round, so the player comes back
// to a paused board.
void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}
