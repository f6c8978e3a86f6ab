#include "platform/camera/VehicleCamera.h"

namespace cl {

void VehicleCamera::ChangeCameraView(GameObject* vehicle) {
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
    const int n = int(view->lookAtPoints.size());
    viewIndex = ((viewIndex + 1) % n + n) % n;
    target = view->lookAtPoints[size_t(viewIndex)];
}

}  // namespace cl
