#include "platform/physics/Shapes.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace cl {

Aabb BoundsOf(const Obb& box) {
    glm::vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i) {
        reach += glm::abs(box.axis[i]) * box.halfExtents[i];
    }
    return {box.center - reach, box.center + reach};
}

Aabb BoundsOf(const Sphere& sphere) {
    const glm::vec3 r(sphere.radius);
    return {sphere.center - r, sphere.center + r};
}

bool Overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool Overlaps(const Sphere& a, const Sphere& b) {
    const glm::vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool Overlaps(const Sphere& s, const Obb& box) {
    // The box's closest point to the sphere's centre, found in the box's own frame.
    const glm::vec3 d = s.center - box.center;
    glm::vec3 closest = box.center;
    for (int i = 0; i < 3; ++i) {
        const float t =
            glm::clamp(glm::dot(d, box.axis[i]), -box.halfExtents[i], box.halfExtents[i]);
        closest += box.axis[i] * t;
    }
    const glm::vec3 gap = s.center - closest;
    return glm::dot(gap, gap) <= s.radius * s.radius;
}

bool Overlaps(const Obb& a, const Obb& b) {
    // Rotation of b in a's frame, and the centre offset in a's frame.
    float r[3][3];
    float absR[3][3];
    // Edge pairs that are (nearly) parallel give a zero cross product; the epsilon keeps the test
    // from reporting a separation there.
    constexpr float kEpsilon = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::abs(r[i][j]) + kEpsilon;
        }
    }
    const glm::vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {  // a's axes
        const float ra = ea[i];
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ra + rb) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {  // b's axes
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(proj) > ra + rb) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {  // cross products a_i x b_j
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(proj) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace cl
