/*
 * Each builder makes a new object, gives it a UiRect and adds the component that shows or reacts,
 * then returns a pointer through which the caller can adjust the widget further. Canvases become
 * roots of the scene, while everything else hangs under the parent passed in. Rects are in canvas
 * coordinates even for nested widgets, so moving a parent's centre in the code means moving its
 * children's centres too.
 */
#include "content/Widgets.h"

namespace cl::content {

GameObject* MakeCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject* go = scene.CreateRoot(std::move(name));
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    // Covers the whole reference canvas: 640 ± 640 gives 0 to 1280 across, 360 ± 360 gives 0 to
    // 720.
    go->AddComponent<UiRect>(glm::vec2(640, 360), glm::vec2(1280, 720));
    return go;
}

GameObject* MakeGroup(GameObject& parent, std::string name, glm::vec2 centre, glm::vec2 size) {
    GameObject* go = parent.AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    return go;
}

Image* MakePanel(GameObject& parent, std::string name, glm::vec2 centre, glm::vec2 size,
                 glm::vec4 color, std::string sprite) {
    GameObject* go = parent.AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    return go->AddComponent<Image>(std::move(sprite), color);
}

Text* MakeLabel(GameObject& parent, std::string name, std::string text, glm::vec2 centre,
                glm::vec2 size, float fontSize, glm::vec4 color, TextAlign align) {
    GameObject* go = parent.AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    Text* t = go->AddComponent<Text>(std::move(text));
    t->fontSize = fontSize;
    t->color = color;
    t->align = align;
    return t;
}

Button* MakeButton(GameObject& parent, std::string name, std::string label, glm::vec2 centre,
                   glm::vec2 size, glm::vec4 color, std::function<void()> onClick, float fontSize) {
    GameObject* go = parent.AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    go->AddComponent<Image>("button", color);
    Button* b = go->AddComponent<Button>();
    // An empty handler is not subscribed, since calling an empty std::function throws; the caller
    // can subscribe later through the returned button.
    if (onClick) {
        b->onClick.Subscribe(std::move(onClick));
    }
    if (!label.empty()) {
        // The label repeats the button's centre rather than (0, 0), because its rect is not
        // relative to the button.
        MakeLabel(*go, "Label", std::move(label), centre, size, fontSize);
    }
    return b;
}

Slider* MakeSlider(GameObject& parent, std::string name, glm::vec2 centre, glm::vec2 size,
                   float min, float max, float value, bool vertical) {
    GameObject* go = parent.AddChild(std::move(name));
    go->AddComponent<UiRect>(centre, size);
    Slider* s = go->AddComponent<Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->direction = vertical ? SliderDirection::BottomToTop : SliderDirection::LeftToRight;
    // Set after the range, and without a notification, so building the slider does not count as a
    // change of value.
    s->SetValueWithoutNotify(value);
    return s;
}

}  // namespace cl::content
