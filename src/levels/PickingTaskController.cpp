#include "levels/PickingTaskController.h"

#include "levels/GameController.h"
#include "levels/StepControls.h"
#include "platform/camera/VehicleCamera.h"
#include "run/PlayerController.h"
#include "train/LevelScreens.h"
#include "train/PassengersController.h"
#include "train/TrainInputController.h"

namespace cl {

void PickingTaskController::OnEnable() {
    _gameController = GameController::instance;
    GameController* game = _gameController.Get();
    if (game == nullptr) {
        return;
    }
    ShowStepControls(m_LevelsUIManager.Get(), false, name());

    if (VehicleCamera* camera = game->m_VehicleCameraController.Get()) {
        camera->mode = CameraMode::Fixed;
        PlayerController* player = game->m_playerController.Get();
        const TrainInputController* drive =
            player != nullptr ? player->GetComponent<TrainInputController>() : nullptr;
        if (drive != nullptr && drive->platformFPView) {
            camera->target = drive->platformFPView;
        } else {
            Log::Error("PickingTaskController '", name(),
                       "': the train has no platformFPView; the camera keeps its target");
        }
    } else {
        Log::Error("PickingTaskController '", name(),
                   "': GameController.instance has no m_VehicleCameraController");
    }
    LockPassengers(true);
}

void PickingTaskController::OnDisable() {
    LockPassengers(false);
}

void PickingTaskController::LockPassengers(bool shouldEnable) {
    // OnDisable can also arrive after OnEnable found no GameController, or once the player is
    // gone; then there is nothing to switch.
    GameController* game = _gameController.Get();
    PlayerController* player = game != nullptr ? game->m_playerController.Get() : nullptr;
    if (player == nullptr) {
        return;
    }
    // The groups are collected, inactive ones included, before the first is switched. Without the
    // inactive ones, groups turned off by an earlier step could not be found and turned on again.
    std::vector<Ref<GameObject>> groups;
    for (PassengersController* group :
         player->gameObject().GetComponentsInChildren<PassengersController>(true)) {
        groups.emplace_back(&group->gameObject());
    }
    for (const Ref<GameObject>& group : groups) {
        SetActiveIfAlive(group, shouldEnable);
    }
}

}  // namespace cl
