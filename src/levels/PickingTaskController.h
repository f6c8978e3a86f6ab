#pragma once
// On a step at a stop (picking up or dropping passengers): while the step runs the door button
// replaces the driving controls, the camera looks at the platform, and the train's passenger
// groups are switched on; they are switched off again when the step ends.

#include "platform/core/Engine.h"

namespace cl {

class GameController;
class LevelScreens;

class PickingTaskController : public Component {
public:
    std::string_view TypeName() const override { return "PickingTaskController"; }

    void OnEnable() override;
    // LockPassengers(false).
    void OnDisable() override;

    // Sets the active state of every passenger group on the train (inactive ones included).
    void LockPassengers(bool shouldEnable);

    Ref<GameController> _gameController;
    Ref<LevelScreens> m_LevelsUIManager;  // handed by the level's builder
};

}  // namespace cl
