#include "gl/WidgetRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "Options.h"
#include "gl/ProceduralTextures.h"
#include "gl/SceneWalk.h"
#include "play/Session.h"
#include "sdl/SdlGl.h"
#include "support/EngineFixture.h"
#include "widgets/PointerInput.h"
#include "widgets/WidgetLayout.h"
#include "widgets/WidgetPainter.h"

namespace cl::frontend {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A reference rasteriser for comparing the flattened draws with ImGui's own order. Pixel centres
// are tested in 1/256-pixel fixed point with a tie rule, so two triangles sharing an edge never
// both cover a pixel; colours are blended in doubles with the blend function the renderer uses;
// textures are sampled at the nearest texel of the font atlas.
class Picture {
public:
    Picture(const unsigned char* atlas, int atlasWidth, int atlasHeight)
        : atlas_(atlas), aw_(atlasWidth), ah_(atlasHeight), px_(size_t(kWidth) * kHeight) {}

    // `scissor` as glScissor takes it (from the bottom left).
    void Triangle(const WidgetVertex& a, const WidgetVertex& b, const WidgetVertex& c,
                  const int scissor[4], bool blend, bool textured) {
        const auto fix = [](float v) { return int64_t(std::llround(double(v) * 256.0)); };
        int64_t x[3] = {fix(a.x), fix(b.x), fix(c.x)}, y[3] = {fix(a.y), fix(b.y), fix(c.y)};
        const WidgetVertex* v[3] = {&a, &b, &c};
        int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (area == 0) {
            return;
        }
        if (area < 0) {
            std::swap(x[1], x[2]);
            std::swap(y[1], y[2]);
            std::swap(v[1], v[2]);
            area = -area;
        }
        const int left = std::max(scissor[0], 0), right = std::min(scissor[0] + scissor[2], kWidth);
        const int top = std::max(kHeight - scissor[1] - scissor[3], 0);
        const int bottom = std::min(kHeight - scissor[1], kHeight);
        const auto lo = [](int64_t a0, int64_t a1, int64_t a2) {
            return int(std::min({a0, a1, a2}) / 256) - 1;
        };
        const auto hi = [](int64_t a0, int64_t a1, int64_t a2) {
            return int(std::max({a0, a1, a2}) / 256) + 1;
        };
        for (int row = std::max(top, lo(y[0], y[1], y[2]));
             row < std::min(bottom, hi(y[0], y[1], y[2])); ++row) {
            for (int col = std::max(left, lo(x[0], x[1], x[2]));
                 col < std::min(right, hi(x[0], x[1], x[2])); ++col) {
                const int64_t px = int64_t(col) * 256 + 128, py = int64_t(row) * 256 + 128;
                double w[3];
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const int i = (e + 1) % 3, j = (e + 2) % 3;
                    const int64_t dx = x[j] - x[i], dy = y[j] - y[i];
                    const int64_t f = dx * (py - y[i]) - dy * (px - x[i]);
                    // On an edge: only the side the edge faces owns the pixel.
                    inside = f > 0 || (f == 0 && (dy < 0 || (dy == 0 && dx > 0)));
                    w[e] = double(f) / double(area);
                }
                if (inside) {
                    Shade(px_[size_t(row) * kWidth + size_t(col)], v, w, blend, textured);
                }
            }
        }
    }

    // The largest difference in any channel.
    [[nodiscard]] double Difference(const Picture& o) const {
        double d = 0.0;
        for (size_t i = 0; i < px_.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                d = std::max(d, std::abs(px_[i][size_t(k)] - o.px_[i][size_t(k)]));
            }
        }
        return d;
    }

    [[nodiscard]] bool Blank() const { return Difference(Picture(atlas_, aw_, ah_)) == 0.0; }

private:
    void Shade(std::array<double, 4>& dst, const WidgetVertex* const v[3], const double w[3],
               bool blend, bool textured) const {
        std::array<double, 4> src{};
        double u = 0.0, t = 0.0;
        for (int k = 0; k < 3; ++k) {
            for (int ch = 0; ch < 4; ++ch) {
                src[size_t(ch)] += w[k] * double(v[k]->color >> (8 * ch) & 0xFF) / 255.0;
            }
            u += w[k] * double(v[k]->u);
            t += w[k] * double(v[k]->v);
        }
        if (textured) {
            const int tx = std::clamp(int(u * aw_), 0, aw_ - 1);
            const int ty = std::clamp(int(t * ah_), 0, ah_ - 1);
            for (int ch = 0; ch < 4; ++ch) {
                src[size_t(ch)] *=
                    double(atlas_[(size_t(ty) * aw_ + size_t(tx)) * 4 + size_t(ch)]) / 255.0;
            }
        }
        if (!blend) {
            dst = src;
            return;
        }
        for (int ch = 0; ch < 3; ++ch) {
            dst[size_t(ch)] = src[size_t(ch)] * src[3] + dst[size_t(ch)] * (1.0 - src[3]);
        }
        dst[3] = src[3] + dst[3] * (1.0 - src[3]);
    }

    const unsigned char* atlas_;
    int aw_, ah_;
    std::vector<std::array<double, 4>> px_;
};

// ImGui with the game's fonts, one frame open.
// A shipped scene's widgets as the window gets them: booted by the game's own session and
// stepped for a second. The session owns what the list points into.
struct ShippedWidgets {
    ShippedWidgets(const char* startScene, int level) {
        play::SessionOptions so;
        so.dataDir = dir.path().string();
        so.startScene = startScene;
        so.level = level;
        session = std::make_unique<play::Session>(so);
        std::string error;
        booted = session->Boot(error);
        EXPECT_TRUE(booted) << error;
        for (int i = 0; booted && i < 60; ++i) {
            session->engine().Step(1.0f / 60.0f);
        }
        if (booted) {
            walk.Collect(session->engine());
            widgets.Collect(walk.canvases);
        }
    }
    testing::TempDir dir;
    std::unique_ptr<play::Session> session;
    bool booted = false;
    SceneWalk walk;
    WidgetList widgets;
};

class WidgetFlattenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.IniFilename = nullptr;
        std::string warning;
        fonts = LoadFonts(Options{}.fontDir, warning);
        io.Fonts->GetTexDataAsRGBA32(&atlas, &atlasWidth, &atlasHeight);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(7)));
        ImGui::NewFrame();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Renders the frame, flattens it, and checks that the draws paint exactly what ImGui's
    // commands would in their order, and that each draw's shade fits its triangles.
    void FlattenAndCompare() {
        ImGui::Render();
        const ImDrawData& data = *ImGui::GetDrawData();
        const ImFontAtlas& fa = *ImGui::GetIO().Fonts;
        FlattenDrawData(data, kWidth, kHeight, fa.TexID, fa.TexUvWhitePixel, vertices, indices,
                        draws);

        Picture want(atlas, atlasWidth, atlasHeight), got(atlas, atlasWidth, atlasHeight);
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList& list = *data.CmdLists[l];
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                const ImVec4 c = cmd.ClipRect;
                const int scissor[4] = {int(c.x), int(kHeight - c.w), int(c.z - c.x),
                                        int(c.w - c.y)};
                if (scissor[2] <= 0 || scissor[3] <= 0) {
                    continue;  // as ImGui's own backend skips it
                }
                for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                    WidgetVertex t[3];
                    for (unsigned k = 0; k < 3; ++k) {
                        const ImDrawVert& v = list.VtxBuffer[int(
                            cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i + k)])];
                        t[k] = {v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col};
                    }
                    want.Triangle(t[0], t[1], t[2], scissor, true, true);
                }
            }
        }
        uint32_t next = 0;
        for (const WidgetDraw& d : draws) {
            EXPECT_EQ(d.first, next) << "draws follow on in the index buffer";
            next = d.first + d.count;
            ASSERT_LE(next, indices.size());
            for (uint32_t i = d.first; i + 2 < d.first + d.count; i += 3) {
                const WidgetVertex* t[3];
                for (uint32_t k = 0; k < 3; ++k) {
                    ASSERT_LT(indices[i + k], vertices.size());
                    t[k] = &vertices[indices[i + k]];
                    if (d.shade != WidgetShade::Textured) {
                        ASSERT_TRUE(t[k]->u == fa.TexUvWhitePixel.x &&
                                    t[k]->v == fa.TexUvWhitePixel.y)
                            << "an untextured draw holds only solid colours";
                    }
                    if (d.shade == WidgetShade::Opaque) {
                        ASSERT_EQ(t[k]->color >> IM_COL32_A_SHIFT, 0xFFu)
                            << "an unblended draw holds only full alpha";
                    }
                }
                got.Triangle(*t[0], *t[1], *t[2], d.scissor, d.shade != WidgetShade::Opaque,
                             d.shade == WidgetShade::Textured);
            }
        }
        EXPECT_EQ(next, indices.size());
        EXPECT_FALSE(want.Blank());
        EXPECT_LT(want.Difference(got), 1e-9) << "the draws paint what ImGui's commands paint";
    }

    Fonts fonts;
    unsigned char* atlas = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<WidgetVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<WidgetDraw> draws;
};

TEST_F(WidgetFlattenTest, OverlappingShapesKeepTheirOrderAndApartOnesShareDraws) {
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    const ImU32 panel = IM_COL32(20, 28, 41, 235), button = IM_COL32(204, 51, 46, 255);
    // Two panels apart, each with a button and a label: one draw per shade for all of them.
    for (float x : {20.0f, 700.0f}) {
        back->AddRectFilled(ImVec2(x, 20), ImVec2(x + 300, 120), panel, 12);
        back->AddRectFilled(ImVec2(x + 10, 30), ImVec2(x + 150, 110), button, 20);
        DrawTextIn(back, fonts, "BRAKE", 30, ImVec2(x + 10, 30), ImVec2(x + 150, 110),
                   TextAlign::Center, IM_COL32_WHITE, true);
    }
    ASSERT_EQ(back->CmdBuffer.Size, 1);
    const int apart = [&] {
        ImGui::Render();
        const ImFontAtlas& fa = *ImGui::GetIO().Fonts;
        FlattenDrawData(*ImGui::GetDrawData(), kWidth, kHeight, fa.TexID, fa.TexUvWhitePixel,
                        vertices, indices, draws);
        return int(draws.size());
    }();
    // Panels, button insides, button edges (blended), labels: four draws however many widgets.
    EXPECT_EQ(apart, 4);
    ImGui::NewFrame();
    back = ImGui::GetBackgroundDrawList();
    for (float x : {20.0f, 700.0f}) {
        back->AddRectFilled(ImVec2(x, 20), ImVec2(x + 300, 120), panel, 12);
        back->AddRectFilled(ImVec2(x + 10, 30), ImVec2(x + 150, 110), button, 20);
        DrawTextIn(back, fonts, "BRAKE", 30, ImVec2(x + 10, 30), ImVec2(x + 150, 110),
                   TextAlign::Center, IM_COL32_WHITE, true);
    }
    // A translucent cover and an opaque disc over the first label: both must come after it.
    back->AddRectFilled(ImVec2(40, 40), ImVec2(120, 100), IM_COL32(0, 0, 0, 90), 8);
    back->AddCircleFilled(ImVec2(90, 70), 25, IM_COL32(250, 250, 250, 255), 32);
    back->AddCircle(ImVec2(90, 70), 25, IM_COL32(60, 180, 255, 230), 32, 3);
    // A horizontally filled bar and a clip rectangle that shows nothing.
    back->PushClipRect(ImVec2(400.5f, 300.25f), ImVec2(470.75f, 700), true);
    back->AddRectFilled(ImVec2(380, 320), ImVec2(560, 360), button, 20);
    back->PopClipRect();
    back->PushClipRect(ImVec2(300, 500), ImVec2(300, 600), true);
    back->AddRectFilled(ImVec2(300, 500), ImVec2(350, 550), IM_COL32(0, 0, 255, 255));
    back->PopClipRect();
    ImGui::GetForegroundDrawList()->AddText(fonts.regular, 24, ImVec2(500, 500), IM_COL32_WHITE,
                                            "0/2 Central Station");
    FlattenAndCompare();
    bool clipped = false;
    for (const WidgetDraw& d : draws) {
        EXPECT_FALSE(d.scissor[0] == 300 && d.scissor[2] == 0) << "an empty clip draws nothing";
        // What glScissor gets from ImGui's rectangle: whole pixels, counted from the bottom.
        clipped = clipped || (d.scissor[0] == 400 && d.scissor[1] == 720 - 700 &&
                              d.scissor[2] == 70 && d.scissor[3] == 399);
    }
    EXPECT_TRUE(clipped);
}

TEST_F(WidgetFlattenTest, RoundedShapesAreCutIntoCompactTriangles) {
    // ImGui fans a rounded rectangle from one corner, laying slivers across it; a rasteriser
    // shades every block a sliver crosses. The renderer's triangles keep to the shape.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(100, 100), ImVec2(500, 300),
                                                  IM_COL32(20, 28, 41, 255), 20);
    FlattenAndCompare();
    ASSERT_EQ(draws.size(), 2u);  // the opaque inside, the blended fringe
    ASSERT_EQ(draws[0].shade, WidgetShade::Opaque);
    double area = 0.0, boxes = 0.0;
    for (uint32_t i = draws[0].first; i < draws[0].first + draws[0].count; i += 3) {
        const WidgetVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                           &c = vertices[indices[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        boxes += (std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x})) *
                 (std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}));
    }
    // The inside is inset by half a pixel for the fringe; corners of radius 19.5 are cut off.
    EXPECT_NEAR(area, 399.0 * 199.0 - (4.0 - 3.14159265) * 19.5 * 19.5, 100.0)
        << "the inside is covered once";
    // Two triangles halving the rectangle have boxes of twice its area; ImGui's slivers over ten
    // times.
    EXPECT_LT(boxes, 3.0 * area);
}

// The widgets the player sees, painted by the game's painter from the scenes the game builds.
class ShippedWidgetsTest : public WidgetFlattenTest,
                           public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(ShippedWidgetsTest, DrawsPaintWhatImGuiPaints) {
    const ShippedWidgets scene(GetParam().first, GetParam().second);
    ASSERT_TRUE(scene.booted);
    ASSERT_GT(scene.widgets.entries().size(), 3u);
    WidgetPainter painter(fonts);
    painter.Paint(ImGui::GetBackgroundDrawList(), scene.widgets,
                  CanvasMapping::ForWindow(float(kWidth), float(kHeight)), PointerInput(), {});
    FlattenAndCompare();
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedWidgetsTest,
                         ::testing::Values(std::pair<const char*, int>{"", 1},
                                           std::pair<const char*, int>{"", 9},
                                           std::pair<const char*, int>{"MainMenu", 0},
                                           std::pair<const char*, int>{"VehicleSelection", 0}));

// The real renderer in a real context (Mesa's software OpenGL under Xvfb), desktop and ES.
class WidgetRendererGlTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no display: " << SDL_GetError();
        }
        const bool es = GetParam();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("widgets", 0, 0, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(LoadGlThroughSdl(error)) << error;
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.IniFilename = nullptr;
        std::string warning;
        fonts_ = LoadFonts(Options{}.fontDir, warning);
        // The atlas as ImGui's OpenGL backend uploads it: RGBA, linear filtering.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        gl::GenTextures(1, &atlas_);
        gl::BindTexture(GL_TEXTURE_2D, atlas_);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(atlas_)));
        renderer_ = std::make_unique<WidgetRenderer>();
        ASSERT_TRUE(renderer_->Init(error)) << error;
    }

    void TearDown() override {
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui::DestroyContext();
        }
        if (context_ != nullptr) {
            if (atlas_ != 0) {
                gl::DeleteTextures(1, &atlas_);
            }
            renderer_.reset();  // while its context is current
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Draws the frame's draw data over a grey background and reads back every byte.
    std::vector<uint8_t> Draw(const ImDrawData& data) { return Draw(*renderer_, data); }
    static std::vector<uint8_t> Draw(WidgetRenderer& renderer, const ImDrawData& data) {
        gl::Viewport(0, 0, kWidth, kHeight);
        gl::ClearColor(0.35f, 0.5f, 0.65f, 0.5f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        renderer.Render(data, kWidth, kHeight);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadBuffer(GL_BACK);
        gl::ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // A panel with a label, clipped on the right at `clipRight`.
    const ImDrawData* Panel(const char* label, float clipRight = float(kWidth)) {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        dl->PushClipRect(ImVec2(0, 0), ImVec2(clipRight, float(kHeight)), true);
        dl->AddRectFilled(ImVec2(100, 100), ImVec2(600, 260), IM_COL32(20, 28, 41, 220), 16);
        DrawTextIn(dl, fonts_, label, 40, ImVec2(100, 100), ImVec2(600, 260), TextAlign::Center,
                   IM_COL32_WHITE, true);
        dl->PopClipRect();
        ImGui::Render();
        return ImGui::GetDrawData();
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint atlas_ = 0;
    Fonts fonts_;
    std::unique_ptr<WidgetRenderer> renderer_;
};

TEST_P(WidgetRendererGlTest, TextFromTheOneChannelAtlasIsByteForByteTheRgbaOnes) {
    const ShippedWidgets level("", 1);
    ASSERT_TRUE(level.booted);
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    WidgetPainter(fonts_).Paint(dl, level.widgets,
                                CanvasMapping::ForWindow(float(kWidth), float(kHeight)),
                                PointerInput(), {});
    // Text between texels, magnified and minified, over a translucent panel.
    dl->AddRectFilled(ImVec2(40, 420), ImVec2(900, 700), IM_COL32(20, 28, 41, 200), 12);
    float y = 430.0f;
    for (float size : {13.3f, 21.7f, 47.9f, 96.4f}) {
        DrawTextIn(dl, fonts_, "Central Station 0:47", size, ImVec2(60.37f, y),
                   ImVec2(880, y + size * 1.2f), TextAlign::Left, IM_COL32(255, 210, 80, 230),
                   size > 30.0f);
        y += size * 1.2f;
    }
    ImGui::Render();
    const ImDrawData& data = *ImGui::GetDrawData();
    renderer_->atlasAsCoverage = false;
    const std::vector<uint8_t> rgba = Draw(data);
    renderer_->atlasAsCoverage = true;
    const std::vector<uint8_t> coverage = Draw(data);
    // The text shows: antialiased glyphs give the panel under them many shades.
    std::set<uint32_t> shades;
    for (int row = kHeight - 690; row < kHeight - 440; ++row) {
        for (int col = 60; col < 880; ++col) {
            uint32_t p = 0;
            std::memcpy(&p, &rgba[(size_t(row) * kWidth + size_t(col)) * 4], 4);
            shades.insert(p);
        }
    }
    EXPECT_GT(shades.size(), 100u);
    size_t differ = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
        differ += rgba[i] != coverage[i];
    }
    EXPECT_EQ(differ, 0u) << "bytes that differ between the two atlases";
}

TEST_P(WidgetRendererGlTest, AnUnchangedFrameIsDrawnAgainAndAChangedOneAfresh) {
    // A panel with a label, clipped: the label's text, or only the clip, changes.
    const std::vector<uint8_t> first = Draw(*Panel("Time 0:47", 500));
    EXPECT_TRUE(Draw(*Panel("Time 0:47", 500)) == first) << "the same frame again";
    struct Case {
        const char* what;
        const char* label;
        float clipRight;
    };
    for (const Case& c : {Case{"new text", "Time 0:46", 500}, Case{"a new clip", "Time 0:47", 560},
                          Case{"as at first", "Time 0:47", 500}}) {
        const ImDrawData& data = *Panel(c.label, c.clipRight);
        const std::vector<uint8_t> drawn = Draw(data);
        WidgetRenderer fresh;
        std::string error;
        ASSERT_TRUE(fresh.Init(error)) << error;
        EXPECT_TRUE(drawn == Draw(fresh, data))
            << c.what << ": as a renderer that never drew before";
        EXPECT_EQ(drawn == first, std::string(c.what) == "as at first") << c.what;
    }
}

// A backdrop of many colours, as a scene would leave behind the widgets.
void PaintBackdrop() {
    using ScissorFn = void (*)(GLint, GLint, GLsizei, GLsizei);
    const auto scissor = reinterpret_cast<ScissorFn>(SDL_GL_GetProcAddress("glScissor"));
    ASSERT_NE(scissor, nullptr);
    gl::Enable(GL_SCISSOR_TEST);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 10; ++col) {
            scissor(col * kWidth / 10, row * kHeight / 6, kWidth / 10, kHeight / 6);
            gl::ClearColor(float(col) / 9.0f, float(row) / 5.0f, float((col + row) % 4) / 3.0f,
                           float(row % 3) / 2.0f);
            gl::Clear(GL_COLOR_BUFFER_BIT);
        }
    }
    gl::Disable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> ReadBack() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_P(WidgetRendererGlTest, AStillFrameLaidFromItsLayerLooksAsDrawnDirectly) {
    // The shipped screens that stand still, and the driving HUD (with its clipped gauges).
    for (const auto& [scene, level] :
         {std::pair<const char*, int>{"MainMenu", 0},
          std::pair<const char*, int>{"VehicleSelection", 0},
          std::pair<const char*, int>{"LevelSelection", 0}, std::pair<const char*, int>{"", 1}}) {
        SCOPED_TRACE(std::string(scene) + " level " + std::to_string(level));
        const ShippedWidgets shipped(scene, level);
        ASSERT_TRUE(shipped.booted);
        ImGui::NewFrame();
        WidgetPainter(fonts_).Paint(ImGui::GetBackgroundDrawList(), shipped.widgets,
                                    CanvasMapping::ForWindow(float(kWidth), float(kHeight)),
                                    PointerInput(), {});
        ImGui::Render();
        const ImDrawData& data = *ImGui::GetDrawData();
        WidgetRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Init(error)) << error;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<bool> layered;
        for (int frame = 0; frame < 4; ++frame) {
            gl::Viewport(0, 0, kWidth, kHeight);
            PaintBackdrop();
            renderer.Render(data, kWidth, kHeight);
            frames.push_back(ReadBack());
            layered.push_back(renderer.drewLayer());
            EXPECT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
        }
        // Drawn directly until the frame has stood still for two frames, then from the layer.
        EXPECT_EQ(layered, (std::vector<bool>{false, false, true, true}));
        EXPECT_TRUE(frames[1] == frames[0]);
        EXPECT_TRUE(frames[3] == frames[2]) << "the layer is laid the same way each frame";
        PaintBackdrop();
        const std::vector<uint8_t> backdrop = ReadBack();
        size_t painted = 0, differ = 0;
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            painted += frames[0][i] != backdrop[i];
            const int d = std::abs(int(frames[2][i]) - int(frames[0][i]));
            differ += d != 0;
            worst = std::max(worst, d);
        }
        EXPECT_GT(painted, size_t(kWidth) * kHeight / 20) << "the widgets show";
        // Blending over nothing first rounds to 8 bits at other steps: a level or two at most.
        EXPECT_LE(worst, 2) << differ << " bytes differ";
        EXPECT_LT(differ, painted / 10);
    }
}

TEST_P(WidgetRendererGlTest, AFrameThatChangesAfterTheLayerIsDrawnAfresh) {
    struct Case {
        const char* what;
        const char* label;
        float clipRight;
        bool rgbaAtlas;
    };
    for (const Case& c :
         {Case{"new text", "Time 0:46", 500, false}, Case{"a new clip", "Time 0:47", 560, false},
          Case{"the other atlas", "Time 0:47", 500, true}}) {
        SCOPED_TRACE(c.what);
        renderer_ = std::make_unique<WidgetRenderer>();
        std::string error;
        ASSERT_TRUE(renderer_->Init(error)) << error;
        for (int frame = 0; frame < 3; ++frame) {
            Draw(*Panel("Time 0:47", 500));
        }
        ASSERT_TRUE(renderer_->drewLayer());
        renderer_->atlasAsCoverage = !c.rgbaAtlas;
        const ImDrawData& data = *Panel(c.label, c.clipRight);
        const std::vector<uint8_t> drawn = Draw(data);
        EXPECT_FALSE(renderer_->drewLayer());
        WidgetRenderer fresh;
        ASSERT_TRUE(fresh.Init(error)) << error;
        fresh.atlasAsCoverage = !c.rgbaAtlas;
        EXPECT_TRUE(drawn == Draw(fresh, data)) << "as a renderer that never drew before";
    }
}

TEST_P(WidgetRendererGlTest, ALayerDroppedSoonIsNotPaintedAgainAndAgain) {
    // A HUD whose numbers change every few frames: each layer would serve a frame or two.
    const auto frame = [&](const char* label) {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        dl->AddRectFilled(ImVec2(100, 100), ImVec2(600, 260), IM_COL32(20, 28, 41, 220), 16);
        DrawTextIn(dl, fonts_, label, 40, ImVec2(100, 100), ImVec2(600, 260), TextAlign::Center,
                   IM_COL32_WHITE, true);
        ImGui::Render();
        renderer_->Render(*ImGui::GetDrawData(), kWidth, kHeight);
        return renderer_->drewLayer();
    };
    for (int run = 0; run < 10; ++run) {
        for (int f = 0; f < 3; ++f) {
            frame(run % 2 == 0 ? "Speed 42" : "Speed 43");
        }
    }
    EXPECT_LE(renderer_->layersPainted(), 2) << "layers for ten runs of three frames";
    // A screen that then stands still is laid from a layer within about a second...
    bool layered = false;
    for (int f = 0; f < 90 && !layered; ++f) {
        layered = frame("Paused");
    }
    EXPECT_TRUE(layered);
    for (int f = 0; f < 10; ++f) {
        EXPECT_TRUE(frame("Paused"));
    }
    // ... and once a layer has served, the next still screen gets one after two frames again.
    const bool first = frame("Level complete"), second = frame("Level complete");
    EXPECT_FALSE(first || second);
    EXPECT_TRUE(frame("Level complete"));
}

// Draws `data` over the backdrop with `renderer` and with a renderer that never drew before, and
// returns the largest difference of any byte.
int DifferenceFromFresh(WidgetRenderer& renderer, const ImDrawData& data) {
    gl::Viewport(0, 0, kWidth, kHeight);
    PaintBackdrop();
    renderer.Render(data, kWidth, kHeight);
    const std::vector<uint8_t> drawn = ReadBack();
    WidgetRenderer fresh;
    std::string error;
    EXPECT_TRUE(fresh.Init(error)) << error;
    PaintBackdrop();
    fresh.Render(data, kWidth, kHeight);
    const std::vector<uint8_t> direct = ReadBack();
    EXPECT_FALSE(fresh.drewLayer());
    int worst = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        worst = std::max(worst, std::abs(int(drawn[i]) - int(direct[i])));
    }
    return worst;
}

// Begins a part of the draw list, as the painter begins each widget.
void Part(ImDrawList* dl, const void* key) {
    dl->AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, const_cast<void*>(key));
}

TEST_P(WidgetRendererGlTest, WhatStandsStillIsLaidAndWhatChangesIsDrawnOverItInOrder) {
    // A gauge that changes every frame, a translucent panel over it that stands still, a panel
    // apart that stands still, and a label over that one that changes once, then stands still.
    const int keys[4] = {};
    const auto frame = [&](int f) -> const ImDrawData& {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        Part(dl, &keys[0]);
        dl->AddRectFilled(ImVec2(100, 100), ImVec2(130.0f + 13.0f * float(f), 200),
                          IM_COL32(200, 40, 40, 255), 6);
        Part(dl, &keys[1]);
        dl->AddRectFilled(ImVec2(80, 80), ImVec2(400, 220), IM_COL32(20, 28, 41, 160), 12);
        Part(dl, &keys[2]);
        dl->AddRectFilled(ImVec2(700, 400), ImVec2(1100, 600), IM_COL32(20, 28, 41, 200), 16);
        Part(dl, &keys[3]);
        DrawTextIn(dl, fonts_, f < 6 ? "Doors open" : "Doors closed", 40, ImVec2(700, 400),
                   ImVec2(1100, 600), TextAlign::Center, IM_COL32_WHITE, true);
        ImGui::Render();
        return *ImGui::GetDrawData();
    };
    std::vector<bool> layered;
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        const ImDrawData& data = frame(f);
        // Laying the layer rounds at other steps than drawing directly: a level or two.
        EXPECT_LE(DifferenceFromFresh(*renderer_, data), 2);
        layered.push_back(renderer_->drewLayer());
        EXPECT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
    }
    // What stands still is laid once it has stood still for two frames; where the panel lies
    // over the gauge, it is drawn directly, after the gauge.
    std::vector<bool> want(12, true);
    want[0] = want[1] = false;
    EXPECT_EQ(layered, want);
    // The changed label is drawn directly where it lies, over its old picture cut out of the
    // layer, until it has stood still again; then it is painted into the layer there alone.
    EXPECT_EQ(renderer_->layersPainted(), 2);
    EXPECT_EQ(renderer_->layersPaintedInPieces(), 1);
}

TEST_P(WidgetRendererGlTest, APartThatLeftIsNoLongerLaidOnceTheLayerIsPaintedAroundIt) {
    // A panel with a label that changes once, and a card apart that goes away (as the objective
    // card does when the level starts) while the label changes.
    const int keys[3] = {};
    const auto frame = [&](int f) -> const ImDrawData& {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        Part(dl, &keys[0]);
        dl->AddRectFilled(ImVec2(100, 100), ImVec2(600, 260), IM_COL32(20, 28, 41, 220), 16);
        Part(dl, &keys[1]);
        DrawTextIn(dl, fonts_, f < 4 ? "Doors open" : "Doors closed", 40, ImVec2(100, 100),
                   ImVec2(600, 260), TextAlign::Center, IM_COL32_WHITE, true);
        if (f < 4) {
            Part(dl, &keys[2]);
            dl->AddRectFilled(ImVec2(700, 300), ImVec2(1100, 600), IM_COL32(20, 28, 41, 200), 16);
        }
        ImGui::Render();
        return *ImGui::GetDrawData();
    };
    long withCard = 0;
    for (int f = 0; f < 10; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(DifferenceFromFresh(*renderer_, frame(f)), 2);
        if (f == 3) {
            withCard = renderer_->laidPixels();
        }
    }
    // The label rejoined the layer in a piece painted around it and where the card was.
    ASSERT_EQ(renderer_->layersPaintedInPieces(), 1);
    // What is laid now is what a layer painted whole with the last frame lays: the panel's tiles.
    WidgetRenderer whole;
    std::string error;
    ASSERT_TRUE(whole.Init(error)) << error;
    const ImDrawData& last = frame(10);
    for (int f = 0; f < 3; ++f) {
        whole.Render(last, kWidth, kHeight);
    }
    ASSERT_TRUE(whole.drewLayer());
    renderer_->Render(last, kWidth, kHeight);
    EXPECT_EQ(renderer_->laidPixels(), whole.laidPixels());
    EXPECT_GT(withCard, whole.laidPixels() + 400L * 300L);
}

TEST_P(WidgetRendererGlTest, TheShippedHudIsLaidBesideTheNumberThatChanges) {
    const ShippedWidgets level("", 1);
    ASSERT_TRUE(level.booted);
    // The countdown, as the clock runs.
    Text* clock = nullptr;
    for (const WidgetEntry& e : level.widgets.entries()) {
        if (e.text != nullptr && e.text->text.find(':') != std::string::npos &&
            e.text->text.size() <= 5) {
            clock = e.text;
        }
    }
    ASSERT_NE(clock, nullptr);
    WidgetPainter painter(fonts_);
    int fullDraws = 0;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        clock->text = "4:" + std::to_string(59 - f);
        ImGui::NewFrame();
        painter.Paint(ImGui::GetBackgroundDrawList(), level.widgets,
                      CanvasMapping::ForWindow(float(kWidth), float(kHeight)), PointerInput(), {});
        ImGui::Render();
        EXPECT_LE(DifferenceFromFresh(*renderer_, *ImGui::GetDrawData()), 2);
        if (f == 0) {
            fullDraws = renderer_->directDraws();
        }
        EXPECT_EQ(renderer_->drewLayer(), f >= 2);
    }
    // From the layer on, only the countdown is drawn anew.
    EXPECT_GT(fullDraws, 3);
    EXPECT_LE(renderer_->directDraws(), 2);
}

// The check paints each frame whole beside what was drawn. The shipped HUD, laid from its layer
// with the countdown drawn in a hole, passes it frame by frame; a widget the frame lost (its
// shapes made clear in the draw data after the layer was laid from it, as if the layer had lost
// it) is found at once, by its object.
TEST_P(WidgetRendererGlTest, TheCheckPassesTheShippedHudAndNamesAWidgetTheFrameLost) {
    const ShippedWidgets level("", 1);
    ASSERT_TRUE(level.booted);
    Text* clock = nullptr;
    const GameObject* brake = nullptr;
    const WidgetEntry* brakeEntry = nullptr;
    for (const WidgetEntry& e : level.widgets.entries()) {
        if (e.text != nullptr && e.text->text.find(':') != std::string::npos &&
            e.text->text.size() <= 5) {
            clock = e.text;
        }
        if (e.text != nullptr && e.text->text == "BRAKE") {
            brake = e.object;
            brakeEntry = &e;
        }
    }
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(brake, nullptr);
    renderer_->checkFrames = true;
    WidgetPainter painter(fonts_);
    const auto paint = [&](int f) -> ImDrawData& {
        clock->text = "4:" + std::to_string(59 - f / 2);
        ImGui::NewFrame();
        painter.Paint(ImGui::GetBackgroundDrawList(), level.widgets,
                      CanvasMapping::ForWindow(float(kWidth), float(kHeight)), PointerInput(), {});
        ImGui::Render();
        return *ImGui::GetDrawData();
    };
    for (int f = 0; f < 8; ++f) {
        SCOPED_TRACE(f);
        Draw(paint(f));
        EXPECT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
        ASSERT_FALSE(renderer_->mismatch().has_value())
            << "frame " << renderer_->mismatch()->frame << ", pixel " << renderer_->mismatch()->x
            << ", " << renderer_->mismatch()->y << ", " << renderer_->mismatch()->pixels
            << " pixels";
    }
    ASSERT_TRUE(renderer_->drewLayer());

    ImDrawData& data = paint(8);
    renderer_->Prepare(data, kWidth, kHeight);
    // The brake's commands run from its callback to the next one.
    ImDrawList& list = *data.CmdLists[0];
    bool inBrake = false;
    int cleared = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) {
            inBrake = cmd.UserCallbackData == brake;
            continue;
        }
        for (unsigned i = cmd.IdxOffset; inBrake && i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            ImDrawVert& v = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(i)])];
            v.col &= ~IM_COL32_A_MASK;
            ++cleared;
        }
    }
    ASSERT_GT(cleared, 0);
    renderer_->Draw();
    const auto& m = renderer_->mismatch();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->frame, 9u);
    EXPECT_EQ(m->part, brake);
    EXPECT_TRUE(m->laid);
    // Its pixel lies on the label.
    const UiRect& r = *brakeEntry->rect;
    const CanvasMapping mapping = CanvasMapping::ForWindow(float(kWidth), float(kHeight));
    const glm::vec2 lo = mapping.ToScreen(r.ScreenCentre() - r.size * 0.5f);
    const glm::vec2 hi = mapping.ToScreen(r.ScreenCentre() + r.size * 0.5f);
    EXPECT_TRUE(lo.x <= float(m->x) && float(m->x) <= hi.x && lo.y <= float(m->y) &&
                float(m->y) <= hi.y)
        << m->x << ", " << m->y;
    EXPECT_GT(m->pixels, 200);
    EXPECT_EQ(m->width, kWidth);
    EXPECT_EQ(m->drawnPixels.size(), size_t(kWidth) * kHeight * 4);
    // Once a frame has differed, later frames are not compared: the first stays.
    Draw(paint(9));
    EXPECT_EQ(renderer_->mismatch()->frame, 9u);
}

TEST_P(WidgetRendererGlTest, AWarmedUpRendererDrawsAsAFreshOne) {
    // The warm-up frame the window draws at its start: a shape of each kind in one pixel.
    ImGui::NewFrame();
    ImDrawList* warm = ImGui::GetBackgroundDrawList();
    warm->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 0, 255));
    warm->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 0, 1));
    warm->AddText(ImVec2(0, 0), IM_COL32(0, 0, 0, 1), "Ag");
    ImGui::Render();
    renderer_->WarmUp(*ImGui::GetDrawData());
    EXPECT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));

    const ImDrawData& data = *Panel("Choose a train");
    WidgetRenderer fresh;
    std::string error;
    ASSERT_TRUE(fresh.Init(error)) << error;
    // The same pixels frame by frame, laid from a layer from the same frame on.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<uint8_t> warmed = Draw(data);
        EXPECT_TRUE(warmed == Draw(fresh, data));
        EXPECT_EQ(renderer_->drewLayer(), fresh.drewLayer());
    }
    EXPECT_TRUE(renderer_->drewLayer());
}

INSTANTIATE_TEST_SUITE_P(Contexts, WidgetRendererGlTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Es3" : "Core33"; });

TEST(MipmapTest, EachLevelHalvesAndAveragesDownToOneTexel) {
    TextureImage image;
    image.width = 4;
    image.height = 2;
    // Left half black, right half white, alpha 255 / 0 by row.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = x < 2 ? 0 : 255;
            image.rgba.insert(image.rgba.end(), {v, v, v, uint8_t(y == 0 ? 255 : 0)});
        }
    }
    const std::vector<TextureImage> levels = MakeMipmaps(image);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].width, 2);
    EXPECT_EQ(levels[0].height, 1);
    EXPECT_EQ(levels[0].At(0, 0)[0], 0);
    EXPECT_EQ(levels[0].At(1, 0)[0], 255);
    EXPECT_EQ(levels[0].At(0, 0)[3], 128);  // (255 + 255 + 0 + 0 + 2) / 4
    EXPECT_EQ(levels[1].width, 1);
    EXPECT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[1].At(0, 0)[0], 128);
    EXPECT_TRUE(MakeMipmaps(levels[1]).empty());
}

}  // namespace
}  // namespace cl::frontend
