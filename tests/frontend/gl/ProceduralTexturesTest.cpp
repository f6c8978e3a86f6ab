#include "gl/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "content/Facades.h"

namespace cl::frontend {
namespace {

bool SameTexel(const TextureImage& t, int x0, int y0, int x1, int y1) {
    return std::memcmp(t.At(x0, y0), t.At(x1, y1), 4) == 0;
}

TEST(FacadeTexture, EachStyleIsTheSameEveryTimeAndRepeatsWithoutSeams) {
    for (const content::FacadeStyle& style : content::kFacadeStyles) {
        const std::string name =
            std::string(content::kFacadeTexturePrefix) + std::string(style.name);
        SCOPED_TRACE(name);
        EXPECT_EQ(DescribeTexture(name).use, TextureUse::Facade);
        const TextureImage t = GenerateTexture(name);
        ASSERT_EQ(t.width, 64);
        ASSERT_EQ(t.height, 128);
        EXPECT_EQ(GenerateTexture(name).rgba, t.rgba);
        // Bays side by side: both edges of every row alike. Storeys above each other (the upper
        // half): their bottom and top rows alike.
        for (int y = 0; y < t.height; ++y) {
            EXPECT_TRUE(SameTexel(t, 0, y, t.width - 1, y)) << "row " << y;
        }
        for (int x = 0; x < t.width; ++x) {
            EXPECT_TRUE(SameTexel(t, x, 64, x, 127)) << "column " << x;
        }
        // Glass (alpha 0) and wall (alpha 255) in both the ground floor and the storeys above.
        for (int half : {0, 1}) {
            int glass = 0, wall = 0;
            for (int y = half * 64; y < half * 64 + 64; ++y) {
                for (int x = 0; x < t.width; ++x) {
                    const uint8_t a = t.At(x, y)[3];
                    glass += a == 0 ? 1 : 0;
                    wall += a == 255 ? 1 : 0;
                }
            }
            EXPECT_EQ(glass + wall, 64 * 64) << "alpha is glass or wall, nothing between";
            EXPECT_GT(glass, 64 * 64 / 8) << "half " << half;
            EXPECT_GT(wall, 64 * 64 / 8) << "half " << half;
        }
    }
    // The styles look different, and the shops' ground floor differs from their storeys.
    EXPECT_NE(GenerateTexture("facade_office").rgba, GenerateTexture("facade_shops").rgba);
    EXPECT_NE(GenerateTexture("facade_house").rgba, GenerateTexture("facade_shops").rgba);
    const TextureImage shops = GenerateTexture("facade_shops");
    EXPECT_NE(std::memcmp(shops.At(0, 20), shops.At(0, 84), 64 * 4), 0);
}

TEST(FloorTexture, IsATilingGrainWithMipmaps) {
    // The bench's floor samples a surface as the scene's are sampled: a texture that repeats,
    // not a flat colour, through its mipmaps.
    const TextureImage t = GenerateTexture("floor_grain");
    EXPECT_GT(DescribeTexture("floor_grain").tileSize, 0.0f);
    ASSERT_GT(t.width, 1);
    EXPECT_NE(std::memcmp(t.At(0, 0), t.At(t.width / 2, t.height / 2), 3), 0);
    EXPECT_FALSE(MakeMipmaps(t).empty());
}

TEST(CloudTexture, IsTheSameEveryTimeAndSpansClearToDense) {
    // The sky turns a cover into a density threshold: the density must run the whole range, or
    // some covers would show nothing or all cloud, and must be the same each start-up, so
    // pictures of the sky compare. (Its seams: MeshesTest, TilingTexturesJoinAtTheirEdges.)
    const TextureImage a = GenerateTexture(kCloudTexture);
    const TextureImage b = GenerateTexture(kCloudTexture);
    ASSERT_EQ(a.width, kCloudTextureSize);
    ASSERT_EQ(a.height, kCloudTextureSize);
    EXPECT_EQ(a.rgba, b.rgba);
    int lo = 255, hi = 0, clear = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            lo = std::min<int>(lo, a.At(x, y)[0]);
            hi = std::max<int>(hi, a.At(x, y)[0]);
            clear += a.At(x, y)[0] < 128 ? 1 : 0;
        }
    }
    EXPECT_LE(lo, 2);
    EXPECT_GE(hi, 253);
    // Half cover leaves a good part of the sky open and a good part clouded.
    const int all = a.width * a.height;
    EXPECT_GT(clear, all / 4);
    EXPECT_LT(clear, all * 3 / 4);
}

TEST(GroundTexture, EachSurfaceIsDrawnByTheGroundShaderWithItsOwnDetail) {
    const struct {
        const char* name;
        int variant;
    } cases[] = {{"ground_paving", 1}, {"ground_sand", 2}, {"ground_grass", 3}, {"ground_", 0}};
    for (const auto& c : cases) {
        const TextureInfo info = DescribeTexture(c.name);
        EXPECT_EQ(info.use, TextureUse::Ground) << c.name;
        EXPECT_EQ(info.variant, c.variant) << c.name;
        // No texture to fetch: the detail is the shader's.
        EXPECT_EQ(GenerateTexture(c.name).width, 1) << c.name;
    }
    // A name that merely contains "grass" stays a tinted grain.
    EXPECT_EQ(DescribeTexture("grass").use, TextureUse::Tinted);
}

}  // namespace
}  // namespace cl::frontend
