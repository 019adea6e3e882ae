/*
 * Turns a pair of shader sources into a linked GL program and keeps it usable when the GL context
 * is replaced. Sources and attribute bindings are stored on the CPU side, so a program made
 * without a context, or for an earlier one, can be built again from them. Each GL path compares
 * the stored generation with the current one: linking and using rebuild on a mismatch, while
 * uniform lookups give up. A program state holds float values by name and sends them to whichever
 * program is bound, so the program must be in use before they are applied.
 */
#include "engine/render/GLProgram.h"

#include "engine/base/Log.h"
#include "engine/render/GLSupport.h"

#include <GLES2/gl2.h>

#include <regex>

namespace eng {

const char* GLProgram::getStandardVertexShader() {
    return "attribute vec4 a_position;\n"
           "attribute vec4 a_color;\n"
           "attribute vec2 a_texCoord;\n"
           "varying lowp vec4 v_fragmentColor;\n"
           "varying mediump vec2 v_texCoord;\n"
           "void main() {\n"
           "    gl_Position = a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "    v_texCoord = a_texCoord;\n"
           "}\n";
}

// Vertex colour and texel are multiplied on all four channels, so a white, opaque vertex leaves
// the texel unchanged.
const char* GLProgram::getStandardFragmentShader() {
    return "precision lowp float;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "uniform sampler2D CC_Texture0;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
           "}\n";
}

namespace {

// Fragment shaders written for the engine may rely on a default precision and on the sampler
// being declared for them; add what is missing, after a #version line if there is one.
std::string prepareFragmentSource(const std::string& src) {
    std::string prefix;
    // GLSL ES gives fragment shaders no default float precision, so unqualified floats would not
    // compile without this line.
    if (src.find("precision") == std::string::npos) prefix += "precision mediump float;\n";
    static const std::regex samplerDecl("sampler2D\\s+CC_Texture0");
    // The pattern starts at the type, so a declaration with a qualifier, such as "uniform lowp
    // sampler2D CC_Texture0", also counts and is not repeated.
    if (src.find("CC_Texture0") != std::string::npos && !std::regex_search(src, samplerDecl))
        prefix += "uniform sampler2D CC_Texture0;\n";
    if (prefix.empty()) return src;
    size_t start = src.find_first_not_of(" \t\r\n");
    // Only blanks and comments may precede #version. For "#version 100\nvoid main..." the
    // additions go right after the first newline.
    if (start != std::string::npos && src.compare(start, 8, "#version") == 0) {
        size_t eol = src.find('\n', start);
        if (eol == std::string::npos) return src + "\n" + prefix;
        return src.substr(0, eol + 1) + prefix + src.substr(eol + 1);
    }
    return prefix + src;
}

// Returns a shader the caller owns, or 0, which GL never uses as a shader name.
GLuint compile(GLenum type, const std::string& src, const std::string& name) {
    GLuint s = glCreateShader(type);
    if (!s) return 0;
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {0};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        ENG_ERROR("shader '%s': %s shader does not compile: %s", name.c_str(),
                  type == GL_VERTEX_SHADER ? "vertex" : "fragment", buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                           const std::string& name) {
    if (!vertexSource || !fragmentSource) {
        ENG_ERROR("shader '%s': missing source", name.c_str());
        return nullptr;
    }
    return createInitializedWith<GLProgram>(
        [&](GLProgram& p) { return p.initWithSources(vertexSource, fragmentSource, name); });
}

bool GLProgram::initWithSources(const char* vertexSource, const char* fragmentSource,
                                const std::string& name) {
    _name = name;
    _vertSource = vertexSource;
    _fragSource = prepareFragmentSource(fragmentSource);
    // Success here only means the sources are stored; compile errors then surface at the first
    // link or use with a context.
    if (!gl::isReady()) return true;
    _glGeneration = gl::generation();
    _vertShader = compile(GL_VERTEX_SHADER, _vertSource, name);
    _fragShader = _vertShader ? compile(GL_FRAGMENT_SHADER, _fragSource, name) : 0;
    if (!_vertShader || !_fragShader) return false;
    _program = glCreateProgram();
    glAttachShader(_program, _vertShader);
    glAttachShader(_program, _fragShader);
    return true;
}

GLProgram::~GLProgram() {
    // Names from an earlier context may by now belong to other objects, so they are deleted only
    // in the context that made them.
    if (gl::isReady() && _glGeneration == gl::generation()) {
        if (_program) glDeleteProgram(_program);
        if (_vertShader) glDeleteShader(_vertShader);
        if (_fragShader) glDeleteShader(_fragShader);
    }
}

void GLProgram::bindAttribLocation(const char* attributeName, unsigned index) {
    if (!attributeName) return;
    // Recorded even when no program exists yet, because a rebuild replays the list. GL applies a
    // binding at the next link, so bind before linking.
    _bindings.emplace_back(attributeName, index);
    if (_program && _glGeneration == gl::generation() && gl::isReady())
        glBindAttribLocation(_program, index, attributeName);
}

bool GLProgram::build() {
    // Both callers come here only after a generation mismatch, so the old names are dropped
    // without being deleted.
    _program = _vertShader = _fragShader = 0;
    _linked = false;
    _uniformsSet = false;
    _uniformCache.clear();
    _vertShader = compile(GL_VERTEX_SHADER, _vertSource, _name);
    _fragShader = _vertShader ? compile(GL_FRAGMENT_SHADER, _fragSource, _name) : 0;
    // Stored before the failure check, so a shader that does not compile is tried and logged once
    // per context instead of at every use.
    _glGeneration = gl::generation();
    if (!_vertShader || !_fragShader) return false;
    _program = glCreateProgram();
    glAttachShader(_program, _vertShader);
    glAttachShader(_program, _fragShader);
    for (auto& [attr, index] : _bindings)
        glBindAttribLocation(_program, index, attr.c_str());
    if (!_linkRequested) return true;
    // The generation now matches, so link goes on to the GL link instead of calling build again.
    return link();
}

bool GLProgram::link() {
    _linkRequested = true;
    if (!gl::isReady()) return true; // linked when first used with a context
    if (_glGeneration != gl::generation()) return build();
    if (!_program) return false;
    glLinkProgram(_program);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    // Linking may move uniform locations and resets uniform values, so both the cache and the
    // sampler flag start over.
    _uniformCache.clear();
    _uniformsSet = false;
    if (!ok) {
        char buf[1024] = {0};
        glGetProgramInfoLog(_program, sizeof buf - 1, nullptr, buf);
        ENG_ERROR("shader '%s': program does not link: %s", _name.c_str(), buf);
        _linked = false;
        return false;
    }
    _linked = true;
    return true;
}

void GLProgram::use() {
    if (!gl::isReady()) return;
    if (_glGeneration != gl::generation()) {
        _linkRequested = true;
        build();
    }
    if (_linked) glUseProgram(_program);
}

void GLProgram::updateUniforms() {
    if (!gl::isReady() || !_linked || _glGeneration != gl::generation() || _uniformsSet) return;
    int loc = getUniformLocation("CC_Texture0");
    if (loc >= 0) {
        // glUniform1i writes to the bound program, so this one is bound first, and it stays bound
        // afterwards. The sampler reads texture unit 0.
        glUseProgram(_program);
        glUniform1i(loc, 0);
    }
    _uniformsSet = true;
}

int GLProgram::getUniformLocation(const std::string& name) {
    if (!gl::isReady() || !_linked || _glGeneration != gl::generation()) return -1;
    auto it = _uniformCache.find(name);
    if (it != _uniformCache.end()) return it->second;
    int loc = glGetUniformLocation(_program, name.c_str());
    // A result of -1 is cached too, so an absent name costs one GL query per link.
    _uniformCache[name] = loc;
    return loc;
}

void GLProgram::setUniformLocationWith1f(int location, float value) {
    if (location < 0 || !gl::isReady() || !_linked) return;
    glUseProgram(_program);
    glUniform1f(location, value);
}

GLProgramState* GLProgramState::create(GLProgram* program) {
    return createInitializedWith<GLProgramState>([&](GLProgramState& state) {
        if (!program) return false;
        state._program = program;
        program->retain();
        return true;
    });
}

GLProgramState::~GLProgramState() {
    if (_program) _program->release();
}

// Touches no GL: the value waits for apply, so states sharing one program can hold different
// values.
void GLProgramState::setUniformFloat(const std::string& name, float value) {
    _floats[name] = value;
}

float GLProgramState::getUniformFloat(const std::string& name, float fallback) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? fallback : it->second;
}

void GLProgramState::apply() {
    if (!_program) return;
    for (auto& [name, value] : _floats) {
        int loc = _program->getUniformLocation(name);
        // Names the program lacks are skipped but stay stored.
        if (loc >= 0) glUniform1f(loc, value);
    }
}

} // namespace eng
