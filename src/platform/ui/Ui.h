#pragma once
// Interface widgets as components: UiRect, Canvas, Text, Image, Button, Slider, and the UiSystem
// that owns focus and delivers input as queued events on the main thread.
//
//   UiRect   where a widget sits: centre and size in a 1280x720 reference canvas (y down)
//   Canvas   marks the root of a widget tree; the window paints canvases in sortingOrder
//   Text     a line of text
//   Image    a sprite with a fill amount (bars, stars)
//   Button   click listeners, pointer down/up listeners (held buttons such as the brake)
//   Slider   value between min and max, optionally whole numbers, value-changed listeners
//   UiSystem focus (the currently selected object) and the input queue
//
// Input never calls game code directly: a click, drag or key from the window or a script is queued
// with UiSystem and delivered in the engine's message phase of the next frame.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace cl {

inline constexpr glm::vec2 kReferenceCanvas{1280.0f, 720.0f};

class UiRect : public Component {
public:
    UiRect() = default;
    UiRect(glm::vec2 centre, glm::vec2 size) : centre(centre), size(size) {}
    std::string_view TypeName() const override { return "UiRect"; }

    glm::vec2 centre{640.0f, 360.0f};  // reference pixels, origin top left
    glm::vec2 size{100.0f, 40.0f};

    // Where the widget is drawn: its centre moved by its object's world position (x right, y up,
    // in reference pixels). Widgets normally sit at position 0; a scrolling strip or a sliding
    // panel moves its object and every widget below it moves along.
    [[nodiscard]] glm::vec2 ScreenCentre() const;
    [[nodiscard]] bool Contains(glm::vec2 point) const {
        const glm::vec2 c = ScreenCentre();
        return point.x >= c.x - size.x * 0.5f && point.x <= c.x + size.x * 0.5f &&
               point.y >= c.y - size.y * 0.5f && point.y <= c.y + size.y * 0.5f;
    }
};

class Canvas : public Component {
public:
    std::string_view TypeName() const override { return "Canvas"; }
    int sortingOrder = 0;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string text) : text(std::move(text)) {}
    std::string_view TypeName() const override { return "Text"; }

    std::string text;
    float fontSize = 28.0f;  // reference pixels
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
};

enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Component {
public:
    Image() = default;
    explicit Image(std::string sprite, glm::vec4 color = glm::vec4(1.0f))
        : sprite(std::move(sprite)), color(color) {}
    std::string_view TypeName() const override { return "Image"; }

    std::string sprite;  // a sprite name; the window maps names to shapes and colours
    glm::vec4 color{1.0f};
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool filled = false;  // only filled images draw partially
};

class Button : public Component {
public:
    std::string_view TypeName() const override { return "Button"; }

    // Runs the click listeners now, when the button is active, enabled and interactable; otherwise
    // nothing happens. The window and scripts go through UiSystem::PostClick instead, which queues
    // the click.
    void Click();
    void PointerDown();  // same conditions as Click
    void PointerUp();    // always delivered, so a held control is never left pressed
    // Gives this button the interface focus.
    void Select();

    bool interactable = true;
    Event<> onClick;
    Event<> onPointerDown;
    Event<> onPointerUp;
};

enum class SliderDirection { LeftToRight, BottomToTop };

class Slider : public Component {
public:
    std::string_view TypeName() const override { return "Slider"; }

    [[nodiscard]] float value() const { return value_; }
    // Clamps to [minValue, maxValue] (not-a-number reads as minValue), rounds when wholeNumbers,
    // and notifies the listeners when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    [[nodiscard]] float normalizedValue() const;

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;

private:
    [[nodiscard]] float Constrain(float v) const;
    float value_ = 0.0f;
};

// Focus and input. Created on first use: engine.System<UiSystem>().
class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}

    [[nodiscard]] GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go) { selected_ = go; }

    // Queued input, delivered in the next frame's message phase. A widget that by then is
    // destroyed (even if not yet removed), inactive, disabled or not interactable ignores it and
    // nothing is recorded; a pointer release still reaches a button that is hidden but alive.
    void PostClick(Button& button);
    void PostPointerDown(Button& button);
    void PostPointerUp(Button& button);
    // `release` marks a held slider let go (a turn key lifted): it goes through like a pointer
    // release.
    void PostSliderValue(Slider& slider, float value, bool release = false);

    // Asked at delivery whether a queued click, press or slider move still reaches the widget, so
    // that a press queued in the frame a screen comes up over it does not act behind that screen.
    // Releases always go through. With no gate, every press does.
    using InputGate = bool (*)(const Component& widget);
    void SetInputGate(InputGate gate) { gate_ = gate; }

    // Every event delivered so far, for replays and the simulator's event log.
    Event<const GameObject&, std::string_view> onInput;

private:
    [[nodiscard]] bool Admits(const Component& widget) const {
        return gate_ == nullptr || gate_(widget);
    }

    Engine& engine_;
    Ref<GameObject> selected_;
    InputGate gate_ = nullptr;
};

}  // namespace cl
