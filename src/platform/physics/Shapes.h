#pragma once
// World-space shapes of trigger colliders and the exact overlap tests between them.
//
// Touching counts as overlapping, so a zone and a sensor that share a face trigger each other.

#include <glm/vec3.hpp>

namespace cl {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// An oriented box: a centre, three unit axes and the half extents along them.
struct Obb {
    glm::vec3 center{0.0f};
    glm::vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glm::vec3 halfExtents{0.5f};
};

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

[[nodiscard]] Aabb BoundsOf(const Obb& box);
[[nodiscard]] Aabb BoundsOf(const Sphere& sphere);
[[nodiscard]] bool Overlaps(const Aabb& a, const Aabb& b);

[[nodiscard]] bool Overlaps(const Sphere& a, const Sphere& b);
[[nodiscard]] bool Overlaps(const Sphere& s, const Obb& box);
// Separating-axis test over the 15 axes of two boxes.
[[nodiscard]] bool Overlaps(const Obb& a, const Obb& b);

}  // namespace cl
