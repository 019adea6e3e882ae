// The scroll view: what lies outside its rectangle is clipped (in pixels, also with more than one
// pixel per point), and dragging moves the inner container within its bounds, with a short glide.
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

namespace {

using lumora_test::near;

const eng::Color4B kRed(255, 0, 0, 255);
const eng::Color4B kBlack(0, 0, 0, 255);

// A 100 × 100 view at (50, 50) onto a 100 × 300 red column (taller than the view, so without
// clipping it reaches far below the view).
eng::ScrollView* makeView(eng::Node* parent) {
    eng::ScrollView* view = eng::ScrollView::create();
    view->setContentSize(eng::Size(100, 100));
    view->setInnerContainerSize(eng::Size(100, 300));
    view->setPosition(50, 50);
    view->addChild(eng::LayerColor::create(kRed, 100, 300));
    parent->addChild(view);
    return view;
}

class ScrollViewRenderTest : public lumora_test::GLTest {};

TEST_F(ScrollViewRenderTest, ClipsToItsRectangle) {
    for (bool clipping : {true, false}) {
        SCOPED_TRACE(clipping ? "clipping" : "no clipping");
        eng::Scene* scene = makeScene();
        eng::ScrollView* view = makeView(scene);
        view->setClippingEnabled(clipping);
        gl->render(scene);
        EXPECT_TRUE(near(gl->pixel(100, 100), kRed));
        EXPECT_TRUE(near(gl->pixel(51, 51), kRed));
        EXPECT_TRUE(near(gl->pixel(148, 148), kRed));
        // The column's top is at the view's top, so nothing shows above it either way.
        EXPECT_TRUE(near(gl->pixel(100, 152), kBlack));
        // Below the view the column goes on, unless clipped.
        EXPECT_TRUE(near(gl->pixel(100, 48), clipping ? kBlack : kRed));
        EXPECT_TRUE(near(gl->pixel(100, 10), clipping ? kBlack : kRed));
        eng::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(ScrollViewRenderTest, ClipsChildrenWhateverTheirGlobalZ) {
    // The view at global z 0; content above it (z 5, and a grandchild at z 300), below it (z -3),
    // and a sibling outside the view drawn at the same z as the content, which must stay unclipped.
    eng::Scene* scene = makeScene();
    eng::ScrollView* view = eng::ScrollView::create();
    view->setContentSize(eng::Size(100, 100));
    view->setInnerContainerSize(eng::Size(100, 100));
    view->setPosition(50, 50);
    scene->addChild(view);
    struct Part {
        float z;
        float x, y; // in the inner container
        eng::Color4B colour;
    };
    const Part parts[] = {{5, -40, 40, kRed}, {-3, 70, 40, eng::Color4B(0, 255, 0, 255)}};
    for (const Part& p : parts) {
        eng::LayerColor* layer = eng::LayerColor::create(p.colour, 60, 20);
        layer->setPosition(p.x, p.y);
        layer->setGlobalZOrder(p.z);
        view->addChild(layer);
    }
    eng::LayerColor* holder = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), 1, 1);
    view->addChild(holder);
    eng::LayerColor* deep = eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 20, 200);
    deep->setPosition(40, -50);
    deep->setGlobalZOrder(300);
    holder->addChild(deep);
    eng::LayerColor* outside = eng::LayerColor::create(eng::Color4B(255, 255, 0, 255), 30, 30);
    outside->setPosition(160, 160);
    outside->setGlobalZOrder(5);
    scene->addChild(outside);
    gl->render(scene);

    EXPECT_TRUE(near(gl->pixel(60, 100), kRed)) << "z 5 inside";
    EXPECT_TRUE(near(gl->pixel(30, 100), kBlack)) << "z 5 left of the view";
    EXPECT_TRUE(near(gl->pixel(155, 100), kBlack)) << "z -3 right of the view";
    EXPECT_TRUE(near(gl->pixel(145, 100), eng::Color4B(0, 255, 0, 255))) << "z -3 inside";
    EXPECT_TRUE(near(gl->pixel(100, 60), eng::Color4B(0, 0, 255, 255))) << "z 300 inside";
    EXPECT_TRUE(near(gl->pixel(100, 40), kBlack)) << "z 300 below the view";
    EXPECT_TRUE(near(gl->pixel(100, 160), kBlack)) << "z 300 above the view";
    EXPECT_TRUE(near(gl->pixel(175, 175), eng::Color4B(255, 255, 0, 255))) << "sibling outside the view";
}

TEST_F(ScrollViewRenderTest, ClipsInPixelsOnADenseScreen) {
    // Two pixels per point: 200 × 200 pixels show 100 × 100 points.
    gl->renderer()->setViewport(200, 200, eng::Size(100, 100));
    eng::Scene* scene = makeScene();
    eng::ScrollView* view = eng::ScrollView::create();
    view->setContentSize(eng::Size(50, 50));
    view->setInnerContainerSize(eng::Size(100, 100));
    view->setPosition(25, 25);
    view->addChild(eng::LayerColor::create(kRed, 100, 100));
    scene->addChild(view);
    gl->render(scene);
    // The view covers pixels 50 … 149 each way.
    EXPECT_TRUE(near(gl->pixel(52, 52), kRed));
    EXPECT_TRUE(near(gl->pixel(147, 147), kRed));
    EXPECT_TRUE(near(gl->pixel(47, 100), kBlack));
    EXPECT_TRUE(near(gl->pixel(152, 100), kBlack));
    EXPECT_TRUE(near(gl->pixel(100, 47), kBlack));
    EXPECT_TRUE(near(gl->pixel(100, 152), kBlack));
}

TEST_F(ScrollViewRenderTest, NestedViewsShowOnlyWhatBothShow) {
    eng::Scene* scene = makeScene();
    eng::ScrollView* outer = eng::ScrollView::create();
    outer->setContentSize(eng::Size(100, 100));
    outer->setInnerContainerSize(eng::Size(100, 100));
    outer->setPosition(50, 50);
    scene->addChild(outer);
    eng::ScrollView* inner = eng::ScrollView::create();
    inner->setContentSize(eng::Size(100, 100));
    inner->setInnerContainerSize(eng::Size(100, 100));
    inner->setPosition(50, 0); // half of it sticks out to the right of the outer view
    inner->addChild(eng::LayerColor::create(kRed, 100, 100));
    outer->addChild(inner);
    eng::LayerColor* after = eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 20, 20);
    scene->addChild(after); // drawn after both views: no clipping may be left on
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(120, 100), kRed));
    EXPECT_TRUE(near(gl->pixel(160, 100), kBlack));
    EXPECT_TRUE(near(gl->pixel(80, 100), kBlack));
    EXPECT_TRUE(near(gl->pixel(10, 10), eng::Color4B(0, 0, 255, 255)));
}

TEST_F(ScrollViewRenderTest, BackgroundColourFillsTheViewport) {
    eng::Scene* scene = makeScene();
    eng::ScrollView* view = eng::ScrollView::create();
    view->setContentSize(eng::Size(60, 60));
    view->setPosition(20, 20);
    view->setBackGroundColor(eng::Color3B(0, 255, 0));
    scene->addChild(view);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(50, 50), eng::Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(gl->pixel(90, 50), kBlack));
}

// Dragging needs no GL: the view in a running scene, touches through the dispatcher.
class ScrollViewDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::reset();
        scene = eng::Scene::create();
        view = makeView(scene);
        eng::Director::getInstance()->runWithScene(scene);
        step();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::AutoreleasePool::getInstance()->clear();
    }
    void step() { eng::Director::getInstance()->stepLogic(1.f / 60); }
    void touch(eng::EventTouch::EventCode code, eng::Touch* t) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, {t});
    }
    // A finger drag from `from` by `dy` points in `moves` moves, one per frame.
    eng::RefPtr<eng::Touch> drag(eng::Vec2 from, float dy, int moves, bool release = true) {
        eng::RefPtr<eng::Touch> t = eng::Touch::create(0, from);
        touch(eng::EventTouch::EventCode::BEGAN, t);
        for (int i = 1; i <= moves; ++i) {
            t->setTouchInfo(0, from + eng::Vec2(0, dy * (float)i / (float)moves));
            touch(eng::EventTouch::EventCode::MOVED, t);
            step();
        }
        if (release) touch(eng::EventTouch::EventCode::ENDED, t);
        return t;
    }
    float innerY() const { return view->getInnerContainer()->getPositionY(); }

    eng::Scene* scene = nullptr;
    eng::ScrollView* view = nullptr;
};

TEST_F(ScrollViewDragTest, StartsAtTheTopAndDragsWithinBounds) {
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0.f);
    EXPECT_FLOAT_EQ(innerY(), -200.f); // the inner top is at the view's top
    EXPECT_FLOAT_EQ(view->getMaxScrollOffset(), 200.f);

    struct Case {
        float dy;
        float wantOffset;
    } cases[] = {
        {60, 60},   // up: shows what is further down
        {-20, 40},  // back down a little
        {500, 200}, // far up: stops at the bottom of the content
        {-900, 0},  // far down: stops at the top
    };
    for (const Case& c : cases) {
        // Drag, hold still until the finger's speed is gone, then lift: no glide.
        eng::RefPtr<eng::Touch> t = drag(eng::Vec2(100, 100), c.dy, 40, false);
        for (int i = 0; i < 15; ++i)
            step();
        touch(eng::EventTouch::EventCode::ENDED, t);
        step();
        EXPECT_NEAR(view->getScrollOffset(), c.wantOffset, 0.01f) << c.dy;
        EXPECT_NEAR(innerY(), -200.f + c.wantOffset, 0.01f) << c.dy;
    }
}

TEST_F(ScrollViewDragTest, TouchesOutsideTheViewDoNotScroll) {
    drag(eng::Vec2(20, 20), 80, 8);
    drag(eng::Vec2(100, 170), 80, 8);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0.f);
    view->setVisible(false);
    drag(eng::Vec2(100, 100), 80, 8);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0.f);
}

TEST_F(ScrollViewDragTest, FlickGlidesOnAndComesToRest) {
    drag(eng::Vec2(100, 60), 60, 3); // fast: 20 points a frame
    float atRelease = view->getScrollOffset();
    EXPECT_NEAR(atRelease, 60.f, 0.01f);
    for (int i = 0; i < 10; ++i)
        step();
    float gliding = view->getScrollOffset();
    EXPECT_GT(gliding, atRelease);
    for (int i = 0; i < 300; ++i)
        step();
    float rest = view->getScrollOffset();
    EXPECT_GE(rest, gliding);
    EXPECT_LE(rest, 200.f);
    step();
    EXPECT_FLOAT_EQ(view->getScrollOffset(), rest);
}

TEST_F(ScrollViewDragTest, JumpsAndOffsetsStayInRange) {
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 200.f);
    EXPECT_FLOAT_EQ(innerY(), 0.f);
    view->jumpToTop();
    EXPECT_FLOAT_EQ(innerY(), -200.f);
    view->setScrollOffset(-5);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0.f);
    view->setScrollOffset(1e9f);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 200.f);
    // Content shorter than the view sits at its top and does not scroll.
    view->setInnerContainerSize(eng::Size(100, 40));
    EXPECT_FLOAT_EQ(innerY(), 60.f);
    drag(eng::Vec2(100, 100), 50, 5);
    EXPECT_FLOAT_EQ(innerY(), 60.f);
}

} // namespace
