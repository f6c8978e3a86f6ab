#pragma once
// Rigidbody: marks its object and everything below it as one moving body (the train, a follower,
// a passenger). Only pairs with at least one collider on a moving body trigger, and never two
// colliders of the same body. There is no simulation: bodies move by their transforms.

#include <string_view>

#include "platform/core/Engine.h"

namespace cl {

class Rigidbody : public Component {
public:
    [[nodiscard]] std::string_view TypeName() const override { return "Rigidbody"; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace cl
