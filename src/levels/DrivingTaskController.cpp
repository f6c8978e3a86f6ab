#include "levels/DrivingTaskController.h"

#include "levels/GameController.h"
#include "levels/StepControls.h"
#include "platform/camera/VehicleCamera.h"
#include "run/PlayerController.h"
#include "train/BusStopManager.h"
#include "train/JunctionType.h"
#include "train/LevelScreens.h"

namespace cl {

void DrivingTaskController::OnEnable() {
    _gameController = GameController::instance;
    GameController* game = _gameController.Get();
    if (game == nullptr) {
        return;
    }
    ShowStepControls(m_LevelsUIManager.Get(), true, name());

    m_VehicleCameraController = game->m_VehicleCameraController;
    if (VehicleCamera* camera = m_VehicleCameraController.Get()) {
        // Stepping back one and then on one keeps the current look-at point (or takes the first
        // when none was chosen) and puts the camera back on the train in fixed mode.
        if (camera->viewIndex >= 0) {
            --camera->viewIndex;
        }
        PlayerController* player = game->m_playerController.Get();
        camera->ChangeCameraView(player != nullptr ? player->m_player.Get() : nullptr);
    } else {
        Log::Error("DrivingTaskController '", name(),
                   "': GameController.instance has no m_VehicleCameraController");
    }

    GameObject* environment = game->currentEnvironment();
    BusStopManager* manager =
        environment != nullptr ? environment->GetComponent<BusStopManager>() : nullptr;
    if (manager == nullptr) {
        Log::Error("DrivingTaskController '", name(),
                   "': the current environment has no BusStopManager; no junction is marked");
        return;
    }
    manager->LockTurns(-1, true);
    for (size_t i = 0; i < turnsActive.size(); ++i) {
        const int t = turnsActive[i];
        if (t < 0 || t >= int(manager->Turns.size())) {
            Log::Error("DrivingTaskController '", name(), "': turnsActive[", int(i), "] = ", t,
                       " is outside the environment's Turns (0..", int(manager->Turns.size()) - 1,
                       "); skipped");
            continue;
        }
        manager->LockTurns(t, false);
        GameObject* marker = manager->Turns[size_t(t)].Get();
        JunctionType* junction =
            marker != nullptr ? marker->GetComponentInParent<JunctionType>(true) : nullptr;
        if (junction == nullptr) {
            Log::Error("DrivingTaskController '", name(), "': Turns[", t,
                       "] has no JunctionType on it or its parents; it is shown but not marked");
            continue;
        }
        junction->shouldTurn = true;
    }
}

}  // namespace cl
