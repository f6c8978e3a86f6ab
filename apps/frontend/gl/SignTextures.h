#pragma once
// The stations' name boards: textures named "sign:<text>" (content/Station.h) are painted here
// when the scene is prepared, the text in the game's own font, so the boards need no image
// files. The glyphs come from the widgets' ImGui font atlas: painting reads that atlas and
// must run on the thread that owns the ImGui context.
//
// A board is the line's blue with a white rule inset along its edges and its text in white,
// centred, as large as the board's height allows and narrowed to fit its width. Rows run bottom
// to top, as OpenGL reads them (see ProceduralTextures.h); columns run right to left, as a box's
// side faces show them.

#include <string_view>

#include <imgui.h>

#include "gl/ProceduralTextures.h"

namespace cl::frontend {

inline constexpr int kSignWidth = 512;
inline constexpr int kSignHeight = 96;

[[nodiscard]] bool IsSignTexture(std::string_view name);

// The glyphs a sign is painted with: a font of an atlas and the atlas as one byte per texel.
struct SignFont {
    const ImFont* font = nullptr;
    const unsigned char* alpha = nullptr;
    int width = 0;
    int height = 0;
};
// The current ImGui context's bold font (else its first), building its atlas when that has not
// been done; empty when there is no context or no font.
[[nodiscard]] SignFont CurrentSignFont();

// A board showing `text`; without a font, the board alone.
[[nodiscard]] TextureImage PaintSign(std::string_view text, const SignFont& font);
// The texture of a "sign:" name, painted with CurrentSignFont.
[[nodiscard]] TextureImage PaintSignTexture(std::string_view name);

}  // namespace cl::frontend
