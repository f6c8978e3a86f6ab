#pragma once
// Small builders for the game's widgets, so every scene lays out its interface the same way:
// panels, labels, buttons, sliders and images with their UiRect in the 1280x720 reference canvas.
// Buttons are bound to operations with Bind(), which holds the target through a Ref so a click
// after the target is gone does nothing.

#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl::content {

namespace palette {
inline constexpr glm::vec4 kPanel{0.08f, 0.11f, 0.16f, 0.92f};
inline constexpr glm::vec4 kPanelLight{0.93f, 0.94f, 0.96f, 1.0f};
inline constexpr glm::vec4 kAccent{0.96f, 0.65f, 0.14f, 1.0f};  // amber, the line's colour
inline constexpr glm::vec4 kGo{0.18f, 0.62f, 0.34f, 1.0f};
inline constexpr glm::vec4 kStop{0.80f, 0.20f, 0.18f, 1.0f};
inline constexpr glm::vec4 kBlue{0.16f, 0.42f, 0.75f, 1.0f};
inline constexpr glm::vec4 kGrey{0.35f, 0.38f, 0.43f, 1.0f};
inline constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kDarkText{0.10f, 0.12f, 0.16f, 1.0f};
inline constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
}  // namespace palette

// A root canvas object.
GameObject* MakeCanvas(Scene& scene, std::string name, int sortingOrder = 0);
// An empty grouping object with a rect (a screen, a panel group).
GameObject* MakeGroup(GameObject& parent, std::string name, glm::vec2 centre = {640, 360},
                      glm::vec2 size = {1280, 720});
// A coloured rectangle.
Image* MakePanel(GameObject& parent, std::string name, glm::vec2 centre, glm::vec2 size,
                 glm::vec4 color = palette::kPanel, std::string sprite = "panel");
Text* MakeLabel(GameObject& parent, std::string name, std::string text, glm::vec2 centre,
                glm::vec2 size, float fontSize = 28.0f, glm::vec4 color = palette::kText,
                TextAlign align = TextAlign::Center);
// A button with a background image and a centred label child named "Label".
Button* MakeButton(GameObject& parent, std::string name, std::string label, glm::vec2 centre,
                   glm::vec2 size, glm::vec4 color, std::function<void()> onClick,
                   float fontSize = 28.0f);
Slider* MakeSlider(GameObject& parent, std::string name, glm::vec2 centre, glm::vec2 size,
                   float min, float max, float value, bool vertical = false);

// A click handler calling a method of a component, while that component lives.
template <class T>
std::function<void()> Bind(T* target, void (T::*method)()) {
    Ref<T> ref(target);
    return [ref, method] {
        if (T* t = ref.Get()) {
            (t->*method)();
        }
    };
}
template <class T, class A>
std::function<void()> Bind(T* target, void (T::*method)(A), A arg) {
    Ref<T> ref(target);
    return [ref, method, arg] {
        if (T* t = ref.Get()) {
            (t->*method)(arg);
        }
    };
}

}  // namespace cl::content
