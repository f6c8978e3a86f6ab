#pragma once
// The transform of a GameObject: local position, rotation and scale relative to its parent.
//
// The local rotation is kept as Euler angles in degrees (applied z, then x, then y), so angles set
// and read back round-trip exactly. World rotation and matrices are derived from the chain of
// parents on demand; nothing is cached between calls.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace cl {

class GameObject;

enum class Space { Self, World };

// Rotation of the given Euler angles (degrees, z then x then y).
[[nodiscard]] glm::quat EulerToQuat(glm::vec3 degrees);
// Euler angles (degrees, each in [0, 360)) of a rotation.
[[nodiscard]] glm::vec3 QuatToEuler(glm::quat q);
// Each angle brought into [0, 360).
[[nodiscard]] glm::vec3 NormalizeAngles(glm::vec3 degrees);

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    [[nodiscard]] GameObject& gameObject() const { return owner_; }

    // Local pose, relative to the parent.
    [[nodiscard]] glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
    [[nodiscard]] glm::vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(glm::vec3 degrees) { localEuler_ = degrees; }
    [[nodiscard]] glm::quat localRotation() const { return EulerToQuat(localEuler_); }
    void SetLocalRotation(glm::quat q) { localEuler_ = QuatToEuler(q); }
    [[nodiscard]] glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) { localScale_ = s; }

    // World pose.
    [[nodiscard]] glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    [[nodiscard]] glm::quat rotation() const;
    void SetRotation(glm::quat world);
    [[nodiscard]] glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerToQuat(degrees)); }

    [[nodiscard]] glm::vec3 forward() const;  // +z of the object in world space
    [[nodiscard]] glm::vec3 right() const;    // +x
    [[nodiscard]] glm::vec3 up() const;       // +y

    [[nodiscard]] glm::mat4 localMatrix() const;
    [[nodiscard]] glm::mat4 localToWorldMatrix() const;
    [[nodiscard]] glm::vec3 TransformPoint(glm::vec3 local) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    // Turns the object so that its forward axis points at a world point (up stays world +y).
    // A target at the object's own position leaves the rotation unchanged.
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});
    void LookAt(const Transform& target) { LookAt(target.position()); }
    // Rotates by Euler angles (degrees). Turning about z alone in Self space, about y alone in Self
    // space while x and z are 0, or about y alone in World space under an unrotated parent, adds to
    // that angle exactly (brought into [0, 360)).
    void Rotate(glm::vec3 degrees, Space space = Space::Self);
    void Translate(glm::vec3 delta, Space space = Space::Self);

private:
    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::vec3 localEuler_{0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace cl
