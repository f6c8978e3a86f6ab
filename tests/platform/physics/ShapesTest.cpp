/*
 * Checks the overlap tests for spheres and oriented boxes, first with hand-picked cases near the
 * boundary and then with random box pairs. Both argument orders are tried where the two shapes are
 * of the same kind, and bounds are checked not to miss a real overlap. The random pairs are judged
 * by a separate method that clips the edges of one box against the other, so an error in the
 * tested code is unlikely to be repeated in the expected answer.
 */
#include "platform/physics/Shapes.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cl {
namespace {

Obb Box(glm::vec3 center, glm::vec3 half, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    Obb box;
    box.center = center;
    box.halfExtents = half;
    for (int i = 0; i < 3; ++i) {
        glm::vec3 axis(0.0f);
        axis[i] = 1.0f;
        // Rotating the unit axes keeps them unit length and at right angles as long as the
        // quaternion is normalised. The default (1, 0, 0, 0) has w first and means no rotation.
        box.axis[i] = rotation * axis;
    }
    return box;
}

glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

TEST(ShapesTest, SphereOverlapCases) {
    const Obb unit = Box({0, 0, 0}, {1, 1, 1});
    const Obb turned = Box({0, 0, 0}, {1, 1, 1}, Yaw(45.0f));
    struct Case {
        const char* what;
        Sphere sphere;
        const Obb* box;  // nullptr: against the sphere `other`
        Sphere other;
        bool overlaps;
    };
    // Touching counts as overlapping, as with centres 2 apart and radii adding up to 2. For the
    // corner cases the nearest box point is (1, 1, 0): from (1.5, 1.5, 0) it is 0.707 away, more
    // than the radius of 0.6, and from (1.4, 1.4, 0) it is 0.566 away, which is less.
    const std::vector<Case> cases = {
        {"spheres apart", {{0, 0, 0}, 1.0f}, nullptr, {{3, 0, 0}, 1.0f}, false},
        {"spheres touching", {{0, 0, 0}, 1.0f}, nullptr, {{2, 0, 0}, 1.0f}, true},
        {"spheres overlapping", {{0, 0, 0}, 1.0f}, nullptr, {{1.5f, 0, 0}, 1.0f}, true},
        {"sphere inside box", {{0.2f, 0, 0}, 0.1f}, &unit, {}, true},
        {"sphere over a face", {{1.5f, 0, 0}, 0.6f}, &unit, {}, true},
        {"sphere clear of a face", {{1.7f, 0, 0}, 0.6f}, &unit, {}, false},
        // The bounds overlap near a corner, but the sphere misses the corner itself.
        {"sphere near a corner", {{1.5f, 1.5f, 0}, 0.6f}, &unit, {}, false},
        {"sphere on a corner", {{1.4f, 1.4f, 0}, 0.6f}, &unit, {}, true},
        // A box turned 45 degrees reaches further along x and no longer covers its old corner.
        {"inside the turned box's reach", {{1.3f, 0, 0}, 0.05f}, &turned, {}, true},
        {"old corner of the turned box", {{1, 0, 1}, 0.1f}, &turned, {}, false},
        {"old corner of the unit box", {{1, 0, 1}, 0.1f}, &unit, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.box != nullptr) {
            EXPECT_EQ(Overlaps(c.sphere, *c.box), c.overlaps);
            // Bounds may overlap when the shapes do not, but never the reverse, so this only
            // demands something of the overlapping cases.
            EXPECT_TRUE(Overlaps(BoundsOf(c.sphere), BoundsOf(*c.box)) || !c.overlaps);
        } else {
            EXPECT_EQ(Overlaps(c.sphere, c.other), c.overlaps);
            EXPECT_EQ(Overlaps(c.other, c.sphere), c.overlaps);
        }
    }
}

TEST(ShapesTest, BoxOverlapCases) {
    struct Case {
        const char* what;
        Obb a;
        Obb b;
        bool overlaps;
    };
    // A box turned by 45 degrees reaches 1.414 along x, so against a face at 1 the limit is a
    // distance of 2.414: 2.3 overlaps and 2.5 does not. The two turned boxes are 2.828 apart along
    // a shared face direction, where their half extents add up to only 2.
    const std::vector<Case> cases = {
        {"overlapping", Box({0, 0, 0}, {1, 1, 1}), Box({1.9f, 0, 0}, {1, 1, 1}), true},
        {"sharing a face", Box({0, 0, 0}, {1, 1, 1}), Box({2, 0, 0}, {1, 1, 1}), true},
        {"apart", Box({0, 0, 0}, {1, 1, 1}), Box({2.1f, 0, 0}, {1, 1, 1}), false},
        {"turned corner reaching in", Box({0, 0, 0}, {1, 1, 1}),
         Box({2.3f, 0, 0}, {1, 1, 1}, Yaw(45)), true},
        {"turned corner short of it", Box({0, 0, 0}, {1, 1, 1}),
         Box({2.5f, 0, 0}, {1, 1, 1}, Yaw(45)), false},
        // Two turned boxes side by side: their bounds overlap, the boxes do not.
        {"turned boxes side by side", Box({0, 0, 0}, {1, 1, 1}, Yaw(45)),
         Box({2, 0, 2}, {1, 1, 1}, Yaw(45)), false},
        {"thin box inside a big one", Box({0, 0, 0}, {5, 5, 5}),
         Box({1, 1, 1}, {0.01f, 3, 0.01f}, Yaw(30)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps);
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps);
    }
    // Index 5 is the pair of turned boxes side by side, so a case inserted before it shifts the
    // index. The check shows that the case needs the exact test, since bounds alone would report a
    // hit.
    EXPECT_TRUE(Overlaps(BoundsOf(cases[5].a), BoundsOf(cases[5].b)));
}

// An independent exact test: two convex boxes meet exactly when an edge of one meets the other.
bool SegmentMeetsBox(glm::vec3 p, glm::vec3 q, const Obb& box) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float s = glm::dot(p - box.center, box.axis[i]);
        const float d = glm::dot(q - p, box.axis[i]);
        const float h = box.halfExtents[i];
        // A segment parallel to the faces would divide by almost zero. It either lies outside this
        // pair of faces for its whole length or is not limited by them.
        if (std::abs(d) < 1e-9f) {
            if (std::abs(s) > h) {
                return false;
            }
            continue;
        }
        // For a segment from x = -3 to 3 and a half extent of 1, s is -3 and d is 6, which gives
        // 1/3 and 2/3. A negative d yields the two in reverse order, hence the swap.
        float ta = (-h - s) / d, tb = (h - s) / d;
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

bool EdgesMeet(const Obb& a, const Obb& b) {
    glm::vec3 corner[8];
    for (int k = 0; k < 8; ++k) {
        corner[k] = a.center;
        for (int i = 0; i < 3; ++i) {
            // Bit i of the corner number picks the side along axis i, so two corners joined by an
            // edge differ in exactly one bit.
            corner[k] += a.axis[i] * a.halfExtents[i] * ((k >> i) & 1 ? 1.0f : -1.0f);
        }
    }
    for (int k = 0; k < 8; ++k) {
        for (int i = 0; i < 3; ++i) {
            const int other = k ^ (1 << i);
            // Requiring the higher number tests each of the 12 edges once instead of from both
            // ends.
            if (other > k && SegmentMeetsBox(corner[k], corner[other], b)) {
                return true;
            }
        }
    }
    return false;
}

bool BruteOverlap(const Obb& a, const Obb& b) {
    // Both directions are needed: when one box lies wholly inside the other, only the inner box's
    // edges meet the other one.
    return EdgesMeet(a, b) || EdgesMeet(b, a);
}

Obb Scaled(Obb box, float factor) {
    box.halfExtents *= factor;
    return box;
}

TEST(ShapesTest, BoxTestAgreesWithEdgeIntersectionOnRandomPairs) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-2.5f, 2.5f), half(0.1f, 1.5f), angle(-3.14f, 3.14f);
    auto randomBox = [&] {
        const glm::quat q = glm::angleAxis(
            angle(rng), glm::normalize(glm::vec3(pos(rng), pos(rng), pos(rng) + 0.01f)));
        return Box({pos(rng), pos(rng), pos(rng)}, {half(rng), half(rng), half(rng)}, q);
    };
    int decided = 0, overlapping = 0;
    for (int n = 0; n < 4000; ++n) {
        const Obb a = randomBox(), b = randomBox();
        // Skip pairs that merely graze, where rounding may decide either way.
        const bool grown = BruteOverlap(Scaled(a, 1.001f), Scaled(b, 1.001f));
        const bool shrunk = BruteOverlap(Scaled(a, 0.999f), Scaled(b, 0.999f));
        // The answers differ only when a size change of 0.1 percent decides the outcome. For the
        // pairs that remain both agree, so either can serve as the expected result.
        if (grown != shrunk) {
            continue;
        }
        ++decided;
        overlapping += grown ? 1 : 0;
        ASSERT_EQ(Overlaps(a, b), grown) << "pair " << n;
    }
    // Both outcomes are well represented.
    EXPECT_GT(overlapping, decided / 10);
    // Together with the lower limit this keeps the overlapping share between about 10 and 90
    // percent. If every pair had been skipped, both checks would fail, because 0 is neither above
    // nor below 0.
    EXPECT_LT(overlapping, decided * 9 / 10);
}

}  // namespace
}  // namespace cl
