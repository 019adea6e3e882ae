#pragma once
// A linked shader program. Built from the engine's standard position-texture-colour vertex shader
// and a fragment shader; compile and link errors are logged with the shader's name.
#include "engine/base/Ref.h"
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class GLProgram : public Ref {
public:
    static constexpr int kVertexAttribPosition = 0, kVertexAttribColor = 1, kVertexAttribTexCoord = 2;
    static constexpr const char* kAttributeNamePosition = "a_position";
    static constexpr const char* kAttributeNameColor = "a_color";
    static constexpr const char* kAttributeNameTexCoord = "a_texCoord";

    // The standard vertex shader source (positions already in clip space: no model-view-projection
    // uniform is needed). It passes v_fragmentColor and v_texCoord to the fragment shader; the
    // texture sampler is the uniform CC_Texture0.
    static const char* getStandardVertexShader();
    static const char* getStandardFragmentShader();

    // Compiles both shaders; returns nullptr (and logs) when a shader does not compile. Without a GL
    // context the program keeps its sources and is built on first use, so headless code can hold
    // program states and their uniforms.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& name = "");
    ~GLProgram() override;
    void bindAttribLocation(const char* attributeName, unsigned index);
    bool link();
    void use();
    // Hands the engine's standard uniforms (the sampler) their values. They are the program's
    // own state in GL, so this talks to GL once after each link.
    void updateUniforms();
    int getUniformLocation(const std::string& name);
    void setUniformLocationWith1f(int location, float value);
    unsigned getProgram() const { return _program; }
    const std::string& getName() const { return _name; }
    bool isLinked() const { return _linked; }

private:
    GLProgram() = default;
    friend struct Creator;
    bool initWithSources(const char* vertexSource, const char* fragmentSource, const std::string& name);
    // Compiles and links for the current context (again after a context change).
    bool build();
    std::string _vertSource, _fragSource;
    std::vector<std::pair<std::string, unsigned>> _bindings;
    bool _linkRequested = false;
    unsigned _glGeneration = 0;
    unsigned _program = 0, _vertShader = 0, _fragShader = 0;
    bool _linked = false;
    bool _uniformsSet = false; // since the last link
    std::string _name;
    std::map<std::string, int> _uniformCache;
};

// A program plus the uniform values one node draws with.
class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);
    ~GLProgramState() override;
    GLProgram* getGLProgram() const { return _program; }
    void setUniformFloat(const std::string& name, float value);
    float getUniformFloat(const std::string& name, float fallback = 0.f) const;
    const std::map<std::string, float>& getFloatUniforms() const { return _floats; }
    // Applies the stored uniforms to the bound program.
    void apply();

private:
    GLProgramState() = default;
    friend struct Creator;
    GLProgram* _program = nullptr; // retained
    std::map<std::string, float> _floats;
};

} // namespace eng
