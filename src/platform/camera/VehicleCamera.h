#pragma once
// The vehicle camera and a vehicle's view configuration.
//
// The camera follows a target object; in Fixed mode it sits behind and above the target and looks
// at it, in Free mode the window may orbit it. A vehicle lists its look-at points (what the camera
// can frame) and rotation points (pivots that turn with the direction of travel).

#include <vector>

#include "platform/core/Engine.h"

namespace cl {

enum class CameraMode { Fixed, Free, Orbit };

// Marks the camera that draws the scene; the window renders from the active main camera.
class Camera : public Component {
public:
    std::string_view TypeName() const override { return "Camera"; }
    float fieldOfView = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1500.0f;
    bool isMain = true;
};

// How a look-at point wants to be framed, when it differs from the camera's own distance and
// height (a close view of the doors at a platform, say).
class CameraFraming : public Component {
public:
    std::string_view TypeName() const override { return "CameraFraming"; }
    float distance = 12.0f;
    float height = 4.0f;
};

class VehicleViewConfig : public Component {
public:
    std::string_view TypeName() const override { return "VehicleViewConfig"; }
    std::vector<Ref<GameObject>> lookAtPoints;
    std::vector<Ref<GameObject>> rotationPoints;
};

class VehicleCamera : public Component {
public:
    std::string_view TypeName() const override { return "VehicleCamera"; }

    // Fixed mode; then, when the vehicle has a view configuration among its active children, the
    // next look-at point becomes the target (the index wraps round); otherwise the vehicle itself.
    // A configuration without look-at points counts as none (logged once per call).
    void ChangeCameraView(GameObject* vehicle);

    CameraMode mode = CameraMode::Fixed;
    Ref<GameObject> target;
    int viewIndex = 0;
    float distance = 14.0f;  // behind the target, for the window
    float height = 5.0f;     // above the target
};

}  // namespace cl
