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
class Collider;

// A field of a collider's shape. It reads like the plain value; assigning tells the physics world,
// which keeps the world shapes of colliders that do not move and recomputes one only when its
// object, a parent or one of these fields changes.
template <class T>
class ShapeField {
public:
    ShapeField(Collider* owner, T value) : owner_(owner), value_(value) {}
    ShapeField(const ShapeField&) = delete;
    ShapeField& operator=(const ShapeField&) = delete;
    ShapeField& operator=(const T& value);

    operator const T&() const { return value_; }  // NOLINT: reads as the value it holds
    [[nodiscard]] const T& get() const { return value_; }
    friend bool operator==(const ShapeField& a, const T& b) { return a.value_ == b; }

private:
    Collider* owner_;
    T value_;
};

class Collider : public Component {
public:
    enum class Kind { Box, Sphere };

    bool isTrigger = true;
    // Centre in the object's local space.
    ShapeField<glm::vec3> center{this, glm::vec3(0.0f)};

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
    template <class T>
    friend class ShapeField;

    void ShapeChanged();

    // Kept small: the physics step reads the shape fields of every collider, so those of a box
    // should share a cache line with `center`.
    Kind kind_;
    int slot_ = -1;                  // index in PhysicsWorld while registered
    PhysicsWorld* world_ = nullptr;  // the world it is registered with, while slot_ >= 0
    Ref<Rigidbody> body_;
};

template <class T>
ShapeField<T>& ShapeField<T>::operator=(const T& value) {
    if (!(value_ == value)) {
        value_ = value;
        owner_->ShapeChanged();
    }
    return *this;
}

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    [[nodiscard]] std::string_view TypeName() const override { return "BoxCollider"; }

    // Full size along the object's local axes.
    ShapeField<glm::vec3> size{this, glm::vec3(1.0f)};

    // The box in world space, from the object's current transform.
    [[nodiscard]] Obb WorldBox() const;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    [[nodiscard]] std::string_view TypeName() const override { return "SphereCollider"; }

    ShapeField<float> radius{this, 0.5f};

    // The sphere in world space, from the object's current transform.
    [[nodiscard]] Sphere WorldSphere() const;
};

}  // namespace cl
