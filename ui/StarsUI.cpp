#include "ui/StarsUI.h"

#include "engine/store/FileUtils.h"
#include "engine/render/GLProgram.h"

StarsUI* StarsUI::create() {
    return eng::createInitialized<StarsUI>();
}

bool StarsUI::init() {
    initWithFile("assets/sprites/go_stars.png");

    const std::string fragment = eng::FileUtils::getInstance()->getStringFromFile("assets/starShader.fsh");
    if (!fragment.empty())
        _program = eng::GLProgram::createWithByteArrays(eng::GLProgram::getStandardVertexShader(),
                                                        fragment.c_str(), "starShader");
    if (_program) {
        _program->retain();
        _program->bindAttribLocation(eng::GLProgram::kAttributeNamePosition,
                                     eng::GLProgram::kVertexAttribPosition);
        _program->bindAttribLocation(eng::GLProgram::kAttributeNameColor, eng::GLProgram::kVertexAttribColor);
        _program->bindAttribLocation(eng::GLProgram::kAttributeNameTexCoord,
                                     eng::GLProgram::kVertexAttribTexCoord);
        if (_program->link()) {
            _program->use();
            _state = eng::GLProgramState::create(_program);
            _state->retain();
        }
    }
    applyPercent(0.4f);
    if (_state) setGLProgramState(_state);
    return true;
}

StarsUI::~StarsUI() {
    if (_state) _state->release();
    if (_program) _program->release();
}

void StarsUI::setPercentage(float fraction) {
    applyPercent(fraction * 0.915f + 0.085f);
}

void StarsUI::applyPercent(float value) {
    _percent = value;
    if (!_state) return;
    // The renderer applies the stored uniforms whenever the strip is drawn.
    _state->setUniformFloat("percent", value);
}
