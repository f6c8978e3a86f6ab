#pragma once
// Screenshots: the pixels of the frame just drawn (before it is shown), written as PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace cl::frontend {

// Reads the current framebuffer's colour as RGBA rows, top row first.
[[nodiscard]] std::vector<uint8_t> ReadFramebuffer(int width, int height);

// Writes RGBA rows (top first) as a PNG; false when the file cannot be written.
[[nodiscard]] bool WritePng(const std::string& path, int width, int height,
                            const std::vector<uint8_t>& rgba);

}  // namespace cl::frontend
