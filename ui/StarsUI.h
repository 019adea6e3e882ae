#pragma once
// The five-star strip of the game-over panel: a shader fills the stars up to a score percentile.
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"

namespace eng {
class GLProgram;
class GLProgramState;
} // namespace eng

class StarsUI : public eng::Sprite {
public:
    static StarsUI* create();
    ~StarsUI() override;
    // The strip's picture and, when a GL context can build it, the filling shader.
    bool init() override;

    // fraction 0 … 1 (1 − rank percentage / 100); the shader's "percent" becomes 0.085 … 1.0.
    void setPercentage(float fraction);
    // The value last handed to the shader's "percent" uniform.
    float getPercentUniform() const { return _percent; }
    // Null when no GL context exists or the shader does not build; the strip then draws plain.
    eng::GLProgram* getShaderProgram() const { return _program; }

private:
    StarsUI() = default;
    friend struct eng::Creator;
    void applyPercent(float value);

    eng::GLProgram* _program = nullptr;    // retained
    eng::GLProgramState* _state = nullptr; // retained
    float _percent = 0;
};
