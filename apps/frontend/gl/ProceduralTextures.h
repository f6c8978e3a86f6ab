#pragma once
// Textures are named by the game and generated here, so no image files ship:
//   "water..."    tileable waves; the material colour tints them and "_MainTex" scrolls them
//   "livery_..."  a carriage side: windows and stripes painted over the material colour (the
//                 texture's alpha marks where the material colour shows)
//   "brick..."    brick courses
//   "facade_..."  one bay of a building's wall (content/Facades.h names the styles): its ground
//                 floor below, the storeys above; the alpha marks the glass
//   "ground_..."  the ground ("ground_paving", "_sand", "_grass"): plain white, its detail worked
//                 out in the ground's own shader from the world position
//   "sky_clouds"  tileable cloud density (grey, opaque), read by the sky shader
//   anything else a soft tileable grain, so large surfaces are not flat
// Rows run bottom to top (v = 0 is the first row), as OpenGL reads them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace cl::frontend {

struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    [[nodiscard]] const uint8_t* At(int x, int y) const { return &rgba[size_t(y * width + x) * 4]; }
};

enum class TextureUse {
    Tinted,  // colour = texture x material colour
    Livery,  // colour = material colour where alpha is 1, the texture's own colour where it is 0
    Facade,  // drawn by the facade shader, with uvs per face counting bays and storeys
    Ground,  // drawn by the ground shader, which makes its own detail (TextureInfo::variant)
};

struct TextureInfo {
    TextureUse use = TextureUse::Tinted;
    float tileSize = 0.0f;  // world units per repeat; 0 stretches the texture over each face
    int variant = 0;        // for the ground: 1 paving, 2 sand, 3 grass; 0 plain
};

constexpr const char* kCloudTexture = "sky_clouds";
constexpr int kCloudTextureSize = 128;

[[nodiscard]] TextureInfo DescribeTexture(std::string_view name);
[[nodiscard]] TextureImage GenerateTexture(std::string_view name);

// The smaller mipmap levels of an image, each half the size of the one before (rounded down, at
// least 1) down to 1 x 1, each texel the mean of the 2 x 2 texels above it.
[[nodiscard]] std::vector<TextureImage> MakeMipmaps(const TextureImage& image);

}  // namespace cl::frontend
