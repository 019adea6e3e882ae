/*
 * Builds a board object from one tile picture and, for the three specials, an effect node placed
 * beneath it. The type decides who controls the picture: setType sets it for asteroids and
 * specials, setColorID for planets. Code that turns an item into a planet must therefore call
 * setType first and setColorID second. Sizes flow from setContentSize to both the picture and the
 * effect.
 */
#include "Classes/Game/GameItem.h"
#include "Classes/Game/BlackholeEffect.h"
#include "Classes/Game/GammaRayEffect.h"
#include "Classes/Game/SuperNovaEffect.h"
#include "engine/render/Sprite.h"
#include <cstdlib>

namespace {

const char* const kPlanetFrames[4] = {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png"};

} // namespace

GameItem* GameItem::create() {
    return eng::createInitialized<GameItem>();
}

bool GameItem::init() {
    if (!Node::init()) return false;
    tileSprite = eng::Sprite::createWithSpriteFrameName(kPlanetFrames[0]);
    addChild(tileSprite, kTileZ);
    setColorID(0);
    setType(ItemType::Planet);
    setCascadeOpacityEnabled(true);
    return true;
}

GameItem::~GameItem() = default;

eng::Color3B GameItem::getColorForID(int id) {
    switch (id) {
    case 0:
        return {251, 150, 150};
    case 1:
        return {151, 134, 237};
    case 2:
        return {243, 210, 130};
    case 3:
        return {120, 231, 200};
    default:
        return {255, 255, 255};
    }
}

void GameItem::setContentSize(eng::Size size) {
    Node::setContentSize(size);
    if (tileSprite) {
        // An item 40 wide with a picture 100 wide gets scale 40 / 100 * 1.25 = 0.5.
        const float spriteWidth = tileSprite->getContentSize().width;
        // A picture that failed to load has no width: scale 0 instead of dividing by it.
        tileSprite->setScale(spriteWidth > 0 ? size.width / spriteWidth * 1.25f : 0.f);
    }
    // The qualified call stores only the node size. GammaRayEffect's own setter, which would put
    // its running glows back to scale 0, is bypassed.
    if (Node* effect = getChildByTag(kEffectTag)) effect->eng::Node::setContentSize(size);
}

void GameItem::setColorID(int id) {
    colorID = id;
    if (type == ItemType::Planet && id >= 0 && id < 4) setSpriteFrame(kPlanetFrames[id], tileSprite);
}

void GameItem::setType(int t) {
    type = t;
    eng::Node* effect = nullptr;
    switch (t) {
    case ItemType::Asteroid:
        setSpriteFrame(lrand48() % 2 == 1 ? "tile_stone_1.png" : "tile_stone.png", tileSprite);
        return;
    case ItemType::Supernova: {
        setSpriteFrame("supernova.png", tileSprite);
        auto* nova = SuperNovaEffect::create();
        nova->setTag(kEffectTag);
        // Called through the concrete type, so the effect's own setter runs here, with the size
        // the item has now.
        nova->setContentSize(getContentSize());
        effect = nova;
        break;
    }
    case ItemType::BlackHole: {
        setSpriteFrame("black.png", tileSprite);
        auto* hole = BlackholeEffect::create();
        hole->setTag(kEffectTag);
        hole->setContentSize(getContentSize());
        effect = hole;
        break;
    }
    case ItemType::GammaRayBurst: {
        setSpriteFrame("gammaray.png", tileSprite);
        auto* ray = GammaRayEffect::create();
        ray->setTag(kEffectTag);
        ray->setContentSize(getContentSize());
        effect = ray;
        break;
    }
    default:
        // A planet's picture follows its colour (setColorID).
        return;
    }
    // Only the three specials get this far, since the other types return inside the switch, so
    // effect is set.
    addChild(effect, kEffectZ);
}

void GameItem::setSpriteFrame(const std::string& frameName, eng::Sprite* sprite) {
    if (sprite) sprite->setSpriteFrame(frameName);
}
