#pragma once
// On a driving step: when the step starts, the driving controls replace the door buttons, the
// camera looks at the train again in fixed mode, and the junctions at which the step requires a
// turn are shown and marked (every other junction marker is hidden).

#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class GameController;
class LevelScreens;
class VehicleCamera;

class DrivingTaskController : public Component {
public:
    std::string_view TypeName() const override { return "DrivingTaskController"; }

    void OnEnable() override;

    std::vector<int> turnsActive;  // scene data: 0-based indices into the environment's Turns
    Ref<GameController> _gameController;
    Ref<LevelScreens> m_LevelsUIManager;  // handed by the level's builder
    Ref<VehicleCamera> m_VehicleCameraController;
};

}  // namespace cl
