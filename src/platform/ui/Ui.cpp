#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace cl {

glm::vec2 UiRect::ScreenCentre() const {
    const glm::vec3 p = transform().position();
    return {centre.x + p.x, centre.y - p.y};
}

void Button::Click() {
    if (!interactable || !gameObject().activeInHierarchy()) {
        return;
    }
    onClick.Invoke();
}

void Button::PointerDown() {
    if (!interactable || !gameObject().activeInHierarchy()) {
        return;
    }
    onPointerDown.Invoke();
}

void Button::PointerUp() {
    // A release is delivered even when the button has just been hidden, so a held control
    // (the brake) is never left pressed.
    onPointerUp.Invoke();
}

void Button::Select() {
    engine().System<UiSystem>().SetSelectedGameObject(&gameObject());
}

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) {
        v = lo;
    }
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    const float c = Constrain(v);
    if (c == value_) {
        return;
    }
    value_ = c;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
}

float Slider::normalizedValue() const {
    const float span = maxValue - minValue;
    return span == 0.0f ? 0.0f : (value_ - minValue) / span;
}

void UiSystem::PostClick(Button& button) {
    Ref<Button> ref(&button);
    engine_.Post([this, ref] {
        if (Button* b = ref.Get(); b && b->gameObject().activeInHierarchy() && b->interactable) {
            onInput.Invoke(b->gameObject(), "click");
            b->Click();
        }
    });
}

void UiSystem::PostPointerDown(Button& button) {
    Ref<Button> ref(&button);
    engine_.Post([this, ref] {
        if (Button* b = ref.Get(); b && b->gameObject().activeInHierarchy() && b->interactable) {
            onInput.Invoke(b->gameObject(), "down");
            b->PointerDown();
        }
    });
}

void UiSystem::PostPointerUp(Button& button) {
    Ref<Button> ref(&button);
    engine_.Post([this, ref] {
        if (Button* b = ref.Get()) {
            onInput.Invoke(b->gameObject(), "up");
            b->PointerUp();
        }
    });
}

void UiSystem::PostSliderValue(Slider& slider, float value) {
    Ref<Slider> ref(&slider);
    engine_.Post([this, ref, value] {
        if (Slider* s = ref.Get(); s && s->gameObject().activeInHierarchy() && s->interactable) {
            onInput.Invoke(s->gameObject(), "slider");
            s->SetValue(value);
        }
    });
}

}  // namespace cl
