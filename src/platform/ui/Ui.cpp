#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace cl {

namespace {
// Whether input may still reach the widget: it is active and enabled, and neither it nor an object
// above it waits for end-of-frame destruction (such a widget is gone as far as the player is
// concerned, even though its handle still resolves until the frame ends).
bool IsLiveWidget(Component& widget) {
    if (!widget.isActiveAndEnabled()) {
        return false;
    }
    for (const GameObject* go = &widget.gameObject(); go != nullptr; go = go->parent()) {
        if (go->isDestroyQueued()) {
            return false;
        }
    }
    // A component destroyed on its own is no longer listed on its object.
    for (Component* c : widget.gameObject().GetComponents<Component>()) {
        if (c == &widget) {
            return true;
        }
    }
    return false;
}
}  // namespace
glm::vec2 UiRect::ScreenCentre() const {
    const glm::vec3 p = transform().position();
    return {centre.x + p.x, centre.y - p.y};
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) {
        return;
    }
    onClick.Invoke();
}

void Button::PointerDown() {
    if (!interactable || !isActiveAndEnabled()) {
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
    if (std::isnan(v)) {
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
        if (Button* b = ref.Get(); b && b->interactable && IsLiveWidget(*b) && Admits(*b)) {
            onInput.Invoke(b->gameObject(), "click");
            b->Click();
        }
    });
}

void UiSystem::PostPointerDown(Button& button) {
    Ref<Button> ref(&button);
    engine_.Post([this, ref] {
        if (Button* b = ref.Get(); b && b->interactable && IsLiveWidget(*b) && Admits(*b)) {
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

void UiSystem::PostSliderValue(Slider& slider, float value, bool release) {
    Ref<Slider> ref(&slider);
    engine_.Post([this, ref, value, release] {
        if (Slider* s = ref.Get();
            s && s->interactable && IsLiveWidget(*s) && (release || Admits(*s))) {
            onInput.Invoke(s->gameObject(), "slider");
            s->SetValue(value);
        }
    });
}

}  // namespace cl
