#include "widgets/WidgetLayout.h"

#include <algorithm>

namespace cl::frontend {

namespace {

template <class T>
T* Enabled(const GameObject& go) {
    T* c = go.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

}  // namespace

CanvasMapping CanvasMapping::ForWindow(float width, float height) {
    CanvasMapping m;
    m.scale = std::max(1e-3f, std::min(width / kReferenceCanvas.x, height / kReferenceCanvas.y));
    m.offset = (glm::vec2(width, height) - kReferenceCanvas * m.scale) * 0.5f;
    return m;
}

void WidgetList::Collect(const std::vector<Canvas*>& canvases) {
    sorted_.assign(canvases.begin(), canvases.end());
    // A stable insertion sort: std::stable_sort takes a buffer from the heap every frame, and
    // the canvases are a handful.
    const auto below = [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    };
    for (auto it = sorted_.begin(); it != sorted_.end(); ++it) {
        std::rotate(std::upper_bound(sorted_.begin(), it, *it, below), it, it + 1);
    }
    entries_.clear();
    for (Canvas* canvas : sorted_) {
        Visit(canvas->gameObject(), *canvas, true);
    }
}

void WidgetList::Visit(GameObject& go, Canvas& canvas, bool isRoot) {
    if (!go.activeInHierarchy() || go.isDestroyQueued()) {
        return;
    }
    if (!isRoot && Enabled<Canvas>(go) != nullptr) {
        return;  // a nested canvas paints in its own turn
    }
    if (UiRect* rect = Enabled<UiRect>(go)) {
        entries_.push_back({&go, rect, &canvas, Enabled<Image>(go), Enabled<Text>(go),
                            Enabled<Button>(go), Enabled<Slider>(go)});
    }
    for (int i = 0; i < go.childCount(); ++i) {
        Visit(*go.GetChild(i), canvas, false);
    }
}

WidgetHit WidgetList::HitTest(glm::vec2 reference) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const WidgetEntry& e = *it;
        if (!e.rect->Contains(reference)) {
            continue;
        }
        if (e.image == nullptr && e.text == nullptr && e.button == nullptr && e.slider == nullptr) {
            continue;  // a bare layout rect paints nothing
        }
        // The control this widget belongs to: itself or a parent, within its canvas.
        for (GameObject* go = e.object; go != nullptr; go = go->parent()) {
            if (Button* b = Enabled<Button>(*go)) {
                return {e.object, b, nullptr, go->GetComponent<UiRect>()};
            }
            if (Slider* s = Enabled<Slider>(*go)) {
                return {e.object, nullptr, s, go->GetComponent<UiRect>()};
            }
            if (go == &e.canvas->gameObject()) {
                break;
            }
        }
        if (e.image != nullptr) {
            return {e.object, nullptr, nullptr, nullptr};  // an image blocks what lies below
        }
    }
    return {};
}

float SliderValueAt(const Slider& slider, const UiRect& rect, glm::vec2 reference) {
    const glm::vec2 c = rect.ScreenCentre();
    float t;
    if (slider.direction == SliderDirection::BottomToTop) {
        const float bottom = c.y + rect.size.y * 0.5f;
        t = rect.size.y > 0.0f ? (bottom - reference.y) / rect.size.y : 0.0f;
    } else {
        const float left = c.x - rect.size.x * 0.5f;
        t = rect.size.x > 0.0f ? (reference.x - left) / rect.size.x : 0.0f;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return slider.minValue + t * (slider.maxValue - slider.minValue);
}

}  // namespace cl::frontend
