#include "widgets/WidgetExport.h"

namespace cl::frontend {

nlohmann::json ExportWidgets(const WidgetList& widgets, const CanvasMapping& mapping) {
    nlohmann::json out = nlohmann::json::array();
    for (const WidgetEntry& e : widgets.entries()) {
        const glm::vec2 centre = e.rect->ScreenCentre();
        const glm::vec2 min = mapping.ToScreen(centre - e.rect->size * 0.5f);
        const glm::vec2 max = mapping.ToScreen(centre + e.rect->size * 0.5f);
        nlohmann::json w;
        w["name"] = e.object->name();
        w["kind"] = e.slider ? "slider" : e.button ? "button" : e.text ? "text" : "image";
        w["rect"] = {{"x", min.x}, {"y", min.y}, {"w", max.x - min.x}, {"h", max.y - min.y}};
        if (e.button != nullptr) {
            w["interactable"] = e.button->interactable;
        }
        if (e.slider != nullptr) {
            w["interactable"] = e.slider->interactable;
            w["value"] = e.slider->value();
            w["min"] = e.slider->minValue;
            w["max"] = e.slider->maxValue;
        }
        if (e.text != nullptr) {
            w["text"] = e.text->text;
        }
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace cl::frontend
