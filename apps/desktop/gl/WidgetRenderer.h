#pragma once
// Draws the widgets' ImGui draw data in one vertex buffer: every draw list's vertices and indices
// go up in one upload per frame, and each vertex carries its command's clip rectangle (the
// fragment shader drops what lies outside it), so commands only need a draw of their own where
// the texture changes. With everything on the font atlas that is one draw.

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "gl/Gl.h"

namespace cl::desktop {

// One widget vertex as uploaded: ImGui's vertex plus its clip rectangle in framebuffer pixels
// (x0, y0, x1, y1 from the bottom left, as the scissor test would take it).
struct WidgetVertex {
    float x, y, u, v;
    uint32_t color;
    float clip[4];
};

// A run of indices drawn with one texture.
struct WidgetDraw {
    ImTextureID texture;
    uint32_t first, count;
};

// Lays the draw data out as one vertex and one index list, in framebuffer pixels. Commands that
// clip everything away are left out; neighbouring commands on the same texture share a draw.
void FlattenDrawData(const ImDrawData& data, int fbWidth, int fbHeight,
                     std::vector<WidgetVertex>& vertices, std::vector<uint32_t>& indices,
                     std::vector<WidgetDraw>& draws);

class WidgetRenderer {
public:
    WidgetRenderer() = default;
    ~WidgetRenderer();
    WidgetRenderer(const WidgetRenderer&) = delete;
    WidgetRenderer& operator=(const WidgetRenderer&) = delete;

    // Needs a current context with the entry points loaded; false with a message when the
    // shaders do not build.
    [[nodiscard]] bool Init(std::string& error);
    void Render(const ImDrawData& data, int fbWidth, int fbHeight);
    [[nodiscard]] int drawCalls() const { return drawCalls_; }

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint viewportLoc_ = -1;
    int drawCalls_ = 0;
    std::vector<WidgetVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<WidgetDraw> draws_;
};

}  // namespace cl::desktop
