#pragma once
// Paints the game's widgets with Dear ImGui's draw lists, at their UiRects scaled from the
// reference canvas to the window.
//
//   Image   its sprite as a vector shape in its colour: "star", "arrow_left|right|up|down",
//           "lock", "video", "wheel" (turning with its object), "frame" (an outline), "bar",
//           "train..." (a train icon), "circle"; any other name ("panel", "button") a rounded
//           rectangle, square when it fills the canvas. Filled images show
//           fillAmount horizontally (from the left), vertically (from the bottom) or radially
//           (clockwise from the top).
//   Text    DejaVu Sans (bold from 32 reference pixels up), aligned left, centred or right and
//           centred vertically; lines that do not fit shrink, then wrap.
//   Button  drawn by its Image and Text; lighter while hovered, darker while held, dimmed when
//           not interactable.
//   Slider  track, fill up to the value and a round handle; vertical when BottomToTop. An Image
//           on the slider's own object gives the fill colour.

#include <filesystem>
#include <string>
#include <string_view>

#include <imgui.h>

#include "widgets/PointerInput.h"
#include "widgets/WidgetLayout.h"

namespace cl::frontend {

struct Fonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
};

// Adds DejaVu Sans and DejaVu Sans Bold to ImGui's atlas (before the renderer uploads it). Falls
// back to ImGui's built-in font, with the reason in `warning`, when the files are missing.
[[nodiscard]] Fonts LoadFonts(const std::filesystem::path& folder, std::string& warning);

// Draws text inside a rectangle with the painter's rules (shrink, wrap, alignment).
void DrawTextIn(ImDrawList* dl, const Fonts& fonts, std::string_view text, float size, ImVec2 min,
                ImVec2 max, TextAlign align, ImU32 color, bool bold);

class WidgetPainter {
public:
    explicit WidgetPainter(const Fonts& fonts) : fonts_(fonts) {}

    // `hover` is what the mouse is over (for the highlight); held buttons come from `pointers`.
    // Each widget's shapes begin with a callback command whose data is the widget's object, so
    // a renderer can tell which shapes changed since the last frame; calling it does nothing.
    void Paint(ImDrawList* dl, const WidgetList& widgets, const CanvasMapping& mapping,
               const PointerInput& pointers, const WidgetHit& hover) const;

private:
    void PaintImage(ImDrawList* dl, const Image& image, ImVec2 min, ImVec2 max, float scale) const;
    void PaintSlider(ImDrawList* dl, const WidgetEntry& e, ImVec2 min, ImVec2 max,
                     bool dragged) const;

    Fonts fonts_;
};

// The vector shape of a sprite name, filling the rectangle. `scale` is the canvas scale (window
// pixels per reference pixel); a wheel turns by `angleDegrees`.
void DrawSprite(ImDrawList* dl, std::string_view sprite, ImVec2 min, ImVec2 max, ImU32 color,
                float scale = 1.0f, float angleDegrees = 0.0f);

}  // namespace cl::frontend
