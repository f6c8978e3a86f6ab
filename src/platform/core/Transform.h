#pragma once
// The transform of a GameObject: local position, rotation and scale relative to its parent.
//
// The local rotation is kept as Euler angles in degrees (applied z, then x, then y), so angles set
// and read back round-trip exactly. The rotation and matrices derived from them (local and world)
// are cached: each has a valid bit, cleared when the pose it comes from changes. A change clears
// the world bits of the object and of everything below it (a move or a new scale only those of the
// matrices: world rotations do not depend on them); the walk stops at an object whose bits are
// already clear, since a world value is only ever computed after its parent's, so below a stale
// object everything is stale too. Setting a value with the same bits is no change. Reading an
// unchanged pose costs a load; a stale one is rebuilt with the same arithmetic as before, so
// cached and fresh values are equal to the bit.

#include <cstdint>
#include <cstring>
#include <vector>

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
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return owner_; }

    // Local pose, relative to the parent.
    [[nodiscard]] glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) {
        if (!SameBits(p, localPosition_)) {
            localPosition_ = p;
            Changed(kLocalMatrix, kWorldPlace);
        }
    }
    [[nodiscard]] glm::vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(glm::vec3 degrees) {
        if (!SameBits(degrees, localEuler_)) {
            localEuler_ = degrees;
            Changed(kLocalRotation | kLocalMatrix, kWorld);
        }
    }
    [[nodiscard]] glm::quat localRotation() const {
        if ((valid_ & kLocalRotation) == 0) {
            localRotation_ = EulerToQuat(localEuler_);
            valid_ |= kLocalRotation;
        }
        return localRotation_;
    }
    void SetLocalRotation(glm::quat q) { SetLocalEulerAngles(QuatToEuler(q)); }
    [[nodiscard]] glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) {
        if (!SameBits(s, localScale_)) {
            localScale_ = s;
            Changed(kLocalMatrix, kWorldPlace);
        }
    }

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

    // For an engine system that keeps something derived from world poses (the physics world keeps
    // the shapes of colliders that do not move). While watched, the first change of the world pose
    // after each Taken() appends this transform to `log`; the system reads the log, calls Taken()
    // on each entry and clears it. Watch counts: each Watch needs its Unwatch, and the last
    // Unwatch takes the transform out of the log. `cookie` is the system's own (a list head).
    void Watch(std::vector<Transform*>* log);
    void Unwatch();
    void Taken() { logged_ = false; }
    [[nodiscard]] int32_t& watchCookie() { return watchCookie_; }
    [[nodiscard]] bool watched() const { return watchCount_ > 0; }

private:
    friend class GameObject;

    enum : uint8_t {
        kLocalRotation = 1 << 0,
        kLocalMatrix = 1 << 1,
        kWorldRotation = 1 << 2,
        kWorldMatrix = 1 << 3,
        kWorldInverse = 1 << 4,
        // A move or a new scale leaves the world rotations as they are.
        kWorldPlace = kWorldMatrix | kWorldInverse,
        kWorld = kWorldRotation | kWorldPlace,
    };

    // Setting a value with the same bits changes nothing, so every cache below it stays.
    [[nodiscard]] static bool SameBits(glm::vec3 a, glm::vec3 b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    // The local pose changed: its own caches in `localBits` and the world caches in `worldBits`
    // of the subtree. Each world value is only computed after its parent's of the same kind (and
    // the inverse after the matrix), so the walk stops where those bits are already clear.
    void Changed(uint8_t localBits, uint8_t worldBits) {
        valid_ &= uint8_t(~localBits);
        if (NeedsWorldWalk(worldBits)) {
            WorldChanged(worldBits);
        }
    }
    [[nodiscard]] bool NeedsWorldWalk(uint8_t worldBits) const {
        return (valid_ & worldBits) != 0 || (watchCount_ > 0 && !logged_);
    }
    void WorldChanged(uint8_t worldBits);

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::vec3 localEuler_{0.0f};
    glm::vec3 localScale_{1.0f};
    mutable uint8_t valid_ = 0;
    bool logged_ = false;
    uint16_t watchCount_ = 0;
    int32_t watchCookie_ = -1;
    mutable glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::mat4 localMatrix_{1.0f};
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
    std::vector<Transform*>* log_ = nullptr;
};

}  // namespace cl
