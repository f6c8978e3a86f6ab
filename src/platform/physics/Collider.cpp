/*
 * Derives world-space shapes from a collider's local fields and ties its enabled state to its
 * registration with PhysicsWorld. The shapes are computed from the current matrix on each call and
 * not stored here; keeping them is left to the world, which ShapeChanged notifies.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "platform/physics/PhysicsWorld.h"

namespace cl {

namespace {
// Splits a column of the world matrix into a unit axis and its scale.
void AxisAndScale(const glm::mat4& m, int column, glm::vec3& axis, float& scale) {
    const glm::vec3 c(m[column]);
    // The column's length is the scale along that local axis: (0, 0, 3) gives axis (0, 0, 1) and
    // scale 3.
    scale = glm::length(c);
    if (scale > 1e-12f) {
        axis = c / scale;
    } else {
        axis = glm::vec3(0.0f);
        axis[column] = 1.0f;  // a flattened object: any axis, zero extent
        scale = 0.0f;
    }
}
}  // namespace

Aabb Collider::bounds() const {
    if (kind_ == Kind::Box) {
        return BoundsOf(static_cast<const BoxCollider*>(this)->WorldBox());
    }
    return BoundsOf(static_cast<const SphereCollider*>(this)->WorldSphere());
}

void Collider::OnEnable() {
    engine().System<PhysicsWorld>().Register(*this);
}

void Collider::ShapeChanged() {
    // While unregistered there is no slot to mark; registering queues the shape to be computed
    // anyway.
    if (slot_ >= 0 && world_ != nullptr) {
        world_->ShapeChanged(slot_);
    }
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = engine().FindSystem<PhysicsWorld>()) {
        world->Unregister(*this);
    }
}

Obb BoxCollider::WorldBox() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    Obb box;
    box.center = glm::vec3(m * glm::vec4(center.get(), 1.0f));
    for (int i = 0; i < 3; ++i) {
        float scale = 0.0f;
        AxisAndScale(m, i, box.axis[i], scale);
        // A negative size counts as its magnitude: size -4 at scale 3 gives 4 * 0.5 * 3 = 6.
        box.halfExtents[i] = std::abs(size.get()[i]) * 0.5f * scale;
    }
    return box;
}

Sphere SphereCollider::WorldSphere() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    Sphere s;
    s.center = glm::vec3(m * glm::vec4(center.get(), 1.0f));
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Column lengths are never negative, so mirroring cannot shrink the sphere: radius 0.5
        // under scales 1, 2 and -4 becomes 2.
        largest = std::max(largest, glm::length(glm::vec3(m[i])));
    }
    s.radius = std::abs(radius.get()) * largest;
    return s;
}

}  // namespace cl
