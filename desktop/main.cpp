// The desktop executable: parses the command line and runs the application in a window (or
// headless). It doubles as the test harness; see "Running and testing from the command line" in
// the README.
#include "Engine.h"
#include "app/sdl/AppRunner.h"
#include "app/sdl/GLViewImpl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A small scene that exercises the pipeline until the game's own application class is wired in:
// a coloured background, moving sprites and a label, a dot wherever a finger touches, and the
// back key to quit.
class EngineTestApp : public eng::Application {
public:
    void initGLContextAttrs() override { eng::GLView::setGLContextAttrs(eng::GLContextAttrs{}); }

    bool applicationDidFinishLaunching() override {
        eng::Director* director = eng::Director::getInstance();
        if (!director->getOpenGLView()) director->setOpenGLView(eng::GLViewImpl::create("Lumora"));
        director->setAnimationInterval(1.0 / 60.0);
        if (!eng::RunOptions::current().hasSeed) srand48((long)time(nullptr));

        const eng::Size size = director->getVisibleSize();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(eng::Color4B(18, 22, 48, 255), size.width, size.height));

        eng::Texture2D* disc = makeDiscTexture(48);
        for (int i = 0; i < 6; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(disc);
            s->setColor(eng::Color3B((uint8_t)(80 + lrand48() % 176), (uint8_t)(80 + lrand48() % 176),
                                     (uint8_t)(80 + lrand48() % 176)));
            s->setPosition(size.width * (0.15f + 0.14f * (float)i), size.height * (0.3f + 0.07f * (float)i));
            float dx = size.width * 0.1f * (i % 2 ? 1.f : -1.f);
            auto* there = eng::MoveBy::create(1.f + 0.25f * (float)i, eng::Vec2(dx, size.height * 0.05f));
            auto* back = eng::MoveBy::create(1.f + 0.25f * (float)i, eng::Vec2(-dx, -size.height * 0.05f));
            s->runAction(eng::RepeatForever::create(eng::Sequence::create({there, back})));
            scene->addChild(s, 1);
        }

        eng::Label* title =
            eng::Label::createWithSystemFont("Lumora engine test", "DejaVu Sans", size.height * 0.04f);
        title->setPosition(size.width / 2, size.height * 0.85f);
        title->runAction(eng::RepeatForever::create(eng::RotateBy::create(6.f, 360.f)));
        scene->addChild(title, 2);

        eng::DrawNode* dots = eng::DrawNode::create();
        scene->addChild(dots, 3);
        auto* touches = eng::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [dots](eng::Touch* t, eng::Event*) {
            dots->drawDot(t->getLocation(), 14.f, eng::Color4F(1.f, 0.85f, 0.3f, 1.f));
            return true;
        };
        touches->onTouchMoved = [dots](eng::Touch* t, eng::Event*) {
            dots->drawDot(t->getLocation(), 8.f, eng::Color4F(0.4f, 0.9f, 1.f, 1.f));
        };
        touches->onTouchEnded = [dots](eng::Touch* t, eng::Event*) {
            dots->drawDot(t->getLocation(), 10.f, eng::Color4F(1.f, 0.4f, 0.4f, 1.f));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, dots);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [](eng::EventKeyboard::KeyCode code, eng::Event*) {
            if (code == eng::EventKeyboard::KeyCode::KEY_BACK) eng::Director::getInstance()->end();
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }

private:
    static eng::Texture2D* makeDiscTexture(int side) {
        std::vector<uint8_t> rgba((size_t)side * (size_t)side * 4, 0);
        const float r = (float)side / 2.f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                float d = std::hypot((float)x + 0.5f - r, (float)y + 0.5f - r);
                uint8_t a = (uint8_t)(255.f * eng::clampf(r - d, 0.f, 1.f));
                uint8_t* p = &rgba[((size_t)y * (size_t)side + (size_t)x) * 4];
                p[0] = p[1] = p[2] = a; // premultiplied white
                p[3] = a;
            }
        return eng::Texture2D::createWithPixels(rgba.data(), side, side, true);
    }
};

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options = eng::parseRunOptions(argc, argv);
    if (!options.isValid()) {
        std::fprintf(stderr, "lumora: %s\n%s", options.error.c_str(),
                     eng::RunOptions::usage("lumora").c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(eng::RunOptions::usage("lumora").c_str(), stdout);
        return 0;
    }
    // TODO(lead): to run the game instead of the engine test scene, include "scene/AppDelegate.h"
    // and "scene/GameManager.h" and replace the next line with these two:
    //     if (options.hasSeed) GameManager::setSeedOverride(options.seed);
    //     AppDelegate app;
    // (desktop.cmake already links the game's libraries.)
    EngineTestApp app;
    return eng::runApplication(app, options);
}
