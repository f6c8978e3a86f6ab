// The stations' name boards as the window paints them, from the game's own font.

#include "gl/SignTextures.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "content/Station.h"
#include "widgets/WidgetPainter.h"

namespace cl::frontend {
namespace {

class SignTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        std::string warning;
        (void)LoadFonts(COMMUTER_FONT_DIR, warning);
        ASSERT_TRUE(warning.empty()) << warning;
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Texels lit as text (near white) in a column range of the image, inside the rule's rows.
    static int LitIn(const TextureImage& t, int x0, int x1) {
        int lit = 0;
        for (int y = 12; y < t.height - 12; ++y) {
            for (int x = x0; x < x1; ++x) {
                lit += t.At(x, y)[0] > 200 && t.At(x, y)[2] > 200 ? 1 : 0;
            }
        }
        return lit;
    }
};

TEST_F(SignTexturesTest, TheBoardShowsItsNameInTheGameFontCentredAndFitted) {
    const SignFont font = CurrentSignFont();
    ASSERT_NE(font.font, nullptr);
    EXPECT_NE(std::string(font.font->ConfigData->Name).find("Bold"), std::string::npos)
        << "the boards use the bold face";
    // Inside the rule: only text is lit, so a blank board lights nothing there.
    const int inside0 = 12, inside1 = kSignWidth - 12;
    const TextureImage blank = PaintSign("", font);
    ASSERT_EQ(blank.width, kSignWidth);
    ASSERT_EQ(blank.height, kSignHeight);
    EXPECT_EQ(LitIn(blank, inside0, inside1), 0);
    EXPECT_GT(LitIn(blank, 5, 8), 0) << "the rule along the edge";
    EXPECT_EQ(LitIn(blank, 0, 5), 0) << "the board's own edge stays blue";

    const TextureImage name = PaintSign("Central Station", font);
    const int lit = LitIn(name, inside0, inside1);
    EXPECT_GT(lit, 1500) << "the letters are painted";
    // Centred: about as much ink left of the middle as right of it.
    const int left = LitIn(name, inside0, kSignWidth / 2);
    EXPECT_NEAR(double(left) / double(lit), 0.5, 0.12);
    EXPECT_NE(name.rgba, PaintSign("Market Square", font).rgba) << "the text is the name's";
    EXPECT_EQ(name.rgba, PaintSign("Central Station", font).rgba) << "painted the same each time";

    // A name too long for the board's height is narrowed: nothing lit beyond the margins.
    const TextureImage longName = PaintSign("Harbour Gate and Fish Docks Interchange", font);
    EXPECT_GT(LitIn(longName, inside0, inside1), 1500);
    EXPECT_EQ(LitIn(longName, 8, 28), 0);
    EXPECT_EQ(LitIn(longName, kSignWidth - 28, kSignWidth - 8), 0);
}

TEST_F(SignTexturesTest, SignNamesAreStretchedOverTheBoardAndPaintedFromTheirText) {
    const std::string name = content::SignTexture("Fish Docks");
    EXPECT_TRUE(IsSignTexture(name));
    EXPECT_FALSE(IsSignTexture("livery_c0392b"));
    EXPECT_FALSE(IsSignTexture("sig"));
    const TextureInfo info = DescribeTexture(name);
    EXPECT_EQ(info.use, TextureUse::Tinted);
    EXPECT_EQ(info.tileSize, 0.0f) << "one board per face, not tiled";
    EXPECT_EQ(PaintSignTexture(name).rgba, PaintSign("Fish Docks", CurrentSignFont()).rgba);
}

TEST(SignTexturesNoFont, WithoutAFontTheBoardIsPaintedBlank) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(CurrentSignFont().font, nullptr);
    const TextureImage t = PaintSignTexture(content::SignTexture("Pier Head"));
    EXPECT_EQ(t.rgba, PaintSign("", SignFont{}).rgba);
}

}  // namespace
}  // namespace cl::frontend
