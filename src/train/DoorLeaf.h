#pragma once
// A sliding door leaf of a carriage. The leaf itself has no behaviour: the train's door animation
// ("DoorOpen", eased from 0 to 1 while the doors are open) says how far open it is, and whoever
// draws the leaf moves it along its carriage by `OpenOffset`.

#include <string_view>

#include "platform/core/Engine.h"

namespace cl {

class DoorLeaf final : public Component {
public:
    std::string_view TypeName() const override { return "DoorLeaf"; }

    // Distance along the carriage's local z when fully open; the sign says which way it slides.
    float travel = 1.3f;

    // How far the leaf stands from its closed place now: `travel` times the nearest door animation
    // above it, or 0 where there is none (a train on show in a menu).
    [[nodiscard]] float OpenOffset() const;
};

}  // namespace cl
