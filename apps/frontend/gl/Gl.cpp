#include "gl/Gl.h"

#include <vector>

namespace cl::frontend::gl {

namespace {

ProcLoader g_loader = nullptr;
bool g_es = false;

}  // namespace

bool Load(ProcLoader loader, bool es, std::string& error) {
    g_loader = loader;
    g_es = es;
#define CL_GL_LOAD(name, symbol)                              \
    name = reinterpret_cast<decltype(name)>(loader(#symbol)); \
    if (name == nullptr) {                                    \
        error = "OpenGL function " #symbol " is missing";     \
        return false;                                         \
    }
    CL_GL_FUNCTIONS(CL_GL_LOAD)
#undef CL_GL_LOAD
    return true;
}

void* GetProc(const char* name) {
    return g_loader != nullptr ? g_loader(name) : nullptr;
}

bool IsEs() {
    return g_es;
}

std::string ShaderHeader() {
    // highp: world positions run to a few thousand units, beyond what mediump holds.
    return IsEs() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                  : "#version 330 core\n";
}

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    const GLuint shader = CreateShader(kind);
    const char* text = source.c_str();
    ShaderSource(shader, 1, &text, nullptr);
    CompileShader(shader);
    GLint ok = 0;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
        GetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string& error) {
    const std::string header = ShaderHeader();
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexBody, error);
    if (vs == 0) {
        return 0;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
    if (fs == 0) {
        DeleteShader(vs);
        return 0;
    }
    const GLuint program = CreateProgram();
    AttachShader(program, vs);
    AttachShader(program, fs);
    LinkProgram(program);
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
        GetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        DeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace cl::frontend::gl
