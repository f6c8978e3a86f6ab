#pragma once
// Mouse and touch on widgets, turned into the queued events the game reads (UiSystem): pressing a
// button posts pointer-down, releasing posts pointer-up and, when the pointer is still on the
// button, a click; pressing a slider and dragging posts its new values. Each pointer (the mouse,
// every finger) is tracked on its own, so the brake can be held while the turn slider is dragged.
// Points are in reference-canvas units.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ui/Ui.h"
#include "widgets/WidgetLayout.h"

namespace cl::frontend {

class PointerInput {
public:
    // What was posted, for the input recording: "down", "up", "click" or "slider" (with value).
    std::function<void(std::string_view kind, GameObject& widget, float value)> onPosted;

    void Down(Engine& engine, const WidgetList& widgets, int64_t pointer, glm::vec2 point);
    void Move(Engine& engine, int64_t pointer, glm::vec2 point);
    void Up(Engine& engine, int64_t pointer, glm::vec2 point);
    // Releases everything held (the window lost focus): pointer-up for held buttons, no clicks.
    void ReleaseAll(Engine& engine);

    // A button held by a key or a controller rather than a pointer, so it looks pressed too.
    void SetHeldElsewhere(Button* button) { heldElsewhere_ = button; }
    // Held by a pointer or as set above.
    [[nodiscard]] bool IsHeld(const Button* button) const;
    [[nodiscard]] bool IsDragged(const Slider* slider) const;
    [[nodiscard]] bool active() const { return !presses_.empty(); }

private:
    struct Press {
        int64_t pointer;
        Ref<Button> button;
        Ref<Slider> slider;
        Ref<UiRect> rect;
        float lastValue;
    };
    Press* Find(int64_t pointer);

    std::vector<Press> presses_;
    Ref<Button> heldElsewhere_;
};

}  // namespace cl::frontend
