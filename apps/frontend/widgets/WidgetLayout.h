#pragma once
// Which widgets are on screen, in which order, and which one a pointer acts on.
//
// Widgets are the active objects with a UiRect under an active Canvas, drawn at the rect's
// ScreenCentre (its centre moved with its object, for strips and sliding panels). Canvases are
// painted in sortingOrder (ties in the order they were found); within a canvas objects are painted
// in hierarchy pre-order, so children lie over their parents and later siblings over earlier ones.
// A canvas nested in another is painted in its own turn, not with its parent's.
//
// The reference canvas (1280x720) is scaled uniformly to the window and centred (letterbox).
// The topmost painted widget under a pointer wins: a Button or Slider on it or on one of its
// parents (up to its canvas) is the target; an Image with neither blocks what lies below; a Text
// with neither lets the pointer through.

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/Ui.h"

namespace cl::frontend {

struct CanvasMapping {
    float scale = 1.0f;
    glm::vec2 offset{0.0f};

    [[nodiscard]] static CanvasMapping ForWindow(float width, float height);
    [[nodiscard]] glm::vec2 ToScreen(glm::vec2 reference) const {
        return reference * scale + offset;
    }
    [[nodiscard]] glm::vec2 ToReference(glm::vec2 screen) const {
        return (screen - offset) / scale;
    }
};

struct WidgetEntry {
    GameObject* object = nullptr;
    UiRect* rect = nullptr;
    Canvas* canvas = nullptr;
    Image* image = nullptr;  // enabled components on the object, or nullptr
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

struct WidgetHit {
    GameObject* topmost = nullptr;  // the painted widget under the point, if any
    Button* button = nullptr;       // the target, when it is a button
    Slider* slider = nullptr;       // the target, when it is a slider
    UiRect* rect = nullptr;         // the target's rect
};

class WidgetList {
public:
    // Rebuilds the paint order from the canvases found this frame.
    void Collect(const std::vector<Canvas*>& canvases);
    [[nodiscard]] const std::vector<WidgetEntry>& entries() const { return entries_; }
    [[nodiscard]] WidgetHit HitTest(glm::vec2 reference) const;

private:
    void Visit(GameObject& go, Canvas& canvas, bool isRoot);

    std::vector<Canvas*> sorted_;
    std::vector<WidgetEntry> entries_;
};

// The slider value a pointer at `reference` asks for: the pointer's place along the slider's
// rect (left to right, or bottom to top), mapped onto [minValue, maxValue].
[[nodiscard]] float SliderValueAt(const Slider& slider, const UiRect& rect, glm::vec2 reference);

}  // namespace cl::frontend
