#pragma once
// Trigger colliders: a box or a sphere on a GameObject, in world space.
//
//   Collider        the base: isTrigger, centre, the object's tag; registers with PhysicsWorld
//   BoxCollider     a box of `size` around `center`, turned and scaled with its object: an oriented
//                   box (OBB) for the exact test, its axis-aligned bounds for the broad phase
//   SphereCollider  a sphere of `radius` around `center`, scaled by the object's largest scale
//
// Colliders take part while they are active and enabled. The game only uses triggers: a pair
// counts when at least one of its colliders is a trigger (isTrigger is true by default); two
// non-trigger colliders never interact, since there is no collision response. See PhysicsWorld
// for which pairs count and when the trigger hooks are called.

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"

namespace cl {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    enum class Kind { Box, Sphere };

    bool isTrigger = true;
    // Centre in the object's local space.
    glm::vec3 center{0.0f};

    [[nodiscard]] Kind kind() const { return kind_; }
    // The tag of the collider's object; markers are told apart by it.
    [[nodiscard]] const std::string& tag() const { return gameObject().tag(); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const {
        return gameObject().CompareTag(tag);
    }
    // The moving body this collider belongs to (the nearest enabled Rigidbody on its object or its
    // parents), or nullptr for static scenery. Looked up when the collider is enabled and whenever
    // a Rigidbody is enabled or disabled; re-enable a collider after re-parenting it under another
    // body.
    [[nodiscard]] Rigidbody* attachedRigidbody() const { return body_.Get(); }
    // World-space axis-aligned bounds, from the object's current transform.
    [[nodiscard]] Aabb bounds() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Kind kind) : kind_(kind) {}

private:
    friend class PhysicsWorld;

    // Kept small: the physics step reads the shape fields of every collider, so those of a box
    // should share a cache line with `center`.
    Kind kind_;
    int slot_ = -1;  // index in PhysicsWorld while registered
    Ref<Rigidbody> body_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    [[nodiscard]] std::string_view TypeName() const override { return "BoxCollider"; }

    // Full size along the object's local axes.
    glm::vec3 size{1.0f};

    // The box in world space, from the object's current transform.
    [[nodiscard]] Obb WorldBox() const;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    [[nodiscard]] std::string_view TypeName() const override { return "SphereCollider"; }

    float radius = 0.5f;

    // The sphere in world space, from the object's current transform.
    [[nodiscard]] Sphere WorldSphere() const;
};

}  // namespace cl
