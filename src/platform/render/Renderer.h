#pragma once
// What the window draws for an object: a primitive shape with a material. The game only sets
// materials and texture offsets; nothing here draws.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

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

// A soft dark blob on the surface under its object: what the window draws in place of a cast
// shadow where the object meets the ground. The blob lies level, `footprint` across (x) and along
// (z) in world units, turned with the object's own x and z axes, `surface` above the object's
// origin along the world's up (negative: below it, as for the centre of a tree on the ground).
class ContactShadow : public Component {
public:
    std::string_view TypeName() const override { return "ContactShadow"; }
    glm::vec2 footprint{1.0f};
    float surface = 0.0f;
    float strength = 0.5f;  // the darkening at its centre, 0 to 1
    bool round = false;     // an ellipse (trees, people); else a rectangle with soft corners
};

// How far the top of the ballast the window lays along a spline stands above the spline: where
// what stands on the track (a train's shadow) meets it.
inline constexpr float kTrackBallastTop = 0.08f;

// A strip of verge either side of the track its object's spline carries, `width` wide beyond
// the ballast's foot, in `color`.
class TrackVerge : public Component {
public:
    std::string_view TypeName() const override { return "TrackVerge"; }
    glm::vec4 color{0.42f, 0.48f, 0.30f, 1.0f};
    float width = 2.5f;
};

}  // namespace cl
