/*
 * Finds sheet frames by bare file name: "assets/effects/blackholeSpiral.png" is looked up as
 * "blackholeSpiral.png". Pictures in different folders therefore need different file names.
 */
#include "Classes/Game/BoardPictures.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Sprite.h"

eng::SpriteFrame* boardFrame(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        slash == std::string::npos ? path : path.substr(slash + 1));
}

eng::Sprite* createBoardSprite(const std::string& path) {
    if (eng::SpriteFrame* frame = boardFrame(path)) return eng::Sprite::createWithSpriteFrame(frame);
    return eng::Sprite::create(path);
}
