#include "gl/WidgetRenderer.h"

#include <gtest/gtest.h>

#include "gl/ProceduralTextures.h"

namespace cl::desktop {
namespace {

// ImGui with its default font, one frame of shapes in and out of clip rectangles.
class WidgetFlattenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 720);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(7)));
        ImGui::NewFrame();
    }
    void TearDown() override { ImGui::DestroyContext(); }
};

TEST_F(WidgetFlattenTest, EveryListInOneBufferClippedPerVertexInOneDraw) {
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    back->AddRectFilled(ImVec2(10, 10), ImVec2(100, 50), IM_COL32(255, 0, 0, 255));
    back->PushClipRect(ImVec2(20.5f, 30.25f), ImVec2(60.75f, 700), true);
    back->AddCircleFilled(ImVec2(40, 40), 30, IM_COL32(0, 255, 0, 255));
    back->PopClipRect();
    back->PushClipRect(ImVec2(300, 300), ImVec2(300, 400), true);  // nothing can show
    back->AddRectFilled(ImVec2(300, 300), ImVec2(350, 350), IM_COL32(0, 0, 255, 255));
    back->PopClipRect();
    ImGui::GetForegroundDrawList()->AddText(ImVec2(500, 500), IM_COL32_WHITE, "Brake");
    ImGui::Render();
    const ImDrawData& data = *ImGui::GetDrawData();
    ASSERT_GE(data.CmdListsCount, 2);

    std::vector<WidgetVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<WidgetDraw> draws;
    FlattenDrawData(data, 1280, 720, vertices, indices, draws);
    ASSERT_EQ(draws.size(), 1u) << "one texture, so one draw across lists and clip rectangles";
    EXPECT_EQ(draws[0].first, 0u);
    EXPECT_EQ(draws[0].count, indices.size());

    uint32_t expectedIndices = 0;
    size_t vertexBase = 0;
    bool sawCircle = false;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const ImVec4 c = cmd.ClipRect;
            if (c.z <= c.x || c.w <= c.y) {
                continue;  // clipped away: left out
            }
            expectedIndices += cmd.ElemCount;
            // What the scissor test would take: whole pixels, counted from the bottom.
            const float want[4] = {float(int(c.x)), float(int(720 - c.w)),
                                   float(int(c.x)) + float(int(c.z - c.x)),
                                   float(int(720 - c.w)) + float(int(c.w - c.y))};
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const WidgetVertex& v =
                    vertices[vertexBase + cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i)]];
                for (int k = 0; k < 4; ++k) {
                    ASSERT_EQ(v.clip[k], want[k]) << "list " << l << " corner " << k;
                }
            }
            sawCircle = sawCircle || (c.x == 20.5f && cmd.ElemCount > 0);
        }
        vertexBase += size_t(list.VtxBuffer.Size);
    }
    EXPECT_TRUE(sawCircle);
    EXPECT_EQ(indices.size(), expectedIndices);
    EXPECT_EQ(vertices.size(), vertexBase);
    for (uint32_t i : indices) {
        ASSERT_LT(i, vertices.size());
    }
}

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
}  // namespace cl::desktop
