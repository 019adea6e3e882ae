// The board drawn for real from the shipped sheets: however busy it gets (every inner cell taken,
// the three specials with their effects, orbiting items leaving trails, lost-item markers, bursts,
// the hand), it is the grid picture and one draw call for everything on it.
#include "tests/support/GLTestContext.h"

#include "Classes/Game/GameField.h"
#include "Classes/Game/GameItem.h"

using namespace eng;
using namespace lumora_test;

namespace {

class BoardDrawCalls : public GLTest {};

void steps(int n) {
    for (int i = 0; i < n; ++i)
        Director::getInstance()->stepLogic(1.f / 60);
}

} // namespace

TEST_F(BoardDrawCalls, ABusyBoardIsTheGridAndOneCallForTheTileSheet) {
    gl->setSize(540, 960);
    srand48(7);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("assets/sprites/tiles.plist"));
    Scene* scene = makeScene();
    Director::getInstance()->runWithScene(scene);
    GameField* board = GameField::create();
    ASSERT_NE(board, nullptr);
    board->setContentSize(Size(400, 400));
    board->setPosition(270, 480);
    scene->addChild(board);

    const Vec2 specials[3] = {{4, 4}, {8, 6}, {6, 9}};
    const int types[3] = {ItemType::Supernova, ItemType::BlackHole, ItemType::GammaRayBurst};
    for (int x = 1; x <= 11; ++x)
        for (int y = 1; y <= 11; ++y) {
            int type = ItemType::Planet;
            for (int k = 0; k < 3; ++k)
                if (specials[k] == Vec2((float)x, (float)y)) type = types[k];
            board->addStaticGameItem(type, (x + 2 * y) % 4, Vec2((float)x, (float)y), false);
        }
    for (size_t i = 0; i < 48 && i < board->outline.size(); ++i) {
        GameItem* item = board->addGameItem(board->outline[i], false);
        item->orbitIndex = (int)i;
        item->state = ItemState::Orbiting;
        item->setColorID((int)(i % 4));
        board->flyingItems.push_back(item);
    }
    board->spawnHand();
    steps(40); // a few orbit steps: trails behind every rim item, rays out of the gamma-ray burst
    board->spawnDeadIndicator(Vec2(0, 5));
    board->spawnDeadIndicator(Vec2(12, 7));
    board->destroyItem(Vec2(2, 2), 0);
    board->destroyItem(Vec2(10, 10), 0);
    steps(5);
    ASSERT_NE(board->hand.get(), nullptr);

    gl->render(scene);
    const FrameStats& stats = gl->renderer()->getFrameStats();
    EXPECT_GT(stats.quads, 121u + 48u + 48u); // items, rim items and their trails at the least
    EXPECT_EQ(stats.drawCalls, 2u);
}
