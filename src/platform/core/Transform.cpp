#include "platform/core/Transform.h"

#include <cmath>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace cl {

namespace {
constexpr float kAxisEps = 1e-6f;

float Wrap360(float a) {
    // Within a turn either way fmod is exact and answers `a` itself, so it is skipped there.
    if (a >= 0.0f && a < 360.0f) {
        return a;
    }
    float r = a > -360.0f && a < 0.0f ? a : std::fmod(a, 360.0f);
    if (r < 0.0f) {
        r += 360.0f;
    }
    // fmod of a value just below 0 can round up to 360 itself
    return r >= 360.0f ? 0.0f : r;
}

// The same rotation up to float noise (about 1e-4 degrees). The vector part of the relative
// rotation is sin(angle / 2), which resolves small turns; the dot product, cos(angle / 2), rounds
// to 1 in float for turns below about 0.05 degrees, so small turns were lost.
bool SameUnitRotation(glm::quat unitA, glm::quat b) {
    const glm::quat r = glm::conjugate(unitA) * glm::normalize(b);
    return glm::length(glm::vec3(r.x, r.y, r.z)) < 1e-6f;
}
bool SameRotation(glm::quat a, glm::quat b) {
    return SameUnitRotation(glm::normalize(a), b);
}

glm::vec3 UnitQuatToEuler(glm::quat unit) {
    const glm::mat3 m = glm::mat3_cast(unit);
    // m[col][row]; the rotation is Ry * Rx * Rz, so row 1, column 2 holds -sin(x).
    const float m12 = m[2][1];
    float x, y, z;
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    x = std::asin(sx);
    if (std::abs(sx) < 1.0f - kAxisEps) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return NormalizeAngles(glm::degrees(glm::vec3(x, y, z)));
}
}  // namespace

glm::quat EulerToQuat(glm::vec3 d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(glm::quat q) {
    return UnitQuatToEuler(glm::normalize(q));
}

glm::vec3 NormalizeAngles(glm::vec3 d) {
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}

Transform::~Transform() {
    if (logged_ && log_ != nullptr) {
        std::erase(*log_, this);
    }
}

void Transform::Watch(std::vector<Transform*>* log) {
    if (watchCount_ > 0 && log_ != log) {
        // Another log: the first system keeps it (one watcher system is all the engine has).
        ++watchCount_;
        return;
    }
    log_ = log;
    ++watchCount_;
}

void Transform::Unwatch() {
    if (watchCount_ == 0) {
        return;
    }
    if (--watchCount_ == 0) {
        if (logged_ && log_ != nullptr) {
            std::erase(*log_, this);
        }
        logged_ = false;
        log_ = nullptr;
        watchCookie_ = -1;
    }
}

void Transform::WorldChanged(uint8_t worldBits) {
    valid_ &= uint8_t(~worldBits);
    if (watchCount_ > 0 && !logged_ && log_ != nullptr) {
        logged_ = true;
        log_->push_back(this);
    }
    for (const auto& child : owner_.children_) {
        Transform& t = child->transform_;
        if (t.NeedsWorldWalk(worldBits)) {
            t.WorldChanged(worldBits);
        }
    }
}

glm::mat4 Transform::localMatrix() const {
    if ((valid_ & kLocalMatrix) == 0) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
        m *= glm::mat4_cast(localRotation());
        localMatrix_ = glm::scale(m, localScale_);
        valid_ |= kLocalMatrix;
    }
    return localMatrix_;
}

glm::mat4 Transform::localToWorldMatrix() const {
    if ((valid_ & kWorldMatrix) == 0) {
        const GameObject* p = owner_.parent();
        worldMatrix_ = p ? p->transform().localToWorldMatrix() * localMatrix() : localMatrix();
        valid_ |= kWorldMatrix;
    }
    return worldMatrix_;
}

glm::vec3 Transform::position() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(glm::vec3 world) {
    const GameObject* p = owner_.parent();
    SetLocalPosition(p ? p->transform().InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    if ((valid_ & kWorldRotation) == 0) {
        const GameObject* p = owner_.parent();
        worldRotation_ = p ? p->transform().rotation() * localRotation() : localRotation();
        valid_ |= kWorldRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(glm::quat world) {
    const GameObject* p = owner_.parent();
    const glm::quat local = p ? glm::inverse(p->transform().rotation()) * world : world;
    // Normalised once for the comparison and the conversion, which both begin with it.
    const glm::quat unit = glm::normalize(local);
    if (!SameUnitRotation(unit, localRotation())) {
        SetLocalEulerAngles(UnitQuatToEuler(unit));
    }
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    if ((valid_ & kWorldInverse) == 0) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        valid_ |= kWorldInverse;
    }
    return glm::vec3(worldInverse_ * glm::vec4(world, 1.0f));
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) {
        return;
    }
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) {
        up = glm::vec3(0, 0, 1);  // looking straight up or down
    }
    // quatLookAtLH makes +z face the direction, which is our forward axis.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::Rotate(glm::vec3 d, Space space) {
    // Turns that only add to one angle do so exactly; the angle stays in [0, 360) as on every other
    // path, so a part turned again and again neither drifts nor grows without bound.
    if (space == Space::Self && d.x == 0.0f && d.y == 0.0f) {
        // Ry Rx Rz(z) Rz(dz) = Ry Rx Rz(z + dz)
        SetLocalEulerAngles({localEuler_.x, localEuler_.y, Wrap360(localEuler_.z + d.z)});
        return;
    }
    if (space == Space::Self && d.x == 0.0f && d.z == 0.0f && localEuler_.x == 0.0f &&
        localEuler_.z == 0.0f) {
        // Ry(y) Ry(dy) = Ry(y + dy)
        SetLocalEulerAngles({localEuler_.x, Wrap360(localEuler_.y + d.y), localEuler_.z});
        return;
    }
    const GameObject* p = owner_.parent();
    const bool unrotatedParent =
        !p || SameRotation(p->transform().rotation(), glm::quat(1, 0, 0, 0));
    if (space == Space::World && d.x == 0.0f && d.z == 0.0f && unrotatedParent) {
        // Ry(dy) Ry(y) Rx Rz = Ry(y + dy) Rx Rz
        SetLocalEulerAngles({localEuler_.x, Wrap360(localEuler_.y + d.y), localEuler_.z});
        return;
    }
    if (space == Space::Self) {
        SetLocalRotation(localRotation() * EulerToQuat(d));
    } else {
        SetRotation(EulerToQuat(d) * rotation());
    }
}

void Transform::Translate(glm::vec3 delta, Space space) {
    if (space == Space::Self) {
        SetPosition(position() + rotation() * delta);
    } else {
        SetPosition(position() + delta);
    }
}

}  // namespace cl
