#pragma once
// The renderer's OpenGL entry points from SDL's current context (gl/Gl.h takes its loader from
// the host): SDL finds them on a desktop driver and in the browser's WebGL2 alike.

#include <string>

namespace cl::frontend {

// Loads gl/Gl.h's functions through SDL_GL_GetProcAddress for the current context; false with the
// missing name in `error`.
[[nodiscard]] bool LoadGlThroughSdl(std::string& error);

}  // namespace cl::frontend
