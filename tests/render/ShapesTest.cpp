// Untextured drawing: draw nodes and colour layers, with opacity, in the shared batch.
#include "tests/support/GLTestContext.h"

using namespace eng;
using namespace lumora_test;

namespace {
class Shapes : public GLTest {};
} // namespace

TEST_F(Shapes, DrawNodeAndLayerColorFillWhereAsked) {
    Scene* scene = makeScene();
    // Blue at alpha 128 over the black background gives 255 × 128 / 255 = 128, the value expected
    // at (50, 25).
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 128), 100, 50);
    layer->setPosition(0, 0);
    scene->addChild(layer);
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(110, 10), Vec2(150, 40), Color4F(1, 0, 0, 1));
    // With radius 20 the dot reaches down to y 130, so the probe at y 125 must stay black.
    d->drawDot(Vec2(100, 150), 20, Color4F(0, 1, 0, 1));
    // The 3 is a radius: the line covers y 97 to 103, which takes in the probe at 101 and leaves
    // out 106.
    d->drawSegment(Vec2(20, 100), Vec2(80, 100), 3, Color4F(1, 1, 1, 1));
    scene->addChild(d);
    gl->render(scene);

    EXPECT_TRUE(near(gl->pixel(50, 25), Color4B(0, 0, 128, 255), 3));
    EXPECT_TRUE(near(gl->pixel(105, 25), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(near(gl->pixel(130, 25), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(gl->pixel(100, 150), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(gl->pixel(100, 125), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(near(gl->pixel(50, 101), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(gl->pixel(50, 106), Color4B(0, 0, 0, 255), 0));
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u); // one white texture, one blend

    // Opacity is set before clear() and must survive it: the redrawn red rectangle comes out at
    // 128, while the dot, not drawn again, is gone.
    d->setOpacity(128);
    d->clear();
    EXPECT_EQ(d->getVertexCount(), 0u);
    d->drawSolidRect(Vec2(110, 10), Vec2(150, 40), Color4F(1, 0, 0, 1));
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(130, 25), Color4B(128, 0, 0, 255), 3));
    EXPECT_TRUE(near(gl->pixel(100, 150), Color4B(0, 0, 0, 255), 0));
}
