/*
 * Copies a slider's value, as a fraction of its maximum, into an image's fill: 30 of 120 gives
 * 0.25.
 */
#include "level_ui/FillSlider.h"

#include "platform/ui/Ui.h"

namespace cl {

void FillSlider::setFillValue() {
    Slider* slider = GetComponentInParent<Slider>(true);
    Image* image = GetComponent<Image>();
    if (slider == nullptr || image == nullptr) {
        Log::Error("FillSlider: '", name(), "' needs ",
                   slider == nullptr ? "a Slider on it or a parent" : "an Image");
        return;
    }
    // Checked before the division, which would otherwise give infinity or NaN as the fill.
    if (slider->maxValue == 0.0f) {
        Log::Error("FillSlider: the slider of '", name(),
                   "' has maxValue 0; the fill is left as it is");
        return;
    }
    image->fillAmount = slider->value() / slider->maxValue;
}

}  // namespace cl
