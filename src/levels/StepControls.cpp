#include "levels/StepControls.h"

#include "train/LevelScreens.h"

namespace cl {

void ShowStepControls(LevelScreens* ui, bool drivingStep, std::string_view stepName) {
    if (ui == nullptr) {
        Log::Error(drivingStep ? "DrivingTaskController '" : "PickingTaskController '", stepName,
                   drivingStep
                       ? "': no level screens were handed to it; the driving controls are not "
                         "shown"
                       : "': no level screens were handed to it; the door button is not shown");
        return;
    }
    ui->ShowStepControls(drivingStep);
}

}  // namespace cl
