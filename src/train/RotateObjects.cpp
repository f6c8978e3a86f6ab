#include "train/RotateObjects.h"

#include "platform/spline/SplineFollower.h"

namespace cl {

void RotateObjects::Start() {
    StartCoroutine(TurnForEnvironment());
}

Routine RotateObjects::TurnForEnvironment() {
    m_SplineControllers.clear();
    for (SplineFollower* follower : GetComponentsInChildren<SplineFollower>(true)) {
        m_SplineControllers.emplace_back(follower);
    }
    for (const Ref<SplineFollower>& follower : m_SplineControllers) {
        while (follower && !follower->initialised()) {
            co_await NextFrame{};
        }
    }
    if (environmentNumber != kTurnedEnvironment) {
        co_return;
    }
    if (gameObject().childCount() == 0) {
        Log::Error("RotateObjects '", name(),
                   "': no first child to attach the turned objects to; nothing turned");
        co_return;
    }
    GameObject* holder = gameObject().GetChild(0);
    for (size_t i = 0; i < ObjectsToRotate.size(); ++i) {
        GameObject* object = ObjectsToRotate[i].Get();
        if (object == nullptr) {
            Log::Error("RotateObjects '", name(), "': ObjectsToRotate[", int(i), "] is missing");
            continue;
        }
        glm::vec3 angles = object->transform().localEulerAngles();
        angles.y += 180.0f;
        object->transform().SetLocalEulerAngles(angles);
        object->SetParent(holder, true);
    }
}

}  // namespace cl
