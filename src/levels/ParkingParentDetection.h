#pragma once
// The parking marker inside a bus stop. The route set-up turns it half round whenever the travel
// direction of a step differs from the way it faces.

#include "platform/core/Engine.h"

namespace cl {

class ParkingParentDetection : public Component {
public:
    std::string_view TypeName() const override { return "ParkingParentDetection"; }

    // Which way the marker faces: 1.0 for forward travel, -1.0 for reverse travel.
    float direction = 1.0f;
};

}  // namespace cl
