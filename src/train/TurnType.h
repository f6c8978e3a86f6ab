#pragma once
// A simple turn check zone or turn prompt zone: the direction the player must hold when the
// train reaches it.

#include "platform/core/Engine.h"
#include "train/TurnDirection.h"

namespace cl {

class TurnType : public Component {
public:
    std::string_view TypeName() const override { return "TurnType"; }

    TurnDirection m_turnDirection = TurnDirection::none;
};

}  // namespace cl
