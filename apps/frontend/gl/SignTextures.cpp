#include "gl/SignTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "content/Station.h"
#include "platform/core/Log.h"

namespace cl::frontend {

namespace {

constexpr float kBoard[3] = {0.09f, 0.20f, 0.40f};
constexpr float kText[3] = {0.97f, 0.97f, 0.95f};
constexpr int kRuleInset = 5;
constexpr int kRuleWidth = 3;
constexpr int kMargin = 22;           // between the rule and the text, across
constexpr float kTextHeight = 0.62f;  // the font's line height, of the board's

// The code points of UTF-8 text; a broken sequence reads as '?'.
std::vector<unsigned> CodePoints(std::string_view text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        unsigned cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = uint8_t(text[i + size_t(k)]);
            ok = ok && (b >> 6) == 2;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        out.push_back(ok ? cp : '?');
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

// The atlas's coverage at texel coordinates (x, y), read between texels.
float Coverage(const SignFont& f, float x, float y) {
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&f](int tx, int ty) {
        tx = std::clamp(tx, 0, f.width - 1);
        ty = std::clamp(ty, 0, f.height - 1);
        return float(f.alpha[size_t(ty) * size_t(f.width) + size_t(tx)]) / 255.0f;
    };
    const float top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    const float bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

}  // namespace

bool IsSignTexture(std::string_view name) {
    return name.substr(0, content::kSignTexturePrefix.size()) == content::kSignTexturePrefix;
}

SignFont CurrentSignFont() {
    if (ImGui::GetCurrentContext() == nullptr) {
        return {};
    }
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas == nullptr || atlas->Fonts.empty()) {
        return {};
    }
    SignFont f;
    // Built first: a font knows its configuration (and so its name) only once its atlas is.
    unsigned char* pixels = nullptr;
    atlas->GetTexDataAsAlpha8(&pixels, &f.width, &f.height);
    f.alpha = pixels;
    f.font = atlas->Fonts[0];
    for (const ImFont* font : atlas->Fonts) {
        if (font->ConfigData != nullptr && std::strstr(font->ConfigData->Name, "Bold") != nullptr) {
            f.font = font;
            break;
        }
    }
    return f.alpha != nullptr ? f : SignFont{};
}

TextureImage PaintSign(std::string_view text, const SignFont& font) {
    TextureImage t;
    t.width = kSignWidth;
    t.height = kSignHeight;
    t.rgba.assign(size_t(t.width * t.height) * 4, 255);
    // Coverage of the text and the rule, by row from the top, then blended over the board.
    std::vector<float> ink(size_t(t.width * t.height), 0.0f);
    auto inkAt = [&](int x, int y) -> float& { return ink[size_t(y * t.width + x)]; };
    for (int y = kRuleInset; y < t.height - kRuleInset; ++y) {
        for (int x = kRuleInset; x < t.width - kRuleInset; ++x) {
            const bool inner =
                y >= kRuleInset + kRuleWidth && y < t.height - kRuleInset - kRuleWidth &&
                x >= kRuleInset + kRuleWidth && x < t.width - kRuleInset - kRuleWidth;
            inkAt(x, y) = inner ? 0.0f : 1.0f;
        }
    }
    if (font.font != nullptr && font.alpha != nullptr) {
        const ImFont& f = *font.font;
        const std::vector<unsigned> cps = CodePoints(text);
        float advance = 0.0f;
        for (const unsigned cp : cps) {
            if (const ImFontGlyph* g = f.FindGlyph(ImWchar(cp))) {
                advance += g->AdvanceX;
            }
        }
        const float room = float(t.width - 2 * (kRuleInset + kRuleWidth + kMargin));
        float scale = kTextHeight * float(t.height) / f.FontSize;
        if (advance * scale > room) {
            scale = room / advance;
        }
        float penX = (float(t.width) - advance * scale) * 0.5f;
        const float lineTop = (float(t.height) - f.FontSize * scale) * 0.5f;
        for (const unsigned cp : cps) {
            const ImFontGlyph* g = f.FindGlyph(ImWchar(cp));
            if (g == nullptr) {
                continue;
            }
            const float gx0 = penX + g->X0 * scale, gx1 = penX + g->X1 * scale;
            const float gy0 = lineTop + g->Y0 * scale, gy1 = lineTop + g->Y1 * scale;
            if (g->Visible && gx1 > gx0 && gy1 > gy0) {
                const int px0 = std::max(0, int(std::floor(gx0)));
                const int px1 = std::min(t.width, int(std::ceil(gx1)));
                const int py0 = std::max(0, int(std::floor(gy0)));
                const int py1 = std::min(t.height, int(std::ceil(gy1)));
                for (int y = py0; y < py1; ++y) {
                    const float v = (float(y) + 0.5f - gy0) / (gy1 - gy0);
                    if (v < 0.0f || v > 1.0f) {
                        continue;
                    }
                    const float ty = (g->V0 + (g->V1 - g->V0) * v) * float(font.height);
                    for (int x = px0; x < px1; ++x) {
                        const float u = (float(x) + 0.5f - gx0) / (gx1 - gx0);
                        if (u < 0.0f || u > 1.0f) {
                            continue;
                        }
                        const float tx = (g->U0 + (g->U1 - g->U0) * u) * float(font.width);
                        float& c = inkAt(x, y);
                        c = std::max(c, Coverage(font, tx, ty));
                    }
                }
            }
            penX += g->AdvanceX * scale;
        }
    }
    // A box's side faces run a texture's columns against the way they are seen (the scene is
    // left-handed), so the board is stored mirrored to read the right way round on both sides.
    for (int y = 0; y < t.height; ++y) {
        uint8_t* row = &t.rgba[size_t((t.height - 1 - y) * t.width) * 4];
        for (int x = 0; x < t.width; ++x) {
            const float a = inkAt(t.width - 1 - x, y);
            for (int c = 0; c < 3; ++c) {
                row[x * 4 + c] =
                    uint8_t(std::lround((kBoard[c] + (kText[c] - kBoard[c]) * a) * 255.0f));
            }
        }
    }
    return t;
}

TextureImage PaintSignTexture(std::string_view name) {
    const SignFont font = CurrentSignFont();
    if (font.font == nullptr) {
        Log::Warning("Sign '", name, "': no font to paint its text with; the board stays blank");
    }
    return PaintSign(name.substr(content::kSignTexturePrefix.size()), font);
}

}  // namespace cl::frontend
