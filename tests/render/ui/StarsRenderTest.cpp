// The percentile stars on a real GL context: the shader builds from its asset, and the part of the
// strip past the value is drawn dimmed.
#include "tests/support/GLTestContext.h"

#include "ui/StarsUI.h"

using namespace lumora_test;

namespace {

class StarsRender : public GLTest {
protected:
    // Colourfulness (max − min channel) summed over the strip's right half.
    long colourInRightHalf(float fraction) {
        eng::Scene* scene = makeScene();
        StarsUI* stars = StarsUI::create();
        stars->setAnchorPoint(eng::Vec2(0, 0));
        stars->setPosition(0, 0);
        const eng::Size size = stars->getContentSize();
        stars->setScale(gl->width() / size.width);
        stars->setPercentage(fraction);
        scene->addChild(stars);
        gl->render(scene);
        std::vector<uint8_t> px = gl->readAll();
        long sum = 0;
        const int h = (int)(size.height * stars->getScale());
        for (int y = 0; y < std::min(h, gl->height()); ++y)
            for (int x = gl->width() / 2; x < gl->width(); ++x) {
                const uint8_t* p = &px[((size_t)y * gl->width() + x) * 4];
                sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            }
        return sum;
    }
};

} // namespace

TEST_F(StarsRender, ShaderDimsThePartPastThePercentile) {
    eng::FileUtils::getInstance()->setAssetsRoot(LUMORA_TEST_ASSETS_ROOT);
    StarsUI* stars = StarsUI::create();
    if (stars->getContentSize().width <= 0) GTEST_SKIP() << "the stars picture is not built";
    ASSERT_NE(stars->getShaderProgram(), nullptr);
    EXPECT_TRUE(stars->getShaderProgram()->isLinked());
    ASSERT_NE(stars->getGLProgramState(), nullptr);
    EXPECT_FLOAT_EQ(stars->getGLProgramState()->getUniformFloat("percent"), 0.4f);

    gl->setSize(500, 200);
    const long full = colourInRightHalf(1.f);
    const long empty = colourInRightHalf(0.f);
    EXPECT_GT(full, 0);
    EXPECT_GT(full, 2 * empty);
}
