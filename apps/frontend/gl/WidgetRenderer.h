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
// What stays the same from frame to frame (a menu standing still, the HUD's panels and labels
// while its numbers change) is painted once into a layer of its own, over nothing, and from then
// on laid over the scene as a few rectangles rather than drawn again triangle by triangle. The
// draw data is compared in parts: each draw list, cut further at its callback commands (the
// painter begins each widget with one, keyed by the widget). Around a part that changes, and
// around what the layer shows of a part changed or gone since it was painted, the layer is not
// laid: in that hole everything reaching there is drawn directly, in ImGui's order, inside the
// hole alone. A part that has stood still again joins the layer, which is painted anew only
// around it. The layer holds colours already weighted by their alpha, so laying it over the scene
// composes the same blends; only the rounding to 8 bits happens at other steps, a level or two on
// some translucent pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "gl/Gl.h"

namespace cl::frontend {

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

// Pixels [x0, x1) x [y0, y1) of the framebuffer, from the top left.
struct PixelRect {
    int x0, y0, x1, y1;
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
    // Prepare and Draw in one.
    void Render(const ImDrawData& data, int fbWidth, int fbHeight);
    // Takes the frame's draw data: compares it with the last, uploads what is drawn directly and
    // paints the layer where parts join it. Best called before the scene is drawn: the layer's
    // copy then waits for the layer alone, not for the scene as well.
    void Prepare(const ImDrawData& data, int fbWidth, int fbHeight);
    // Draws what Prepare took over the framebuffer bound now: the layer, then the holes.
    void Draw();
    // Draws `data` into a framebuffer of a pixel or two every way: directly, and through a layer
    // painted whole and in a piece; then forgets it. A software driver builds its shader variants
    // for each on first use, milliseconds that would otherwise fall in the first frame that shows
    // a still screen.
    void WarmUp(const ImDrawData& data);
    [[nodiscard]] int drawCalls() const { return drawCalls_; }
    // Frames a screen must stand still before it is laid from a layer, at the least.
    static constexpr int kStillFramesBeforeLayer = 2;
    // Whether the last frame laid any of its widgets from the layer, and how many layers have
    // been painted.
    [[nodiscard]] bool drewLayer() const { return drewLayer_; }
    [[nodiscard]] int layersPainted() const { return layersPainted_; }
    // Of them, those painted anew only in pieces, around the parts that joined.
    [[nodiscard]] int layersPaintedInPieces() const { return piecewisePaints_; }
    // Draws the last frame made directly (in the holes, or all of them without a layer).
    [[nodiscard]] int directDraws() const { return directDraws_; }
    // Pixels the layer is laid over, as last laid out.
    [[nodiscard]] long laidPixels() const { return laidPixels_; }

    // Text samples a one-channel copy of the font atlas, a quarter of the bytes of ImGui's RGBA
    // texture (white with the coverage as alpha) and the same colour; false samples ImGui's.
    bool atlasAsCoverage = true;

    // Checking: each frame Draw also draws what it drew (layer and holes) and the frame's draw
    // data painted whole, directly, into framebuffers of its own over one opaque colour, reads
    // both back and compares them. The draw data Prepare took must still be alive then (ImGui's
    // stays until its next frame). Two reads of the whole frame each frame; nothing when off.
    // The first frame that differs by more than the layer's rounding is kept in mismatch();
    // later ones are not compared.
    bool checkFrames = false;
    // Bytes may differ by this much: blending over nothing first rounds at other steps.
    static constexpr int kCheckTolerance = 2;
    struct Mismatch {
        unsigned frame = 0;          // Prepare calls from the renderer's first, counted from 1
        int x = 0, y = 0;            // the first pixel that differs, by rows from the top left
        const void* part = nullptr;  // the part painted last of those reaching it, if any
        bool laid = false;           // that part was laid from the layer (else drawn directly)
        uint8_t drawn[4] = {}, whole[4] = {};
        long pixels = 0;  // pixels that differ in the frame
        int width = 0, height = 0;
        std::vector<uint8_t> drawnPixels, wholePixels;  // RGBA rows from the top
    };
    [[nodiscard]] const std::optional<Mismatch>& mismatch() const { return mismatch_; }
    // Frames compared so far.
    [[nodiscard]] long checkedFrames() const { return checkedFrames_; }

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
        void (*copyTexSubImage2D)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei,
                                  GLsizei) = nullptr;
    };
    enum { kSolid, kTextured, kCoverage, kLayer, kPrograms };
    // Frames a part must be the same as the last before it joins the layer. Painting it in costs
    // about a frame of what lies around it; a part that changes again sooner (a number that
    // changes every few frames) doubles its own wait, up to about a second, and one that stays
    // brings it back to the least.
    static constexpr int kLayerAfterLeast = kStillFramesBeforeLayer, kLayerAfterMost = 64,
                         kLayerPaysAfter = 4;

    // One part of this frame's draw data: indices [begin, end) of a list, in ImGui's units.
    struct Part {
        const void* key;
        int list;
        unsigned begin, end;
        ImVec4 bounds;  // the first and last pixel columns and rows it can paint: x0, y0, x1, y1
        bool layered;   // laid from the layer this frame
    };
    // A part as the layer holds it.
    struct LaidPart {
        const void* key;
        ImVec4 bounds;
    };
    // What is known of a part across frames.
    struct PartHistory {
        std::vector<unsigned char> drawn;  // its commands, indices and vertices as last drawn
        ImVec4 bounds;                     // as Part::bounds, when last drawn
        int stillFrames = 0;               // frames it has been the same as the one before
        int wait = kLayerAfterLeast;       // still frames before it joins the layer
        int layeredFrames = 0;             // frames laid from the layer since it joined
        int layer = 0;                     // the last layer painted with it (counted from 1)
        unsigned seen = 0;                 // the frame it was last in
    };

    void UploadCoverage(ImFontAtlas& fonts);
    // Cuts the draw data into parts and compares each with what it drew before; true when any
    // part changed, came or went.
    [[nodiscard]] bool CompareParts(const ImDrawData& data);
    // Chooses the parts laid from the layer this frame, and what of the layer is painted anew:
    // nothing, all of it, or the pieces in `dirty` (tile-aligned, around the parts that join it
    // and what it shows of parts changed or gone since it was painted).
    enum class Paint { None, Whole, Pieces };
    [[nodiscard]] Paint ChooseLayered(int fbWidth, int fbHeight, std::vector<PixelRect>& dirty);
    // The holes: tile-aligned rectangles around every part not laid from the layer and, with
    // `stale`, what the layer shows of parts changed or gone since. Whatever lies in a hole is
    // drawn directly, inside it alone; the layer is laid everywhere else.
    void FindHoles(int fbWidth, int fbHeight, bool stale);
    // Flattens the parts to paint into the layer (group 0) and each hole's parts (a group each),
    // or every part (group 1) when there is no layer, and uploads them.
    void Flatten(const ImDrawData& data, int fbHeight, std::span<const PixelRect> dirty,
                 Paint paint);
    [[nodiscard]] std::span<const WidgetDraw> Group(size_t g) const;
    // Draws in order from `vao` (the frame's buffers when 0); with `clip`, only inside it.
    void DrawBatches(const ImFontAtlas& fonts, bool coverage, std::span<const WidgetDraw> draws,
                     const PixelRect* clip = nullptr, GLuint vao = 0);
    // Draw's drawing: the layer and the holes, or everything directly.
    void DrawPrepared();
    // checkFrames: the frame painted whole, flattened apart from the frame's own buffers.
    void FlattenWhole(const ImDrawData& data, int fbHeight);
    // checkFrames: draws the frame both ways and compares them (see checkFrames).
    void CheckFrame();
    // Paints group 0 into the layer, whole or only inside `dirty`; false (and nothing changed)
    // when the driver gives no framebuffer for it.
    [[nodiscard]] bool PaintLayer(const ImFontAtlas& fonts, bool coverage, int fbWidth,
                                  int fbHeight, std::span<const PixelRect> dirty);
    // The rectangles the layer is laid in: its tiles but for the holes.
    void LayOut(int fbWidth, int fbHeight);
    void DrawLayer();
    // The state every widget draw needs, and what is left for the next user.
    void SetState(int fbWidth, int fbHeight);
    void ResetState();
    [[nodiscard]] bool InLayer(const PartHistory& h) const {
        return layerReady_ && h.layer == layersPainted_;
    }

    GLuint programs_[kPrograms] = {}, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint viewports_[kPrograms] = {-1, -1, -1, -1};
    int viewportSize_[2] = {0, 0};      // what the programs' uViewport holds
    GLuint coverage_ = 0;               // the atlas's coverage texture
    ImTextureID coverageOf_ = nullptr;  // the atlas texture it copies
    ScissorFn scissor_ = nullptr;
    int drawCalls_ = 0;
    LayerFns layerFns_;
    // The layer is painted into paintTexture_ and laid from a copy of it, layerTexture_, that is
    // never drawn into: a software driver that keeps past frames' state (llvmpipe) would take a
    // texture once drawn into as still being written, and finish the scene drawn so far before
    // sampling it, every frame.
    GLuint paintTexture_ = 0, layerTexture_ = 0, layerFramebuffer_ = 0, layerVao_ = 0,
           layerVbo_ = 0;
    int layerSize_[2] = {0, 0};
    bool layerReady_ = false;   // holds pictures of the parts in laid_
    bool layerFailed_ = false;  // the framebuffer was refused: draw directly from now on
    bool drewLayer_ = false;
    int layersPainted_ = 0, piecewisePaints_ = 0, directDraws_ = 0;
    GLsizei layerVertices_ = 0;
    long laidPixels_ = 0;
    std::vector<WidgetVertex> vertices_;
    std::vector<uint32_t> indices_;
    // The flattened draws in the buffers, by group (see Flatten).
    std::vector<WidgetDraw> draws_;
    std::vector<size_t> groupStarts_;
    std::vector<PixelRect> holes_;
    bool flattened_ = false;  // the buffers hold this frame's parts
    bool laidOut_ = false;    // the layer's rectangles are laid out for the holes
    bool prepared_ = false;   // Prepare took a frame that Draw has not drawn yet
    int preparedSize_[2] = {0, 0};
    std::vector<Part> parts_;
    std::unordered_map<const void*, PartHistory> history_;
    std::vector<LaidPart> laid_;       // the parts the layer holds pictures of, in order
    std::vector<uint8_t> layerTiles_;  // the tiles the layer paints (kLayerTile pixels square)
    unsigned frame_ = 0;
    // What every part is drawn with: a change here redraws them all.
    ImVec2 lastPos_, lastScale_;
    int lastSize_[2] = {0, 0};
    ImTextureID lastAtlas_ = nullptr;
    bool lastCoverage_ = false;
    // checkFrames: the whole frame's own buffers, the framebuffer both are drawn into, and what
    // was found.
    GLuint checkVao_ = 0, checkVbo_ = 0, checkIbo_ = 0, checkFramebuffer_ = 0,
           checkTextures_[2] = {};
    int checkSize_[2] = {0, 0};
    std::vector<WidgetVertex> wholeVertices_;
    std::vector<uint32_t> wholeIndices_;
    std::vector<WidgetDraw> wholeDraws_;
    const ImDrawData* checkData_ = nullptr;  // the frame Prepare took, to paint whole in Draw
    std::optional<Mismatch> mismatch_;
    long checkedFrames_ = 0;
};

}  // namespace cl::frontend
