/*
 * Picks what the vehicle camera frames: the vehicle's next look-at point, or the vehicle itself.
 */
#include "platform/camera/VehicleCamera.h"

#include <cstdint>

namespace cl {

void VehicleCamera::ChangeCameraView(GameObject* vehicle) {
    // Set before the null check, so a call without a vehicle still leaves Free mode.
    mode = CameraMode::Fixed;
    if (vehicle == nullptr) {
        Log::Error("ChangeCameraView: no vehicle to frame; the camera keeps its target");
        return;
    }
    VehicleViewConfig* view = vehicle->GetComponentInChildren<VehicleViewConfig>();
    if (view != nullptr && view->lookAtPoints.empty()) {
        Log::Warning("ChangeCameraView: the view configuration of '", vehicle->name(),
                     "' has no look-at points; framing the vehicle itself");
        view = nullptr;
    }
    if (view == nullptr) {
        target = vehicle;
        return;
    }
    // In 64 bits, so that no scene value of the index can overflow on the way.
    const int64_t n = int64_t(view->lookAtPoints.size());
    // The second remainder lifts negatives: with n = 3, -5 gives -4 % 3 = -1, then 2.
    viewIndex = int(((int64_t(viewIndex) + 1) % n + n) % n);
    target = view->lookAtPoints[size_t(viewIndex)];
}

}  // namespace cl
