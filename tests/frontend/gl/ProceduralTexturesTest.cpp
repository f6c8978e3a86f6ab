#include "gl/ProceduralTextures.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cl::frontend
