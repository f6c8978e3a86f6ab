/*
 * Paints the train once, on Start, from the vehicleNumber held by the run state. When a check
 * fails, the material keeps the texture it had.
 */
#include "run/PlayerController.h"

#include "run/SceneController.h"

namespace cl {

void PlayerController::Start() {
    SceneController* run = SceneController::instance.Get();
    if (run == nullptr) {
        Log::Error("PlayerController: no SceneController.instance; the livery is left as it is");
        return;
    }
    const int vehicle = run->vehicleNumber;
    // With five liveries, 0 to 4 pass and 5 is refused; an empty list refuses every index.
    if (vehicle < 0 || vehicle >= int(TrainTextures.size())) {
        Log::Error("PlayerController: vehicleNumber ", vehicle, " has no livery in TrainTextures (",
                   int(TrainTextures.size()), " entries)");
        return;
    }
    if (!TrainMaterial) {
        Log::Error("PlayerController: TrainMaterial is missing");
        return;
    }
    // The material is shared, so every part of the bodywork takes the livery.
    TrainMaterial->mainTexture = TrainTextures[size_t(vehicle)];
}

}  // namespace cl
