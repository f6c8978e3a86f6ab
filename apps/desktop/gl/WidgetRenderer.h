#pragma once
// Draws the widgets' ImGui draw data from one vertex and one index buffer, uploaded once a frame.
//
// A software rasteriser pays for every pixel a triangle touches, so triangles are drawn three
// ways: solid colour at full alpha without blending, solid colour blended, and textured (text)
// blended; only text samples the font atlas. ImGui's clip rectangles become the scissor.
// Triangles of one kind, clip rectangle and texture are gathered into one draw, moving a shape
// past later ones only where their bounds do not overlap, so every pixel is painted in ImGui's
// order and looks as before.
//
// A frame that stays the same (a menu standing still) is painted once into a layer of its own,
// over nothing, and from then on laid over the scene as a few rectangles rather than drawn again
// triangle by triangle. The layer holds colours already weighted by their alpha, so laying it
// over the scene composes the same blends; only the rounding to 8 bits happens at other steps, a
// level or two on some translucent pixels.

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "gl/Gl.h"

namespace cl::desktop {

// One widget vertex as uploaded, in framebuffer pixels from the top left.
struct WidgetVertex {
    float x, y, u, v;
    uint32_t color;
};

enum class WidgetShade : uint8_t {
    Opaque,    // solid colour, alpha 255 at every corner: written without blending
    Solid,     // solid colour, blended
    Textured,  // samples its texture, blended
};

// A run of indices drawn with one shade, texture and scissor rectangle.
struct WidgetDraw {
    WidgetShade shade;
    ImTextureID texture;
    int scissor[4];  // x, y, width, height from the bottom left, as glScissor takes them
    uint32_t first, count;
};

// Lays the draw data out as one vertex and one index list, in framebuffer pixels, and groups its
// triangles into draws. A triangle on the `atlas` texture whose three uvs are `whiteUv` (its
// white texel) is a solid colour. Commands and shapes that clip everything away are left out.
void FlattenDrawData(const ImDrawData& data, int fbWidth, int fbHeight, ImTextureID atlas,
                     ImVec2 whiteUv, std::vector<WidgetVertex>& vertices,
                     std::vector<uint32_t>& indices, std::vector<WidgetDraw>& draws);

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
    // Draws `data` into a framebuffer of 1 x 1 pixels both ways, directly and through a layer, and
    // forgets it: a software driver builds its shader variants for both on first use, a few
    // milliseconds that would otherwise fall in the first frame that shows a still screen.
    void WarmUp(const ImDrawData& data);
    [[nodiscard]] int drawCalls() const { return drawCalls_; }
    // Frames a screen must stand still before it is laid from a layer, at the least.
    static constexpr int kStillFramesBeforeLayer = 2;
    // Whether the last frame was laid over the scene from the layer, and how many layers have
    // been painted.
    [[nodiscard]] bool drewLayer() const { return drewLayer_; }
    [[nodiscard]] int layersPainted() const { return layersPainted_; }

    // Text samples a one-channel copy of the font atlas, a quarter of the bytes of ImGui's RGBA
    // texture (white with the coverage as alpha) and the same colour; false samples ImGui's.
    bool atlasAsCoverage = true;

private:
    using ScissorFn = void (*)(GLint, GLint, GLsizei, GLsizei);
    // What the layer needs beyond the shared entry points; all null when one is missing.
    struct LayerFns {
        void (*genFramebuffers)(GLsizei, GLuint*) = nullptr;
        void (*deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
        void (*framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
        GLenum (*checkFramebufferStatus)(GLenum) = nullptr;
        void (*getIntegerv)(GLenum, GLint*) = nullptr;
        void (*clearBufferfv)(GLenum, GLint, const GLfloat*) = nullptr;
    };
    enum { kSolid, kTextured, kCoverage, kLayer, kPrograms };
    // Frames that must be the same as the last before the layer is painted. A layer pays for
    // itself after a few frames; one dropped sooner (a HUD whose numbers change every few frames)
    // doubles the wait, up to about a second, and one that lasts brings it back to the least.
    static constexpr int kLayerAfterLeast = kStillFramesBeforeLayer, kLayerAfterMost = 64,
                         kLayerPaysAfter = 4;

    void UploadCoverage(ImFontAtlas& fonts);
    void DrawBatches(const ImFontAtlas& fonts, bool coverage);
    // Paints the draws into the layer and lays out the rectangles it covers; false (and nothing
    // changed) when the driver gives no framebuffer for it.
    [[nodiscard]] bool PaintLayer(const ImFontAtlas& fonts, bool coverage, int fbWidth,
                                  int fbHeight);
    void DrawLayer();
    // Forgets the layer, and from how long it served how long to wait before the next one.
    void DropLayer();
    // Whether the draw data is the one last flattened (and uploaded); remembers it when not.
    [[nodiscard]] bool SameAsLast(const ImDrawData& data, int fbWidth, int fbHeight,
                                  ImTextureID atlas);

    struct ListCopy {
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<ImDrawCmd> commands;
    };

    GLuint programs_[kPrograms] = {}, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint viewports_[kPrograms] = {-1, -1, -1, -1};
    int viewportSize_[2] = {0, 0};      // what the programs' uViewport holds
    GLuint coverage_ = 0;               // the atlas's coverage texture
    ImTextureID coverageOf_ = nullptr;  // the atlas texture it copies
    ScissorFn scissor_ = nullptr;
    int drawCalls_ = 0;
    LayerFns layerFns_;
    GLuint layerTexture_ = 0, layerFramebuffer_ = 0, layerVao_ = 0, layerVbo_ = 0;
    int layerSize_[2] = {0, 0};
    bool layerReady_ = false;     // holds the frame in the buffers
    bool layerCoverage_ = false;  // painted with the one-channel atlas
    bool layerFailed_ = false;    // the framebuffer was refused: draw directly from now on
    bool drewLayer_ = false;
    int unchangedFrames_ = 0;
    int layerAfter_ = kLayerAfterLeast;  // unchanged frames before the next layer is painted
    int layerUses_ = 0;                  // frames laid from the current layer
    int layersPainted_ = 0;
    GLsizei layerVertices_ = 0;
    std::vector<WidgetVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<WidgetDraw> draws_;
    // What was last flattened and is in the buffers.
    std::vector<ListCopy> last_;
    ImVec2 lastPos_, lastScale_;
    int lastSize_[2] = {0, 0};
    ImTextureID lastAtlas_ = nullptr;
};

}  // namespace cl::desktop
