#include "widgets/PointerInput.h"

#include <algorithm>

namespace cl::frontend {

PointerInput::Press* PointerInput::Find(int64_t pointer) {
    for (Press& p : presses_) {
        if (p.pointer == pointer) {
            return &p;
        }
    }
    return nullptr;
}

void PointerInput::Down(Engine& engine, const WidgetList& widgets, int64_t pointer,
                        glm::vec2 point) {
    if (Find(pointer) != nullptr) {
        return;  // a second press of the same pointer without a release: keep the first
    }
    const WidgetHit hit = widgets.HitTest(point);
    UiSystem& ui = engine.System<UiSystem>();
    if (hit.button != nullptr && hit.button->interactable) {
        presses_.push_back({pointer, hit.button, nullptr, hit.rect, 0.0f});
        ui.PostPointerDown(*hit.button);
        if (onPosted) {
            onPosted("down", hit.button->gameObject(), 0.0f);
        }
    } else if (hit.slider != nullptr && hit.slider->interactable && hit.rect != nullptr) {
        const float v = SliderValueAt(*hit.slider, *hit.rect, point);
        presses_.push_back({pointer, nullptr, hit.slider, hit.rect, v});
        ui.PostSliderValue(*hit.slider, v);
        if (onPosted) {
            onPosted("slider", hit.slider->gameObject(), v);
        }
    }
}

void PointerInput::Move(Engine& engine, int64_t pointer, glm::vec2 point) {
    Press* p = Find(pointer);
    if (p == nullptr) {
        return;
    }
    Slider* slider = p->slider.Get();
    UiRect* rect = p->rect.Get();
    if (slider == nullptr || rect == nullptr) {
        return;
    }
    const float v = SliderValueAt(*slider, *rect, point);
    if (v == p->lastValue) {
        return;
    }
    p->lastValue = v;
    engine.System<UiSystem>().PostSliderValue(*slider, v);
    if (onPosted) {
        onPosted("slider", slider->gameObject(), v);
    }
}

void PointerInput::Up(Engine& engine, int64_t pointer, glm::vec2 point) {
    Press* p = Find(pointer);
    if (p == nullptr) {
        return;
    }
    if (p->slider) {
        Move(engine, pointer, point);  // the value where the finger left the slider
    }
    const Press press = *p;
    std::erase_if(presses_, [&](const Press& q) { return q.pointer == pointer; });
    if (Button* b = press.button.Get()) {
        UiSystem& ui = engine.System<UiSystem>();
        ui.PostPointerUp(*b);
        if (onPosted) {
            onPosted("up", b->gameObject(), 0.0f);
        }
        // A click needs the release on the button; sliding off and letting go cancels it.
        UiRect* rect = press.rect.Get();
        if (rect != nullptr && rect->Contains(point)) {
            ui.PostClick(*b);
            if (onPosted) {
                onPosted("click", b->gameObject(), 0.0f);
            }
        }
    }
}

void PointerInput::ReleaseAll(Engine& engine) {
    for (const Press& p : presses_) {
        if (Button* b = p.button.Get()) {
            engine.System<UiSystem>().PostPointerUp(*b);
            if (onPosted) {
                onPosted("up", b->gameObject(), 0.0f);
            }
        }
    }
    presses_.clear();
}

bool PointerInput::IsHeld(const Button* button) const {
    if (button != nullptr && heldElsewhere_.Get() == button) {
        return true;
    }
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return button && p.button == button; });
}

bool PointerInput::IsDragged(const Slider* slider) const {
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return slider && p.slider == slider; });
}

}  // namespace cl::frontend
