#include "widgets/WidgetPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <vector>

namespace cl::frontend {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFontPixels = 48.0f;  // atlas size; drawn larger or smaller as asked
// The characters the game can show: Latin-1, the dashes, quotes and ellipsis of General
// Punctuation, and the arrows. The browser build ships the fonts cut down to the same set.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0};

ImU32 ToU32(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImU32 WithAlpha(ImU32 c, float alphaScale) {
    const auto a = float((c >> IM_COL32_A_SHIFT) & 0xFF) * alphaScale;
    return (c & ~IM_COL32_A_MASK) | (ImU32(std::clamp(a, 0.0f, 255.0f)) << IM_COL32_A_SHIFT);
}

float Luminance(ImU32 c) {
    const ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    return 0.299f * v.x + 0.587f * v.y + 0.114f * v.z;
}

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Marks where a widget's shapes begin; there is nothing to do when a backend calls it.
void WidgetBegins(const ImDrawList*, const ImDrawCmd*) {}

// "circle", "round" and "dot" sprites are discs ("rounded" is a rounded rectangle).
bool IsRound(std::string_view sprite) {
    return Contains(sprite, "circle") || sprite == "round" || sprite == "dot";
}

void Star(ImDrawList* dl, ImVec2 c, float outer, ImU32 col) {
    const float inner = outer * 0.45f;
    ImVec2 p[10];
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + float(i) * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p[i] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    // A star is not convex: fan it from the centre.
    for (int i = 0; i < 10; ++i) {
        dl->AddTriangleFilled(c, p[i], p[(i + 1) % 10], col);
    }
}

void Arrow(ImDrawList* dl, ImVec2 min, ImVec2 max, int dx, int dy, ImU32 col) {
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float hw = (max.x - min.x) * 0.5f, hh = (max.y - min.y) * 0.5f;
    if (dx != 0) {
        const float tip = c.x + float(dx) * hw, base = c.x + float(dx) * hw * 0.1f;
        dl->AddTriangleFilled(ImVec2(tip, c.y), ImVec2(base, c.y - hh), ImVec2(base, c.y + hh),
                              col);
        const float tail = c.x - float(dx) * hw;
        dl->AddRectFilled(ImVec2(std::min(tail, base), c.y - hh * 0.3f),
                          ImVec2(std::max(tail, base), c.y + hh * 0.3f), col, hh * 0.1f);
    } else {
        const float tip = c.y + float(dy) * hh, base = c.y + float(dy) * hh * 0.1f;
        dl->AddTriangleFilled(ImVec2(c.x, tip), ImVec2(c.x - hw, base), ImVec2(c.x + hw, base),
                              col);
        const float tail = c.y - float(dy) * hh;
        dl->AddRectFilled(ImVec2(c.x - hw * 0.3f, std::min(tail, base)),
                          ImVec2(c.x + hw * 0.3f, std::max(tail, base)), col, hw * 0.1f);
    }
}

void Lock(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col) {
    const float w = max.x - min.x, h = max.y - min.y;
    const float s = std::min(w, h);
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const ImVec2 bodyMin(c.x - s * 0.4f, c.y - s * 0.05f), bodyMax(c.x + s * 0.4f, c.y + s * 0.45f);
    dl->PathArcTo(ImVec2(c.x, c.y - s * 0.05f), s * 0.25f, kPi, 2 * kPi, 16);
    dl->PathStroke(col, 0, s * 0.1f);
    dl->AddRectFilled(bodyMin, bodyMax, col, s * 0.08f);
    dl->AddCircleFilled(ImVec2(c.x, c.y + s * 0.18f), s * 0.07f, IM_COL32(0, 0, 0, 110));
}

// A loading wheel: a ring with spokes, turned by the object's rotation.
void Wheel(ImDrawList* dl, ImVec2 c, float r, ImU32 col, float angleDegrees) {
    dl->AddCircle(c, r * 0.85f, col, 40, r * 0.18f);
    for (int i = 0; i < 6; ++i) {
        const float a = (angleDegrees + float(i) * 60.0f) * kPi / 180.0f;
        dl->AddLine(c, ImVec2(c.x + r * 0.8f * std::cos(a), c.y + r * 0.8f * std::sin(a)), col,
                    r * 0.12f);
    }
    dl->AddCircleFilled(c, r * 0.22f, col, 20);
}

// A train seen from the side, for thumbnails: body, windows, wheels.
void TrainIcon(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col) {
    const float w = max.x - min.x, h = max.y - min.y;
    const ImVec2 bodyMin(min.x + w * 0.06f, min.y + h * 0.18f),
        bodyMax(max.x - w * 0.06f, min.y + h * 0.78f);
    dl->AddRectFilled(bodyMin, bodyMax, col, h * 0.16f);
    const ImU32 glass = IM_COL32(30, 40, 56, 230);
    const float bw = bodyMax.x - bodyMin.x;
    for (int i = 0; i < 4; ++i) {
        const float x = bodyMin.x + bw * (0.06f + 0.235f * float(i));
        dl->AddRectFilled(ImVec2(x, min.y + h * 0.28f), ImVec2(x + bw * 0.17f, min.y + h * 0.48f),
                          glass, h * 0.04f);
    }
    for (float f : {0.2f, 0.35f, 0.65f, 0.8f}) {
        dl->AddCircleFilled(ImVec2(min.x + w * f, min.y + h * 0.82f), h * 0.09f,
                            IM_COL32(25, 25, 28, 255), 16);
    }
}

void Video(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col) {
    const float w = max.x - min.x, h = max.y - min.y;
    dl->AddRectFilled(min, max, col, std::min(w, h) * 0.18f);
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float s = std::min(w, h) * 0.28f;
    const ImU32 mark =
        Luminance(col) > 0.6f ? IM_COL32(30, 30, 30, 230) : IM_COL32(255, 255, 255, 235);
    dl->AddTriangleFilled(ImVec2(c.x - s * 0.7f, c.y - s), ImVec2(c.x - s * 0.7f, c.y + s),
                          ImVec2(c.x + s, c.y), mark);
}

// A clockwise wedge from the top covering `fill` of a full turn, clipped to the rectangle.
void RadialWedge(ImDrawList* dl, ImVec2 min, ImVec2 max, float fill, ImU32 col, bool round) {
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float r = round ? std::min(max.x - min.x, max.y - min.y) * 0.5f
                          : std::hypot(max.x - min.x, max.y - min.y) * 0.5f;
    dl->PushClipRect(min, max, true);
    // Convex pieces of at most half a turn each.
    const float start = -kPi / 2, end = start + 2 * kPi * std::clamp(fill, 0.0f, 1.0f);
    for (float a = start; a < end - 1e-4f; a += kPi) {
        const float b = std::min(a + kPi, end);
        dl->PathLineTo(c);
        dl->PathArcTo(c, r, a, b, std::max(2, int((b - a) / (2 * kPi) * 48)));
        dl->PathFillConvex(col);
    }
    dl->PopClipRect();
}

// How far a spinning widget has turned: its object's angle about z plus that of a pivot child
// without a rect of its own (a spinner turns such a child).
float SpinAngle(const GameObject& go) {
    float angle = go.transform().eulerAngles().z;
    if (go.childCount() > 0) {
        const GameObject* pivot = go.GetChild(0);
        if (pivot->GetComponent<UiRect>() == nullptr) {
            angle += pivot->transform().localEulerAngles().z;
        }
    }
    return angle;
}

}  // namespace

Fonts LoadFonts(const std::filesystem::path& folder, std::string& warning) {
    ImGuiIO& io = ImGui::GetIO();
    Fonts f;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    const std::string regular = (folder / "DejaVuSans.ttf").string();
    const std::string bold = (folder / "DejaVuSans-Bold.ttf").string();
    if (std::filesystem::exists(regular)) {
        f.regular =
            io.Fonts->AddFontFromFileTTF(regular.c_str(), kFontPixels, &config, kGlyphRanges);
    }
    if (std::filesystem::exists(bold)) {
        f.bold = io.Fonts->AddFontFromFileTTF(bold.c_str(), kFontPixels, &config, kGlyphRanges);
    }
    if (f.regular == nullptr || f.bold == nullptr) {
        warning = "Fonts: DejaVu Sans not found in " + folder.string() +
                  " (install fonts-dejavu-core); using the built-in font";
        ImFont* fallback = io.Fonts->AddFontDefault();
        f.regular = f.regular ? f.regular : fallback;
        f.bold = f.bold ? f.bold : fallback;
    }
    return f;
}

void DrawSprite(ImDrawList* dl, std::string_view sprite, ImVec2 min, ImVec2 max, ImU32 color,
                float scale, float angleDegrees) {
    const float w = max.x - min.x, h = max.y - min.y;
    const float s = std::min(w, h);
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    // Corners: rounder for buttons than for panels, never more than 20 reference pixels, and
    // square for a panel that fills the whole canvas.
    const bool fillsCanvas = w >= 1270.0f * scale && h >= 710.0f * scale;
    const float cap = 20.0f * scale;
    if (Contains(sprite, "star")) {
        Star(dl, ImVec2(c.x, c.y + s * 0.04f), s * 0.5f, color);
    } else if (Contains(sprite, "arrow_left")) {
        Arrow(dl, min, max, -1, 0, color);
    } else if (Contains(sprite, "arrow_right")) {
        Arrow(dl, min, max, 1, 0, color);
    } else if (Contains(sprite, "arrow_up")) {
        Arrow(dl, min, max, 0, -1, color);
    } else if (Contains(sprite, "arrow_down")) {
        Arrow(dl, min, max, 0, 1, color);
    } else if (Contains(sprite, "lock")) {
        Lock(dl, min, max, color);
    } else if (Contains(sprite, "video")) {
        Video(dl, min, max, color);
    } else if (Contains(sprite, "wheel")) {
        Wheel(dl, c, s * 0.5f, color, angleDegrees);
    } else if (Contains(sprite, "frame")) {
        dl->AddRect(min, max, color, std::min(s * 0.12f, cap), 0, std::max(2.0f, 5.0f * scale));
    } else if (Contains(sprite, "bar")) {
        dl->AddRectFilled(min, max, color, s * 0.5f);
    } else if (Contains(sprite, "train")) {
        TrainIcon(dl, min, max, color);
    } else if (IsRound(sprite)) {
        dl->AddCircleFilled(c, s * 0.5f, color, 48);
    } else if (fillsCanvas) {
        dl->AddRectFilled(min, max, color);
    } else {
        const bool button = Contains(sprite, "button") || Contains(sprite, "thumb");
        dl->AddRectFilled(min, max, color, std::min(s * (button ? 0.22f : 0.1f), cap));
    }
}

void DrawTextIn(ImDrawList* dl, const Fonts& fonts, std::string_view text, float size, ImVec2 min,
                ImVec2 max, TextAlign align, ImU32 color, bool bold) {
    if (text.empty() || size <= 0.5f) {
        return;
    }
    ImFont* font = bold ? fonts.bold : fonts.regular;
    const float width = std::max(1.0f, max.x - min.x);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // Too wide: shrink to as little as 60 %, then wrap what still does not fit.
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    if (extent.x > width) {
        size = std::max(size * 0.6f, size * width / extent.x);
        extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    }
    const float wrap = extent.x > width ? width : 0.0f;
    // Lay out line by line so each line gets its own alignment.
    static std::vector<std::pair<const char*, const char*>> lines;  // main thread only; reused
    lines.clear();
    for (const char* s = begin; s < end;) {
        const char* lineEnd = s;
        while (lineEnd < end && *lineEnd != '\n') {
            ++lineEnd;
        }
        const char* p = s;
        while (p < lineEnd) {
            const char* cut =
                wrap > 0.0f ? font->CalcWordWrapPositionA(size / font->FontSize, p, lineEnd, wrap)
                            : lineEnd;
            if (cut == p) {
                cut = lineEnd;  // a single word wider than the rect: let it overflow
            }
            lines.emplace_back(p, cut);
            p = cut;
            while (p < lineEnd && *p == ' ') {
                ++p;
            }
        }
        if (s == lineEnd) {
            lines.emplace_back(s, s);
        }
        s = lineEnd < end ? lineEnd + 1 : end;
    }
    const float lineHeight = size * 1.15f;
    float y = (min.y + max.y) * 0.5f - lineHeight * float(lines.size()) * 0.5f +
              (lineHeight - size) * 0.5f;
    const bool shadow = Luminance(color) > 0.5f;
    for (const auto& [s, e] : lines) {
        const float lw = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s, e).x;
        float x = min.x;
        if (align == TextAlign::Center) {
            x = (min.x + max.x - lw) * 0.5f;
        } else if (align == TextAlign::Right) {
            x = max.x - lw;
        }
        if (shadow) {
            // Light text over a bright sky needs a soft edge to stay legible.
            const float o = std::max(1.0f, size * 0.05f);
            dl->AddText(font, size, ImVec2(x + o, y + o), WithAlpha(IM_COL32(0, 0, 0, 110), 1.0f),
                        s, e);
        }
        dl->AddText(font, size, ImVec2(x, y), color, s, e);
        y += lineHeight;
    }
}

void WidgetPainter::PaintImage(ImDrawList* dl, const Image& image, ImVec2 min, ImVec2 max,
                               float scale) const {
    const ImU32 col = ToU32(image.color);
    const float angle = SpinAngle(image.gameObject());
    if (!image.filled || image.fillAmount >= 1.0f) {
        DrawSprite(dl, image.sprite, min, max, col, scale, angle);
        return;
    }
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) {
        return;
    }
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            dl->PushClipRect(min, ImVec2(min.x + (max.x - min.x) * fill, max.y), true);
            DrawSprite(dl, image.sprite, min, max, col, scale, angle);
            dl->PopClipRect();
            break;
        case FillMethod::Vertical:
            dl->PushClipRect(ImVec2(min.x, max.y - (max.y - min.y) * fill), max, true);
            DrawSprite(dl, image.sprite, min, max, col, scale, angle);
            dl->PopClipRect();
            break;
        case FillMethod::Radial:
            RadialWedge(dl, min, max, fill, col, IsRound(image.sprite));
            break;
    }
}

void WidgetPainter::PaintSlider(ImDrawList* dl, const WidgetEntry& e, ImVec2 min, ImVec2 max,
                                bool dragged) const {
    const Slider& s = *e.slider;
    const bool vertical = s.direction == SliderDirection::BottomToTop;
    const float w = max.x - min.x, h = max.y - min.y;
    const float thick = (vertical ? w : h) * 0.34f;
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float t = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
    const ImU32 fillCol = e.image ? ToU32(e.image->color) : IM_COL32(60, 180, 255, 255);
    const ImU32 track = IM_COL32(20, 24, 30, 150);
    ImVec2 handle;
    if (vertical) {
        const ImVec2 tMin(c.x - thick * 0.5f, min.y), tMax(c.x + thick * 0.5f, max.y);
        dl->AddRectFilled(tMin, tMax, track, thick * 0.5f);
        const float y = max.y - h * t;
        dl->AddRectFilled(ImVec2(tMin.x, y), tMax, fillCol, thick * 0.5f);
        handle = ImVec2(c.x, y);
    } else {
        const ImVec2 tMin(min.x, c.y - thick * 0.5f), tMax(max.x, c.y + thick * 0.5f);
        dl->AddRectFilled(tMin, tMax, track, thick * 0.5f);
        const float x = min.x + w * t;
        dl->AddRectFilled(tMin, ImVec2(x, tMax.y), fillCol, thick * 0.5f);
        handle = ImVec2(x, c.y);
    }
    const float r = std::min(w, h) * 0.5f;
    dl->AddCircleFilled(ImVec2(handle.x + r * 0.06f, handle.y + r * 0.1f), r, IM_COL32(0, 0, 0, 70),
                        32);
    dl->AddCircleFilled(handle, r,
                        dragged ? IM_COL32(225, 232, 240, 255) : IM_COL32(250, 250, 250, 255), 32);
    dl->AddCircle(handle, r, WithAlpha(fillCol, 0.9f), 32, std::max(1.5f, r * 0.12f));
    if (!s.interactable) {
        dl->AddRectFilled(min, max, IM_COL32(0, 0, 0, 90), r);
    }
}

void WidgetPainter::Paint(ImDrawList* dl, const WidgetList& widgets, const CanvasMapping& mapping,
                          const PointerInput& pointers, const WidgetHit& hover) const {
    for (const WidgetEntry& e : widgets.entries()) {
        dl->AddCallback(WidgetBegins, e.object);
        const UiRect& r = *e.rect;
        const glm::vec2 c = r.ScreenCentre();
        const glm::vec2 lo = mapping.ToScreen(c - r.size * 0.5f);
        const glm::vec2 hi = mapping.ToScreen(c + r.size * 0.5f);
        const ImVec2 min(lo.x, lo.y), max(hi.x, hi.y);
        if (e.slider != nullptr) {
            PaintSlider(dl, e, min, max, pointers.IsDragged(e.slider));
        } else if (e.image != nullptr) {
            PaintImage(dl, *e.image, min, max, mapping.scale);
        }
        if (e.button != nullptr) {
            const float round =
                std::min(std::min(max.x - min.x, max.y - min.y) * 0.22f, 20.0f * mapping.scale);
            if (!e.button->interactable) {
                dl->AddRectFilled(min, max, IM_COL32(20, 20, 20, 120), round);
            } else if (pointers.IsHeld(e.button)) {
                dl->AddRectFilled(min, max, IM_COL32(0, 0, 0, 70), round);
            } else if (hover.button == e.button) {
                dl->AddRectFilled(min, max, IM_COL32(255, 255, 255, 45), round);
            }
        }
        if (e.text != nullptr) {
            DrawTextIn(dl, fonts_, e.text->text, e.text->fontSize * mapping.scale, min, max,
                       e.text->align, ToU32(e.text->color), e.text->fontSize >= 32.0f);
        }
    }
}

}  // namespace cl::frontend
