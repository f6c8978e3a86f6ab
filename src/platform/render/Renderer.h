#pragma once
// What the window draws for an object: a primitive shape with a material. The game only sets
// materials and texture offsets; nothing here draws.

#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Material.h"

namespace cl {

enum class Shape { Box, Plane, Cylinder, Sphere, Capsule, Cone };

class Renderer : public Component {
public:
    std::string_view TypeName() const override { return "Renderer"; }

    // The object's own material: copied from the shared one the first time it is asked for, so
    // changing it leaves other objects alone.
    [[nodiscard]] Material& material();
    // Replaces the shared material and drops the object's own copy.
    void SetSharedMaterial(MaterialPtr m) {
        sharedMaterial = std::move(m);
        ownMaterial_.reset();
    }
    // The material drawn: the own copy when there is one, else the shared one (may be null).
    [[nodiscard]] const Material* drawnMaterial() const {
        return ownMaterial_ ? ownMaterial_.get() : sharedMaterial.get();
    }

    MaterialPtr sharedMaterial;
    Shape shape = Shape::Box;
    glm::vec3 size{1.0f};  // of the shape, in the object's local units

private:
    MaterialPtr ownMaterial_;
};

}  // namespace cl
