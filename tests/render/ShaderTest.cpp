// Shader programs from a fragment source: uniforms reach the output, distinct uniform values are
// distinct batches, and a broken shader is logged with its name.
#include "tests/support/GLTestContext.h"

using namespace eng;
using namespace lumora_test;

namespace {

// Written like a game asset: no precision line, sampler not declared.
const char* kPercentShader = "varying vec4 v_fragmentColor;\n"
                             "varying vec2 v_texCoord;\n"
                             "uniform float percent;\n"
                             "void main() {\n"
                             "    vec4 t = texture2D(CC_Texture0, v_texCoord);\n"
                             "    gl_FragColor = vec4(percent, 0.0, 0.0, 1.0) * t.a;\n"
                             "}\n";

// Creates the program, ties the three attribute names to fixed locations, then links. OpenGL
// applies attribute bindings only at the next link, so binding after link() would leave the
// locations to the linker. Returns null if either creation or linking fails, so callers must check
// before using the result.
GLProgram* percentProgram() {
    GLProgram* p =
        GLProgram::createWithByteArrays(GLProgram::getStandardVertexShader(), kPercentShader, "percent");
    if (!p) return nullptr;
    p->bindAttribLocation(GLProgram::kAttributeNamePosition, GLProgram::kVertexAttribPosition);
    p->bindAttribLocation(GLProgram::kAttributeNameColor, GLProgram::kVertexAttribColor);
    p->bindAttribLocation(GLProgram::kAttributeNameTexCoord, GLProgram::kVertexAttribTexCoord);
    if (!p->link()) return nullptr;
    p->use();
    return p;
}

class Shader : public GLTest {};

} // namespace

// Both sprites share one texture and one program, so the uniform value is the only thing that can
// split or join their draw calls.
TEST_F(Shader, FloatUniformChangesTheOutputPerSprite) {
    GLProgram* program = percentProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    // The shader multiplies by the texture's alpha. Opaque pixels make that factor 1, so red comes
    // out as percent × 255: 0.2 gives 51 and 0.8 gives 204.
    auto px = solidPixels(20, 20, Color4B(255, 255, 255, 255));
    Texture2D* tex = Texture2D::createWithPixels(px.data(), 20, 20, true);

    Scene* scene = makeScene();
    Sprite* a = Sprite::createWithTexture(tex);
    Sprite* b = Sprite::createWithTexture(tex);
    GLProgramState* sa = GLProgramState::create(program);
    GLProgramState* sb = GLProgramState::create(program);
    sa->setUniformFloat("percent", 0.2f);
    sb->setUniformFloat("percent", 0.8f);
    a->setGLProgramState(sa);
    b->setGLProgramState(sb);
    a->setPosition(50, 100);
    b->setPosition(150, 100);
    scene->addChild(a);
    scene->addChild(b);
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(50, 100), Color4B(51, 0, 0, 255), 3));
    EXPECT_TRUE(near(gl->pixel(150, 100), Color4B(204, 0, 0, 255), 3));
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 2u);

    // The two states stay separate objects here, so dropping to one draw call shows that batching
    // compares uniform values and not which state object holds them.
    sb->setUniformFloat("percent", 0.2f); // equal values draw together
    gl->render(scene);
    EXPECT_TRUE(near(gl->pixel(150, 100), Color4B(51, 0, 0, 255), 3));
    EXPECT_EQ(gl->renderer()->getFrameStats().drawCalls, 1u);
    EXPECT_FLOAT_EQ(sb->getUniformFloat("percent"), 0.2f);
    // For a name that was never set, the second argument comes back as the default.
    EXPECT_FLOAT_EQ(sb->getUniformFloat("missing", -1.f), -1.f);
}

TEST_F(Shader, CompileErrorsAreLoggedWithTheShaderName) {
    std::string logged;
    // Lines of every level are joined into one string, so the name may appear in any of them.
    setLogSink([&](LogLevel, const std::string& line) { logged += line; });
    GLProgram* p =
        GLProgram::createWithByteArrays(GLProgram::getStandardVertexShader(),
                                        "void main() { gl_FragColor = undefined_thing; }", "broken.fsh");
    // The sink holds a reference to the local string, so it has to be removed before the test
    // returns.
    setLogSink(nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(logged.find("broken.fsh"), std::string::npos);
}
