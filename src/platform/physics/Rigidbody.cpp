/*
 * Switching a body on or off just raises a flag in PhysicsWorld.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"

namespace cl {

void Rigidbody::OnEnable() {
    engine().System<PhysicsWorld>().BodiesChanged();
}

void Rigidbody::OnDisable() {
    // With no world found, no flag needs raising.
    if (PhysicsWorld* world = engine().FindSystem<PhysicsWorld>()) {
        world->BodiesChanged();
    }
}

}  // namespace cl
