#include "gl/CameraRig.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/VehicleCamera.h"
#include "platform/spline/SplineFollower.h"
#include "train/TrainInputController.h"

namespace cl::frontend {

// The game's world is left-handed (a train facing +z has +x on its right), so the view and
// projection are the left-handed ones; the right-handed pair would mirror every scene.
//
// A camera pitched down at the train would make every upright thing lean outwards towards the
// screen's edges (towers most of all). So the view looks level and the projection is shifted
// instead, by the slope of the wanted line of sight: what it looks at stays at the screen's
// centre and verticals stay vertical. Looking nearly straight up or down keeps the plain pitch.
namespace {

constexpr float kMaxShiftSlope = 2.0f;  // about 63 degrees

// The level line of sight and its slope, or nothing when the view is too steep to shift.
bool LevelSight(glm::vec3 forward, glm::vec3& level, float& slope) {
    const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (horizontal < 1e-4f || std::fabs(forward.y) > kMaxShiftSlope * horizontal) {
        return false;
    }
    level = {forward.x / horizontal, 0.0f, forward.z / horizontal};
    slope = forward.y / horizontal;
    return true;
}

}  // namespace

glm::mat4 View::ViewMatrix() const {
    glm::vec3 level;
    float slope = 0.0f;
    if (LevelSight(forward, level, slope)) {
        return glm::lookAtLH(eye, eye + level, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    return glm::lookAtLH(eye, eye + forward, up);
}

glm::mat4 View::Projection(float aspect) const {
    aspect = std::max(aspect, 0.01f);
    glm::vec3 level;
    float slope = 0.0f;
    if (!LevelSight(forward, level, slope)) {
        return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
    }
    const float halfHeight = nearPlane * std::tan(glm::radians(fieldOfView) * 0.5f);
    // glm's left-handed frustum adds (top + bottom) / (top - bottom) times z: a line of sight of
    // slope s lands at the centre when the window is shifted by -near * s.
    const float centre = -nearPlane * slope;
    return glm::frustumLH_NO(-halfHeight * aspect, halfHeight * aspect, centre - halfHeight,
                             centre + halfHeight, nearPlane, farPlane);
}

namespace {

glm::vec3 Ease(glm::vec3 from, glm::vec3 to, float rate, float dt) {
    return from + (to - from) * (1.0f - std::exp(-rate * dt));
}

glm::vec3 SafeNormalize(glm::vec3 v, glm::vec3 fallback) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : fallback;
}

// The leading follower of the train `target` belongs to (the train itself or one of its view
// points), or null when the target is no train.
const Transform* LeadingFollower(GameObject* target) {
    for (GameObject* go = target; go != nullptr; go = go->parent()) {
        if (const auto* drive = go->GetComponent<TrainInputController>();
            drive != nullptr && !drive->m_SplineControllers.empty()) {
            const SplineFollower* lead = drive->m_SplineControllers.front().Get();
            return lead != nullptr ? &lead->transform() : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

void CameraRig::Advance(const Camera* camera, float dt) {
    if (camera == nullptr) {
        following_ = false;
        view_ = View{};
        view_.forward = glm::normalize(view_.forward);
        return;
    }
    view_.fieldOfView = camera->fieldOfView;
    view_.nearPlane = std::max(camera->nearPlane, 0.01f);
    view_.farPlane = std::max(camera->farPlane, view_.nearPlane + 1.0f);

    const auto* rig = camera->GetComponent<VehicleCamera>();
    GameObject* target = rig && rig->enabled() ? rig->target.Get() : nullptr;
    if (target == nullptr) {
        following_ = false;
        const Transform& t = camera->transform();
        view_.eye = t.position();
        view_.forward = SafeNormalize(t.forward(), {0, 0, 1});
        view_.up = SafeNormalize(t.up(), {0, 1, 0});
        return;
    }

    if (const Transform* lead = cab_ ? LeadingFollower(target) : nullptr) {
        following_ = false;  // leaving the cab cuts back to the game's view
        const glm::vec3 forward = SafeNormalize(lead->forward(), {0, 0, 1});
        view_.eye = lead->position() + glm::vec3(0, kCabHeight, 0) + forward * kCabAhead;
        view_.forward = forward;
        view_.up = {0, 1, 0};
        view_.nearPlane = std::min(view_.nearPlane, 0.1f);  // the cab's front is close
        return;
    }

    const Transform& t = target->transform();
    glm::vec3 facing = t.forward();
    facing.y = 0.0f;
    facing = SafeNormalize(facing, {0, 0, 1});
    if (rig->mode == CameraMode::Orbit) {
        orbit_ = std::fmod(orbit_ + 12.0f * dt, 360.0f);
        const float a = glm::radians(orbit_);
        facing = {facing.x * std::cos(a) - facing.z * std::sin(a), 0.0f,
                  facing.x * std::sin(a) + facing.z * std::cos(a)};
    }
    const glm::vec3 up{0, 1, 0};
    // A target may ask to be framed closer or further than the camera's default.
    const auto* framing = target->GetComponent<CameraFraming>();
    const float distance = framing ? framing->distance : rig->distance;
    const float height = framing ? framing->height : rig->height;
    const glm::vec3 goalEye = t.position() - facing * distance + up * height;
    const glm::vec3 goalLook = t.position() + up * (height * 0.25f);
    // A jump (the train placed at a new step's start, a new target) is cut to, not flown.
    const float jump = 3.0f * std::max(distance, height) + 10.0f;
    if (!following_ || glm::length(goalEye - view_.eye) > jump) {
        view_.eye = goalEye;
        look_ = goalLook;
    } else {
        view_.eye = Ease(view_.eye, goalEye, kEyeRate, dt);
        look_ = Ease(look_, goalLook, kLookRate, dt);
    }
    following_ = true;
    view_.forward = SafeNormalize(look_ - view_.eye, facing);
    view_.up = up;
}

}  // namespace cl::frontend
