// The in-level interface's calls into the train: the door buttons and the camera view. They act on
// the train's drive controller and the level camera of GameController.instance.

#include "level_ui/LevelsUIManager.h"

namespace cl {

void LevelsUIManager::OpenTrainDoor() {
    if (GameObject* button = OpenDoorButton.Get()) {
        button->SetActive(false);
    }
    // The drive controller's OpenTrainDoors() is called here once the train's controller exists.
}

void LevelsUIManager::CloseTrainDoor() {
    if (GameObject* button = CloseDoorButton.Get()) {
        button->SetActive(false);
    }
    // The drive controller's CloseTrainDoors() is called here once the train's controller exists.
}

void LevelsUIManager::ChangeCamera() {
    // The level camera's ChangeCameraView, as the driving and stop steps use it, comes with the
    // train.
}

}  // namespace cl
