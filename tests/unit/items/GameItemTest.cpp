/*
 * Pins down how a GameItem turns its type, colour and size into what is drawn: a frame on
 * tileSprite, plus a child under kEffectTag for the special types. Items are built on the frames
 * and the seeded random generator that ItemsTest sets up, so pictures can be told apart by
 * comparing frame pointers. The order of the setters matters: a colour set after a special type
 * leaves the picture alone, and an effect takes the size the item has when the effect is made.
 */
#include "Classes/Game/BlackholeEffect.h"
#include "Classes/Game/GameItem.h"
#include "Classes/Game/GammaRayEffect.h"
#include "Classes/Game/SuperNovaEffect.h"
#include "tests/unit/items/ItemsTestSupport.h"

class GameItemTest : public items_test::ItemsTest {};

namespace {

// getChildByTag hands back a single node, so a second effect under the same tag shows up only by
// walking the children.
int countEffectChildren(const GameItem* item) {
    int n = 0;
    for (const eng::Node* child : item->getChildren())
        if (child->getTag() == GameItem::kEffectTag) ++n;
    return n;
}

} // namespace

TEST_F(GameItemTest, NewItemIsAColourZeroPlanetWithTheFirstTile) {
    GameItem* item = GameItem::create();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getType(), ItemType::Planet);
    EXPECT_EQ(item->getColorID(), 0);
    ASSERT_NE(item->tileSprite, nullptr);
    EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame("tile_1.png"));
    EXPECT_EQ(item->tileSprite->getParent(), item);
    EXPECT_EQ(item->tileSprite->getLocalZOrder(), 3);
    EXPECT_TRUE(item->isCascadeOpacityEnabled());
    EXPECT_EQ(item->getChildByTag(GameItem::kEffectTag), nullptr);
}

TEST_F(GameItemTest, PlanetPictureFollowsItsColour) {
    const char* expected[] = {"tile_1.png", "tile_2.png", "tile_3.png", "tile_4.png"};
    GameItem* item = GameItem::create();
    // Starting at 2 matters: a new item already shows colour 0, so this way each step has to
    // change the picture.
    for (int id : {2, 0, 3, 1}) {
        item->setColorID(id);
        EXPECT_EQ(item->getColorID(), id);
        EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame(expected[id])) << "colour " << id;
    }
}

TEST_F(GameItemTest, UnknownColourKeepsThePictureAndIsWhite) {
    GameItem* item = GameItem::create();
    // With colour 1 set first, keeping tile_2.png can be told from falling back to the default
    // tile_1.png. Below, 4 is the first id past the four colours and -1 the one just under them.
    item->setColorID(1);
    for (int id : {7, -1, 4}) {
        item->setColorID(id);
        EXPECT_EQ(item->getColorID(), id);
        EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame("tile_2.png"));
        EXPECT_EQ(GameItem::getColorForID(id), eng::Color3B(255, 255, 255));
    }
}

TEST_F(GameItemTest, ColourTable) {
    const eng::Color3B expected[] = {{251, 150, 150}, {151, 134, 237}, {243, 210, 130}, {120, 231, 200}};
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(GameItem::getColorForID(id), expected[id]) << id;
}

TEST_F(GameItemTest, ColourOfASpecialIsOnlyStored) {
    GameItem* item = GameItem::create();
    item->setType(ItemType::BlackHole);
    // On a planet colour 2 would show tile_3.png; here the type came first, so black.png has to
    // survive.
    item->setColorID(2);
    EXPECT_EQ(item->getColorID(), 2);
    EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame("black.png"));
}

TEST_F(GameItemTest, EachSpecialShowsItsPictureAndGetsOneEffect) {
    struct Case {
        int type;
        const char* picture;
        // Lambdas without captures convert to this plain function pointer. dynamic_cast gives null
        // for a node of another class, so a case accepts only its own kind of effect.
        bool (*isRightEffect)(eng::Node*);
    };
    const Case cases[] = {
        {ItemType::Supernova, "supernova.png",
         [](eng::Node* n) { return dynamic_cast<SuperNovaEffect*>(n) != nullptr; }},
        {ItemType::BlackHole, "black.png",
         [](eng::Node* n) { return dynamic_cast<BlackholeEffect*>(n) != nullptr; }},
        {ItemType::GammaRayBurst, "gammaray.png",
         [](eng::Node* n) { return dynamic_cast<GammaRayEffect*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        GameItem* item = GameItem::create();
        item->setType(c.type);
        EXPECT_EQ(item->getType(), c.type);
        EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame(c.picture)) << c.type;
        EXPECT_EQ(countEffectChildren(item), 1) << c.type;
        eng::Node* effect = item->getChildByTag(GameItem::kEffectTag);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getLocalZOrder(), 2);
        EXPECT_TRUE(c.isRightEffect(effect)) << c.type;
    }
}

TEST_F(GameItemTest, EffectStaysWhenASpecialBecomesAPlanetAgain) {
    GameItem* item = GameItem::create();
    item->setType(ItemType::BlackHole);
    item->setType(ItemType::Planet);
    // The picture is checked only after this call, so the test does not settle whether setType
    // alone brings the tile back.
    item->setColorID(0);
    EXPECT_EQ(item->tileSprite->getSpriteFrame(), frame("tile_1.png"));
    EXPECT_EQ(countEffectChildren(item), 1);
}

TEST_F(GameItemTest, TypesWithoutEffectAddNoChild) {
    for (int t : {0, 1, 5, -1}) {
        GameItem* item = GameItem::create();
        item->setType(t);
        EXPECT_EQ(item->getType(), t);
        // The one child is tileSprite. Even -1 is stored as the type and simply adds nothing.
        EXPECT_EQ(item->getChildrenCount(), 1u) << t;
    }
}

TEST_F(GameItemTest, AsteroidsShowBothStonesAboutHalfEach) {
    constexpr int kDraws = 4000;
    int stone1 = 0, stone = 0;
    for (int i = 0; i < kDraws; ++i) {
        GameItem* item = GameItem::create();
        item->setType(ItemType::Asteroid);
        if (item->tileSprite->getSpriteFrame() == frame("tile_stone_1.png")) ++stone1;
        if (item->tileSprite->getSpriteFrame() == frame("tile_stone.png")) ++stone;
        // Items from create() sit in the autorelease pool, and no frame runs in this loop to empty
        // it. Clearing comes last in the pass because the item may be gone afterwards.
        if (i % 500 == 0) eng::AutoreleasePool::getInstance()->clear();
    }
    // The sum also proves that the two frames differ: if both names gave the same frame, each item
    // would count twice and the sum would be 8000.
    EXPECT_EQ(stone1 + stone, kDraws);
    // Allows 2000 ± 200. The standard deviation of 4000 even draws is about 32, so only a real
    // bias gets outside.
    EXPECT_NEAR(stone1, kDraws / 2, kDraws / 20);
}

TEST_F(GameItemTest, AsteroidPictureFollowsTheParityOfTheDraw) {
    srand48(99);
    const long draw = lrand48();
    // Reseeding replays the number just read. The test holds only while neither create() nor
    // setType() takes another random number before the one that picks the stone.
    srand48(99);
    GameItem* item = GameItem::create();
    item->setType(ItemType::Asteroid);
    EXPECT_EQ(item->tileSprite->getSpriteFrame(),
              frame(draw % 2 == 1 ? "tile_stone_1.png" : "tile_stone.png"));
}

TEST_F(GameItemTest, ContentSizeScalesThePictureAndSizesTheEffectNode) {
    GameItem* item = GameItem::create();
    // The size has to be set before the type, since the spiral is scaled once, when the effect is
    // made: 50 / 25 * 4.4 = 8.8.
    item->setContentSize(eng::Size(50, 50));
    item->setType(ItemType::BlackHole);
    auto* hole = static_cast<BlackholeEffect*>(item->getChildByTag(GameItem::kEffectTag));
    // The effect is sized by its own operation when it is made: spiral width 25.
    EXPECT_FLOAT_EQ(hole->spirals[0]->getScale(), 50.f / 25.f * 4.4f);

    item->setContentSize(eng::Size(80, 80));
    EXPECT_EQ(item->getContentSize(), eng::Size(80, 80));
    // The 64 is the frame width given in SetUp, so the scale is 80 / 64 * 1.25 = 1.5625. A spiral
    // that followed the new size would go to 14.08 instead of staying at 8.8.
    EXPECT_FLOAT_EQ(item->tileSprite->getScale(), 80.f / 64.f * 1.25f);
    // Later sizes reach the effect only as its plain node size.
    EXPECT_EQ(hole->getContentSize(), eng::Size(80, 80));
    EXPECT_FLOAT_EQ(hole->spirals[0]->getScale(), 50.f / 25.f * 4.4f);
}

TEST_F(GameItemTest, FadingTheItemFadesPictureAndEffect) {
    GameItem* item = GameItem::create();
    item->setType(ItemType::Supernova);
    scene->addChild(item);
    auto* nova = static_cast<SuperNovaEffect*>(item->getChildByTag(GameItem::kEffectTag));
    // Displayed opacity is a node's own opacity combined with its parent's, so zero reaches the
    // sprites only if both the item and the effect pass it on.
    item->setOpacity(0);
    EXPECT_EQ(item->tileSprite->getDisplayedOpacity(), 0);
    EXPECT_EQ(nova->getDisplayedOpacity(), 0);
    // Down to the effect's own sprites, which keep their own opacities for when the item returns.
    for (eng::Sprite* sprite : {nova->distortions[0], nova->distortions[1], nova->shines[0], nova->shines[1]})
        EXPECT_EQ(sprite->getDisplayedOpacity(), 0);
    EXPECT_EQ(nova->distortions[1]->getOpacity(), 150);
}

TEST_F(GameItemTest, MissingTileFramesDoNotBreakAnItem) {
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    GameItem* item = GameItem::create();
    ASSERT_NE(item, nullptr);
    for (int t = 0; t <= 4; ++t)
        item->setType(t);
    item->setContentSize(eng::Size(50, 50));
    item->setColorID(3);
    EXPECT_EQ(item->getColorID(), 3);
    // Types 0 to 4 include the three specials. Each adds its own effect and none removes an
    // earlier one, hence three.
    EXPECT_EQ(countEffectChildren(item), 3);
    // A picture without width is kept out of sight rather than scaled by a division by zero.
    EXPECT_EQ(item->tileSprite->getContentSize().width, 0.f);
    EXPECT_EQ(item->tileSprite->getScale(), 0.f);
}
