#pragma once
// OpenGL entry points for the renderer, loaded at run time through the loader the host hands in,
// so the same code runs on a desktop OpenGL 3.3 core context, an OpenGL ES 3.0 context (phones) and
// WebGL2. Only the functions the renderer uses are listed; call them as gl::Name(...). The ES 3.0
// header gives the types and constants: every one used here means the same on desktop OpenGL.
//
// Shaders are written in the subset shared by GLSL 3.30 core and GLSL ES 3.00 and get their
// version line from ShaderHeader(), chosen from the context actually created.

#include <string>

#include <GLES3/gl3.h>  // prototypes only give the loader its pointer types

namespace cl::frontend::gl {

#define CL_GL_FUNCTIONS(X)                                  \
    X(ActiveTexture, glActiveTexture)                       \
    X(AttachShader, glAttachShader)                         \
    X(BindBuffer, glBindBuffer)                             \
    X(BindBufferBase, glBindBufferBase)                     \
    X(BindFramebuffer, glBindFramebuffer)                   \
    X(BindTexture, glBindTexture)                           \
    X(BindVertexArray, glBindVertexArray)                   \
    X(BlendEquation, glBlendEquation)                       \
    X(BlendFunc, glBlendFunc)                               \
    X(BlendFuncSeparate, glBlendFuncSeparate)               \
    X(BufferData, glBufferData)                             \
    X(BufferSubData, glBufferSubData)                       \
    X(Clear, glClear)                                       \
    X(ClearColor, glClearColor)                             \
    X(CompileShader, glCompileShader)                       \
    X(CreateProgram, glCreateProgram)                       \
    X(CreateShader, glCreateShader)                         \
    X(CullFace, glCullFace)                                 \
    X(DeleteBuffers, glDeleteBuffers)                       \
    X(DeleteProgram, glDeleteProgram)                       \
    X(DeleteShader, glDeleteShader)                         \
    X(DeleteTextures, glDeleteTextures)                     \
    X(DeleteVertexArrays, glDeleteVertexArrays)             \
    X(DepthFunc, glDepthFunc)                               \
    X(DepthMask, glDepthMask)                               \
    X(Disable, glDisable)                                   \
    X(DisableVertexAttribArray, glDisableVertexAttribArray) \
    X(DrawArrays, glDrawArrays)                             \
    X(DrawElements, glDrawElements)                         \
    X(DrawElementsInstanced, glDrawElementsInstanced)       \
    X(Enable, glEnable)                                     \
    X(EnableVertexAttribArray, glEnableVertexAttribArray)   \
    X(Finish, glFinish)                                     \
    X(FrontFace, glFrontFace)                               \
    X(GenBuffers, glGenBuffers)                             \
    X(GenTextures, glGenTextures)                           \
    X(GenVertexArrays, glGenVertexArrays)                   \
    X(GenerateMipmap, glGenerateMipmap)                     \
    X(GetError, glGetError)                                 \
    X(GetProgramInfoLog, glGetProgramInfoLog)               \
    X(GetProgramiv, glGetProgramiv)                         \
    X(GetShaderInfoLog, glGetShaderInfoLog)                 \
    X(GetShaderiv, glGetShaderiv)                           \
    X(GetString, glGetString)                               \
    X(GetUniformBlockIndex, glGetUniformBlockIndex)         \
    X(GetUniformLocation, glGetUniformLocation)             \
    X(LinkProgram, glLinkProgram)                           \
    X(PixelStorei, glPixelStorei)                           \
    X(ReadBuffer, glReadBuffer)                             \
    X(ReadPixels, glReadPixels)                             \
    X(ShaderSource, glShaderSource)                         \
    X(TexImage2D, glTexImage2D)                             \
    X(TexParameteri, glTexParameteri)                       \
    X(Uniform1f, glUniform1f)                               \
    X(Uniform1i, glUniform1i)                               \
    X(Uniform2f, glUniform2f)                               \
    X(Uniform3f, glUniform3f)                               \
    X(Uniform4f, glUniform4f)                               \
    X(UniformBlockBinding, glUniformBlockBinding)           \
    X(UniformMatrix3fv, glUniformMatrix3fv)                 \
    X(UniformMatrix4fv, glUniformMatrix4fv)                 \
    X(UseProgram, glUseProgram)                             \
    X(VertexAttrib4f, glVertexAttrib4f)                     \
    X(VertexAttribDivisor, glVertexAttribDivisor)           \
    X(VertexAttribPointer, glVertexAttribPointer)           \
    X(Viewport, glViewport)

#define CL_GL_DECLARE(name, symbol) inline decltype(&::symbol) name = nullptr;
CL_GL_FUNCTIONS(CL_GL_DECLARE)
#undef CL_GL_DECLARE

// The host's way to find an entry point of the current context by name; null when it is absent.
using ProcLoader = void* (*)(const char* name);

// Loads every entry point through `loader`; `es` tells whether the context is OpenGL ES or WebGL2
// (it decides the shader header). False (with the missing name in `error`) when one is absent;
// nothing may be drawn then.
[[nodiscard]] bool Load(ProcLoader loader, bool es, std::string& error);

// An entry point not in the list above, through the loader given to Load; null before Load.
[[nodiscard]] void* GetProc(const char* name);

// Whether the current context is OpenGL ES or WebGL2.
[[nodiscard]] bool IsEs();

// "#version 330 core" or "#version 300 es" with default precisions, plus a newline.
[[nodiscard]] std::string ShaderHeader();

// Compiles and links a program from vertex and fragment bodies (without version lines). Returns 0
// and fills `error` with the compiler's log on failure.
[[nodiscard]] GLuint BuildProgram(const char* vertexBody, const char* fragmentBody,
                                  std::string& error);

}  // namespace cl::frontend::gl
