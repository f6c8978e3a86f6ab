// The in-level interface's calls into the train: the door buttons and the camera view. They act on
// the train's drive controller and the level camera of GameController.instance.

#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "platform/camera/VehicleCamera.h"
#include "run/PlayerController.h"
#include "train/TrainInputController.h"

namespace cl {

namespace {

// The drive controller on the player's train, or nullptr (logged).
TrainInputController* PlayerTrain(const char* forWhat) {
    GameController* game = GameController::instance.Get();
    PlayerController* player = game != nullptr ? game->m_playerController.Get() : nullptr;
    TrainInputController* drive =
        player != nullptr ? player->GetComponent<TrainInputController>() : nullptr;
    if (drive == nullptr) {
        Log::Error(
            "LevelsUIManager: no TrainInputController on "
            "GameController.instance.m_playerController to ",
            forWhat);
    }
    return drive;
}

}  // namespace

void LevelsUIManager::OpenTrainDoor() {
    // The doors are the driving controls' too: nothing under a pause or an offer, or once the
    // level has ended (the last close of the doors would complete a level that was lost).
    if (pausePress || hasLevelEnded() || leaving_) {
        return;
    }
    if (GameObject* button = OpenDoorButton.Get()) {
        button->SetActive(false);
    }
    if (TrainInputController* drive = PlayerTrain("open the doors")) {
        drive->OpenTrainDoors();
    }
}

void LevelsUIManager::CloseTrainDoor() {
    if (pausePress || hasLevelEnded() || leaving_) {
        return;
    }
    if (GameObject* button = CloseDoorButton.Get()) {
        button->SetActive(false);
    }
    if (TrainInputController* drive = PlayerTrain("close the doors")) {
        drive->CloseTrainDoors();
    }
}

void LevelsUIManager::ChangeCamera() {
    GameController* game = GameController::instance.Get();
    VehicleCamera* camera = game != nullptr ? game->m_VehicleCameraController.Get() : nullptr;
    if (camera == nullptr) {
        Log::Error(
            "LevelsUIManager: no m_VehicleCameraController on GameController.instance to "
            "change the view");
        return;
    }
    PlayerController* player = game->m_playerController.Get();
    camera->ChangeCameraView(player != nullptr ? player->m_player.Get() : nullptr);
}

}  // namespace cl
