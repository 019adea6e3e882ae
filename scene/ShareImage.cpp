/*
 * Composes the score picture off screen and asks the engine to save it as a PNG. The singleton
 * builds its backdrop, labels, render texture and private board once; each render call then
 * refreshes the texts and the board copy, draws them into the texture and requests the save.
 * Completion arrives later as a custom event, so a caller has to listen for it instead of reading
 * the file straight after the call.
 */
#include "scene/ShareImage.h"

#include "Classes/Game/GameField.h"
#include "engine/core/Director.h"
#include "engine/store/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Singletons.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

#include <cstdio>

ShareImage* ShareImage::_instance = nullptr;

// An instance whose init failed is still kept and returned: the error is logged by the building
// call, and later calls do not retry until destroyInstance has run.
ShareImage* ShareImage::getInstance() {
    const bool fresh = !_instance;
    eng::Singletons::get(_instance);
    if (fresh && !_instance->init()) ENG_ERROR("share image: could not be built");
    return _instance;
}

void ShareImage::destroyInstance() {
    eng::Singletons::destroy(_instance);
}

ShareImage::~ShareImage() {
    if (_background) _background->release();
    if (_scoreLabel) _scoreLabel->release();
    if (_captionLabel) _captionLabel->release();
    if (_renderTexture) _renderTexture->release();
    if (_gameField) _gameField->release();
}

bool ShareImage::init() {
    eng::Node::init();
    setContentSize(eng::Size((float)kWidth, (float)kHeight));

    // The backdrop is retained but not added to this node, because the render call visits it
    // directly; both labels are its children and so are drawn with it.
    _background = eng::Sprite::create("assets/menuUI/shareBg.png");
    _background->retain();
    _background->setAnchorPoint(eng::Vec2(0, 0));
    _background->setPosition(eng::Vec2(0, 0));

    // The top-right anchor pins the right edge at x = 640, 60 short of the picture's width, so
    // longer scores grow to the left. The type size is 0.25 × 400 = 100.
    _scoreLabel = eng::Label::createWithTTF("0", "assets/fonts/GOGOIA.otf", 0.25f * kHeight);
    _scoreLabel->retain();
    _scoreLabel->setAnchorPoint(eng::Vec2(1, 1));
    _scoreLabel->setPosition(eng::Vec2(640, 260));
    _scoreLabel->setColor(eng::Color3B(216, 130, 64));
    _scoreLabel->setAdditionalKerning(2);
    _background->addChild(_scoreLabel, 2);

    _captionLabel = eng::Label::createWithTTF("", "assets/fonts/GOGOIA.otf", 0.07f * kHeight);
    _captionLabel->retain();
    _captionLabel->setAnchorPoint(eng::Vec2(1, 1));
    // Over the title, where the backdrop is plain.
    _captionLabel->setPosition(eng::Vec2(640, 396));
    _captionLabel->setColor(eng::Color3B(216, 130, 64));
    _captionLabel->setVisible(false);
    _background->addChild(_captionLabel, 2);

    _renderTexture = eng::RenderTexture::create(kWidth, kHeight);
    if (_renderTexture) _renderTexture->retain();

    _gameField = GameField::create();
    if (_gameField) {
        _gameField->retain();
        _gameField->setContentSize(eng::Size(320, 320));
        _gameField->setPosition(eng::Vec2(200, 200));
        _gameField->setUserInteractionEnabled(false);
        // The copy only has to be drawn; its own step would move nothing but still run every frame.
        _gameField->unscheduleUpdate();
    }
    return _renderTexture != nullptr && _gameField != nullptr;
}

std::string ShareImage::getFilePath() const {
    return eng::FileUtils::getInstance()->getWritablePath() + _fileName;
}

void ShareImage::renderWithScoreAndGameField(unsigned score, GameField* board, const std::string& caption) {
    _scoreLabel->setString(std::to_string(score));
    _captionLabel->setString(caption);
    _captionLabel->setVisible(!caption.empty());
    // A null board skips the copy, and the picture then shows whatever the private board already
    // held.
    if (board && _gameField) _gameField->copy(*board);
    if (!_renderTexture) {
        ENG_ERROR("ERROR SAVING DATA");
        return;
    }
    // The texture is reused, so it is cleared to transparent first; the board is visited second to
    // land over the backdrop.
    _renderTexture->beginWithClear(0, 0, 0, 0);
    _renderTexture->visitNode(_background);
    _renderTexture->visitNode(_gameField);
    _renderTexture->end();
    const bool accepted = _renderTexture->saveToFile(
        _fileName, true,
        [](eng::RenderTexture*, const std::string& path) {
            // A write that failed after the request was accepted is logged by the engine; the
            // share dialog only opens on a file that is really there.
            if (path.empty()) return;
            eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("shareImageReady");
            std::printf("SAVED IMAGE\n");
            std::fflush(stdout);
        },
        true);
    if (!accepted) ENG_ERROR("ERROR SAVING DATA");
}
