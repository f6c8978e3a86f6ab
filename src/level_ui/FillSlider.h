#pragma once
// Mirrors a slider's value in the fill amount of an image on the same object.

#include "platform/core/Engine.h"

namespace cl {

class FillSlider : public Component {
public:
    std::string_view TypeName() const override { return "FillSlider"; }

    // Fill amount := the slider's value / its maximum. The slider is on this object or the nearest
    // parent with one; the image on this object. The scenes call it when the slider's value
    // changes.
    void setFillValue();
};

}  // namespace cl
