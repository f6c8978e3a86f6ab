#include "gl/Screenshot.h"

#include <algorithm>

#include "gl/Gl.h"

#include <stb_image_write.h>  // the implementation comes with libstb

namespace cl::frontend {

std::vector<uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's first row is the bottom one; images start at the top.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y) {
        std::swap_ranges(pixels.begin() + std::ptrdiff_t(size_t(y) * row),
                         pixels.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                         pixels.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
    }
    // The window has no use for alpha; a screenshot should not come out see-through.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return pixels;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        return false;
    }
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace cl::frontend
