#include "sdl/SdlGl.h"

#include <SDL.h>

#include "gl/Gl.h"

namespace cl::frontend {

bool LoadGlThroughSdl(std::string& error) {
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    const auto loader = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    return gl::Load(loader, profile == SDL_GL_CONTEXT_PROFILE_ES, error);
}

}  // namespace cl::frontend
