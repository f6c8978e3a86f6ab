/*
 * Switches three interface objects from a single flag, so that the driving controls and the
 * open-door button are not requested together.
 */
#include "levels/StepControls.h"

#include "level_ui/LevelsUIManager.h"

namespace cl {

void ShowStepControls(LevelsUIManager* ui, bool drivingStep, std::string_view stepName) {
    if (ui == nullptr) {
        Log::Error(drivingStep ? "DrivingTaskController '" : "PickingTaskController '", stepName,
                   drivingStep
                       ? "': no LevelsUIManager.instance; the driving controls are not shown"
                       : "': no LevelsUIManager.instance; the door button is not shown");
        return;
    }
    SetActiveIfAlive(ui->OpenDoorButton, !drivingStep);
    // Off for both kinds of step, so a close button left over from an earlier stop does not
    // remain.
    SetActiveIfAlive(ui->CloseDoorButton, false);
    SetActiveIfAlive(ui->PlayerUI, drivingStep);
}

}  // namespace cl
