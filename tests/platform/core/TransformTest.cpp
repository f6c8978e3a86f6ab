// Transform: local pose kept as exact Euler angles, world pose derived through the parents.

#define GLM_ENABLE_EXPERIMENTAL  // glm::to_string, for failure messages
#include <cmath>
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/string_cast.hpp>

#include "support/EngineFixture.h"

namespace cl {
namespace {

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    // Compared axis by axis, not by distance. A NaN fails the comparison, so a broken pose is
    // reported rather than passed.
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance)))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << glm::to_string(actual) << " is not within " << tolerance
                                         << " of " << glm::to_string(expected);
}

// Rotations are equal when they turn every vector the same way (q and -q are one rotation).
::testing::AssertionResult SameTurn(glm::quat actual, glm::quat expected, float tolerance = 1e-5f) {
    // The dot product of unit quaternions is the cosine of half the angle between them, and its
    // sign is dropped for q and -q. The default tolerance of 1e-5 thus allows about half a degree,
    // and 1e-6 about 0.16 degrees. Normalizing first keeps drift in length out of the result.
    const float d = std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected)));
    if (d >= 1.0f - tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << glm::to_string(actual) << " turns differently from "
                                         << glm::to_string(expected) << " (dot " << d << ")";
}

// Gives angles as one typed argument: a bare braced list handed straight to EXPECT_EQ would be
// split by the preprocessor at its commas.
glm::vec3 Angles(float x, float y, float z) {
    return {x, y, z};
}

class TransformTest : public testing::EngineTest {
protected:
    // Position and angles are local to the parent, or to the world when there is none. Names may
    // repeat. The tests hold several of these references at once, so creating more objects must
    // not move the earlier transforms.
    Transform& Make(const char* name, glm::vec3 position, glm::vec3 euler,
                    GameObject* parent = nullptr) {
        GameObject* go = parent ? parent->AddChild(name) : engine.CreateObject(name);
        go->transform().SetLocalPosition(position);
        go->transform().SetLocalEulerAngles(euler);
        return go->transform();
    }
};

// Setting stores the angles as given, so -30 and 400 come back without being wrapped into a full
// turn. The comparisons are exact because no quaternion may come between setting and reading.
TEST_F(TransformTest, LocalPoseReadsBackExactlyAsSet) {
    const glm::vec3 angles[] = {Angles(0, 30, 0), Angles(10, 20, 30), Angles(359.5f, 0.25f, 180),
                                Angles(0, 210, 0), Angles(-30, 400, 0.1f)};
    Transform& t = engine.CreateObject("Go")->transform();
    for (glm::vec3 a : angles) {
        SCOPED_TRACE(glm::to_string(a));
        t.SetLocalEulerAngles(a);
        EXPECT_EQ(t.localEulerAngles(), a);
        t.SetLocalPosition(a * 0.5f);
        EXPECT_EQ(t.localPosition(), a * 0.5f);
    }
    t.SetLocalScale({1, 2, 3});
    EXPECT_EQ(t.localScale(), glm::vec3(1, 2, 3));
}

TEST_F(TransformTest, TurningByHalfATurnAboutYReadsExactAngles) {
    struct Case {
        const char* how;
        glm::vec3 from, to;
        // A plain function pointer, so the turns must be lambdas without captures; the unary plus
        // below converts them.
        void (*turn)(Transform&);
    };
    auto worldTurn = +[](Transform& t) { t.Rotate({0, 180, 0}, Space::World); };
    auto ownTurn = +[](Transform& t) { t.Rotate({0, 180, 0}); };
    auto addToAngle = +[](Transform& t) {
        const glm::vec3 e = t.localEulerAngles();
        t.SetLocalEulerAngles({e.x, e.y + 180, e.z});
    };
    // Since y is applied last, a world turn about y just adds to the y angle even when x and z are
    // tilted: 10, 30, 5 becomes 10, 210, 5. A turn about the own y axis adds up like this only
    // without tilt, so its cases have none. Results wrap: 270 + 180 = 450 reads 90.
    const Case cases[] = {
        {"world Rotate", Angles(0, 30, 0), Angles(0, 210, 0), worldTurn},
        {"own-axis Rotate", Angles(0, 30, 0), Angles(0, 210, 0), ownTurn},
        {"+180 on the angle", Angles(0, 30, 0), Angles(0, 210, 0), addToAngle},
        {"world Rotate, tilted", Angles(10, 30, 5), Angles(10, 210, 5), worldTurn},
        {"world Rotate past a full turn", Angles(0, 270, 0), Angles(0, 90, 0), worldTurn},
        {"own-axis Rotate past a full turn", Angles(0, 200, 0), Angles(0, 20, 0), ownTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Transform& t = Make("Marker", {}, c.from);
        c.turn(t);
        EXPECT_EQ(t.localEulerAngles(), c.to);
        c.turn(t);
        // Both sides are normalized because adding to the angle by hand does not wrap: 30 goes to
        // 210 and then to 390.
        EXPECT_EQ(NormalizeAngles(t.localEulerAngles()), NormalizeAngles(c.from))
            << "and back again";
    }
}

TEST_F(TransformTest, TurningAboutOwnZKeepsAnglesExactAndInRange) {
    Transform& wheel = Make("Wheel", {}, Angles(0, 0, 350));
    // The z angle is applied first, so a turn about the own z axis only adds to it: 350 + 20 =
    // 370, which reads 10.
    wheel.Rotate({0, 0, 20});
    EXPECT_EQ(wheel.localEulerAngles(), Angles(0, 0, 10));
    for (int i = 0; i < 100000; ++i) {
        wheel.Rotate({0, 0, -7.5f});  // a loading wheel, frame after frame
    }
    const glm::vec3 e = wheel.localEulerAngles();
    EXPECT_GE(e.z, 0.0f);
    EXPECT_LT(e.z, 360.0f);
    // The sum is 10 - 750000 = -749990, which wraps to 250. The angle stays a multiple of 2.5
    // below 360, which a float holds exactly, so 100000 turns must leave no error at all; going
    // through a quaternion each time would let one build up.
    EXPECT_EQ(e.z, NormalizeAngles({0, 0, 10 - 100000 * 7.5}).z);
}

// The child has no scale of its own; the last two fields are what the parent's pose should make of
// it.
struct WorldCase {
    glm::vec3 parentPos, parentEuler, parentScale, childPos, childEuler;
    glm::vec3 worldPos, worldForward;
};

TEST_F(TransformTest, WorldPoseComesThroughTheParents) {
    const WorldCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {0, 0, 1}},
        {{10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}, {11, 0, 0}, {1, 0, 0}},
        {{10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {0, 0, 0}, {12, 0, 0}, {1, 0, 0}},
        {{0, 5, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 90, 0}, {0, 5, 0}, {0, 0, -1}},
        {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 2}, {0, 0, 0}, {0, -2, 0}, {0, -1, 0}},
    };
    // A turn of 90 about y takes z to x, so a child at z 1 under a parent at x 10 lands at x 11,
    // or at 12 when the parent's scale is 2. Two such turns face -z. A turn of 90 about x takes z
    // to -y. Scale must not lengthen the forward vector.
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(glm::to_string(c.parentEuler) + " " + glm::to_string(c.childPos));
        Transform& parent = Make("Parent", c.parentPos, c.parentEuler);
        parent.SetLocalScale(c.parentScale);
        Transform& child = Make("Child", c.childPos, c.childEuler, &parent.gameObject());
        EXPECT_TRUE(Near(child.position(), c.worldPos));
        EXPECT_TRUE(Near(child.forward(), c.worldForward));
        EXPECT_TRUE(SameTurn(child.rotation(), parent.rotation() * child.localRotation()));
        // The child's own origin must map to its world position, and the inverse must bring it
        // back.
        EXPECT_TRUE(Near(child.TransformPoint({0, 0, 0}), c.worldPos));
        EXPECT_TRUE(Near(child.InverseTransformPoint(c.worldPos), {0, 0, 0}));
    }
}

TEST_F(TransformTest, WorldPoseCanBeSetUnderARotatedParent) {
    Transform& parent = Make("Parent", {3, 0, 0}, Angles(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Make("Child", {}, {}, &parent.gameObject());
    // The parent's move, turn and scale must all be undone to get the local position: the offset
    // (2, 1, -4) becomes (2, 0.5, 1).
    child.SetPosition({5, 1, -4});
    EXPECT_TRUE(Near(child.position(), {5, 1, -4}));
    const glm::quat world = EulerToQuat(Angles(0, 30, 0));
    child.SetRotation(world);
    EXPECT_TRUE(SameTurn(child.rotation(), world));
    // World 30 under a parent at 90 needs local -60, which reads as 300. The tolerance is wider
    // because the angles are worked out from a quaternion.
    EXPECT_TRUE(Near(child.localEulerAngles(), Angles(0, 300, 0), 1e-3f));
    child.SetEulerAngles(Angles(0, 45, 0));
    EXPECT_TRUE(Near(child.eulerAngles(), Angles(0, 45, 0), 1e-3f));
}

// Origin and target are in world space; the parent's angles make sure the look direction is
// converted to local space.
struct LookCase {
    glm::vec3 from, target, parentEuler;
};

// The table includes targets straight behind, above and below. Above and below, the direction is
// parallel to world up, so the usual cross product of the two is zero and gives no right axis.
TEST_F(TransformTest, LookAtTurnsTheForwardAxisToTheTarget) {
    const LookCase cases[] = {
        {{0, 0, 0}, {0, 0, 5}, {0, 0, 0}},     {{0, 0, 0}, {0, 0, -5}, {0, 0, 0}},
        {{1, 2, 3}, {4, 2, 3}, {0, 0, 0}},     {{0, 0, 0}, {3, 4, 5}, {0, 0, 0}},
        {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}},    {{0, 0, 0}, {0, -10, 0}, {0, 0, 0}},
        {{2, 0, 0}, {-5, 1, 3}, {20, 70, 10}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(glm::to_string(c.target));
        Transform& parent = Make("Parent", {}, c.parentEuler);
        Transform& t = Make("Looker", {}, {}, &parent.gameObject());
        // Set in world space, because the parent may be turned and a local position would then put
        // the looker elsewhere.
        t.SetPosition(c.from);
        t.LookAt(c.target);
        const glm::vec3 dir = glm::normalize(c.target - c.from);
        EXPECT_TRUE(Near(t.forward(), dir));
        // Looking straight up or down leaves the roll undefined, so only the forward axis is
        // checked there. The check on up excludes a level but upside-down result.
        if (std::abs(dir.y) < 0.99f) {
            EXPECT_NEAR(t.right().y, 0.0f, 1e-4f) << "no roll: right stays level";
            EXPECT_GT(t.up().y, 0.0f);
        }
    }
    Transform& t = Make("Still", {1, 1, 1}, Angles(0, 30, 0));
    // The direction has no length and normalizing it would give NaN, so the rotation must stay
    // untouched, to the bit.
    t.LookAt(glm::vec3(1, 1, 1));
    EXPECT_EQ(t.localEulerAngles(), Angles(0, 30, 0)) << "a target at its own position";
    Transform& target = Make("Target", {1, 1, 4}, {});
    t.LookAt(target);
    EXPECT_TRUE(Near(t.forward(), {0, 0, 1}));
}

// An own-axis turn multiplies on the right of the old rotation, a world turn on the left. The
// parent is turned by 30 so that world axes differ from the parent's and a turn made in parent
// space would fail.
TEST_F(TransformTest, RotateTurnsAboutOwnOrWorldAxes) {
    const glm::vec3 starts[] = {Angles(10, 20, 30), Angles(0, 0, 0), Angles(80, 200, 300)};
    const glm::vec3 turns[] = {Angles(15, 0, 0), Angles(0, 25, 0), Angles(5, -40, 60)};
    for (glm::vec3 start : starts) {
        for (glm::vec3 d : turns) {
            SCOPED_TRACE(glm::to_string(start) + " by " + glm::to_string(d));
            Transform& parent = Make("Parent", {}, Angles(0, 30, 0));
            Transform& t = Make("T", {}, start, &parent.gameObject());
            const glm::quat before = t.rotation();
            t.Rotate(d);
            EXPECT_TRUE(SameTurn(t.rotation(), before * EulerToQuat(d)));
            // Back to the start, so both kinds of turn are measured from the same rotation.
            t.SetLocalEulerAngles(start);
            t.Rotate(d, Space::World);
            EXPECT_TRUE(SameTurn(t.rotation(), EulerToQuat(d) * before));
            const glm::vec3 e = t.localEulerAngles();
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(e, glm::vec3(0))) &&
                        glm::all(glm::lessThan(e, glm::vec3(360))))
                << glm::to_string(e);
        }
    }
}

// Guards against dropping small turns as no change. For 0.02 degrees the cosine of half the angle
// differs from 1 by about 1.5e-8, which a float rounds away, so a dot product test would call
// every step equal and the 2 degrees would never add up.
TEST_F(TransformTest, SmallTurnsAddUp) {
    Transform& t = Make("Slow", {}, Angles(10, 20, 0));
    const glm::quat start = t.rotation();
    for (int i = 0; i < 100; ++i) {
        t.Rotate({0.02f, 0, 0}, Space::World);  // 2 degrees in hundred small steps
    }
    EXPECT_TRUE(SameTurn(t.rotation(), EulerToQuat({2, 0, 0}) * start, 1e-6f));

    Transform& looker = Make("Looker", {}, {});
    for (int i = 1; i <= 100; ++i) {
        // The target circles at distance 1 by 0.01 degrees a step and ends at 1 degree. The
        // tolerance is a tenth of a step, so missing even the last one fails.
        looker.LookAt(glm::vec3(std::sin(glm::radians(0.01f * float(i))), 0,
                                std::cos(glm::radians(0.01f * float(i)))));
    }
    EXPECT_NEAR(looker.localEulerAngles().y, 1.0f, 1e-3f) << "a slowly moving target is followed";
}

// Both parents sit at the root. Only the new one can be scaled, and evenly, so the kept world
// rotation can be expressed exactly as a local one.
struct ReparentCase {
    glm::vec3 oldPos, oldEuler, newPos, newEuler, newScale;
};

TEST_F(TransformTest, SetParentKeepsTheWorldPoseUnlessToldOtherwise) {
    const ReparentCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 90, 0}, {1, 1, 1}},
        {{1, 2, 3}, {0, 45, 0}, {-4, 1, 2}, {30, 10, 0}, {1, 1, 1}},
        {{1, 2, 3}, {10, 20, 30}, {0, 0, 0}, {0, 0, 0}, {2, 2, 2}},
    };
    for (const ReparentCase& c : cases) {
        SCOPED_TRACE(glm::to_string(c.newEuler));
        Transform& oldParent = Make("Old", c.oldPos, c.oldEuler);
        Transform& newParent = Make("New", c.newPos, c.newEuler);
        newParent.SetLocalScale(c.newScale);
        Transform& t = Make("T", {1, 0, 2}, Angles(0, 30, 0), &oldParent.gameObject());
        // World pose copied before the move, to compare with after it.
        const glm::vec3 pos = t.position();
        const glm::quat rot = t.rotation();

        // The default keeps the world pose, so the local values are recomputed for the new parent.
        t.gameObject().SetParent(&newParent.gameObject());
        EXPECT_EQ(t.gameObject().parent(), &newParent.gameObject());
        EXPECT_TRUE(Near(t.position(), pos));
        EXPECT_TRUE(SameTurn(t.rotation(), rot));

        const glm::vec3 localPos = t.localPosition();
        const glm::vec3 localEuler = t.localEulerAngles();
        // With false the local numbers stay as they are, to the bit, and the object moves in the
        // world.
        t.gameObject().SetParent(&oldParent.gameObject(), false);
        EXPECT_EQ(t.localPosition(), localPos);
        EXPECT_EQ(t.localEulerAngles(), localEuler);

        t.gameObject().SetParent(nullptr);
        // Without a parent the world pose is kept again: the place those local values had under
        // the old parent.
        EXPECT_TRUE(Near(t.position(), oldParent.TransformPoint(localPos)));
    }
}

// Parents turned alike leave no turn between them, so the child's angles must survive bit for bit
// rather than pass through quaternions and come back as nearly 30. The same holds for a root put
// under an unturned parent.
TEST_F(TransformTest, SetParentUnderAParentTurnedTheSameWayKeepsExactAngles) {
    Transform& a = Make("A", {0, 0, 0}, Angles(0, 90, 0));
    Transform& b = Make("B", {7, 0, 0}, Angles(0, 90, 0));
    Transform& t = Make("T", {}, Angles(0, 30, 0), &a.gameObject());
    t.gameObject().SetParent(&b.gameObject());
    EXPECT_EQ(t.localEulerAngles(), Angles(0, 30, 0));
    Transform& root = Make("Root", {}, Angles(0, 30, 0));
    root.gameObject().SetParent(&engine.CreateObject("Plain")->transform().gameObject());
    EXPECT_EQ(root.localEulerAngles(), Angles(0, 30, 0));
}

// Compares the rotations, not the angles, as several sets of angles can mean one turn: 179 about x
// equals 1 about x with y and z at 180. At x = 90 or -90 the y and z turns share an axis, so only
// their combination is determined; 89.95 lies just short of that.
TEST_F(TransformTest, EulerAnglesAndRotationsConvertBothWays) {
    const glm::vec3 angles[] = {Angles(0, 0, 0),        Angles(10, 20, 30),   Angles(-45, 170, -60),
                                Angles(90, 40, 0),      Angles(90, 40, 20),   Angles(-90, 10, 70),
                                Angles(89.95f, 10, 30), Angles(0, 359.9f, 0), Angles(179, 0, 0)};
    for (glm::vec3 a : angles) {
        SCOPED_TRACE(glm::to_string(a));
        const glm::vec3 back = QuatToEuler(EulerToQuat(a));
        EXPECT_TRUE(SameTurn(EulerToQuat(back), EulerToQuat(a), 1e-6f));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(back, glm::vec3(0))) &&
                    glm::all(glm::lessThan(back, glm::vec3(360))))
            << glm::to_string(back);
    }
    // The order is z, then x, then y.
    EXPECT_TRUE(
        SameTurn(EulerToQuat({10, 20, 30}),
                 EulerToQuat({0, 20, 0}) * EulerToQuat({10, 0, 0}) * EulerToQuat({0, 0, 30})));
}

TEST_F(TransformTest, NormalizeAnglesBringsEachIntoAFullTurn) {
    EXPECT_EQ(NormalizeAngles({-30, 360, 725}), Angles(330, 0, 5));
    // Adding 360 to -1e-7 rounds to exactly 360 in a float, which is outside the range and must
    // become 0.
    EXPECT_EQ(NormalizeAngles({-1e-7f, 0, -360}), Angles(0, 0, 0));
    EXPECT_EQ(NormalizeAngles({359.5f, 180, 0}), Angles(359.5f, 180, 0));
}

TEST_F(TransformTest, TranslateMovesAlongOwnOrWorldAxes) {
    // Turned by 90 about y, the own z axis points along world x, so the first move goes from x 1
    // to 3; the second leaves x alone and adds 2 to z.
    Transform& t = Make("T", {1, 0, 0}, Angles(0, 90, 0));
    t.Translate({0, 0, 2});
    EXPECT_TRUE(Near(t.position(), {3, 0, 0}));
    t.Translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(Near(t.position(), {3, 0, 2}));
}

// The world pose built afresh from the local poses up the chain, as nothing were remembered.
glm::mat4 FreshWorld(const Transform& t) {
    // Translation, then rotation, then scale, multiplied so that a point is scaled first. Callers
    // compare bit for bit, so a change in the order of the arithmetic here or in Transform can
    // break them by rounding alone.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition());
    local *= glm::mat4_cast(EulerToQuat(t.localEulerAngles()));
    local = glm::scale(local, t.localScale());
    const GameObject* p = t.gameObject().parent();
    return p ? FreshWorld(p->transform()) * local : local;
}
glm::vec3 FreshPosition(const Transform& t) {
    // A root returns its local position as it is. Otherwise the parent's whole matrix is applied,
    // with a w of 1 so that its translation counts.
    const GameObject* p = t.gameObject().parent();
    return p ? glm::vec3(FreshWorld(p->transform()) * glm::vec4(t.localPosition(), 1.0f))
             : t.localPosition();
}
glm::quat FreshRotation(const Transform& t) {
    // Built from quaternions alone, with the parent's on the left. Scale stays out, since uneven
    // scale above a turned child skews the matrix and no pure rotation could be read from it.
    const GameObject* p = t.gameObject().parent();
    const glm::quat local = EulerToQuat(t.localEulerAngles());
    return p ? FreshRotation(p->transform()) * local : local;
}

// Every derived value is read (so remembered) before each change, then compared bit for bit with
// one built afresh: a change anywhere up the chain, or a new parent, must reach the leaf.
TEST_F(TransformTest, RememberedWorldPoseFollowsEveryChangeUpTheChain) {
    struct Case {
        const char* what;
        // Root, middle and leaf form one chain; the other is a separate root that serves as a new
        // parent.
        std::function<void(Transform& root, Transform& mid, Transform& leaf, Transform& other)>
            change;
    };
    const Case cases[] = {
        {"root moved",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalPosition({3, 1, -2});
         }},
        {"root turned",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalEulerAngles({0, 75, 10});
         }},
        {"root scaled",
         [](Transform& r, Transform&, Transform&, Transform&) {
             // Uneven on purpose: with the turns below it the world matrix is skewed, and must
             // still match.
             r.SetLocalScale({2, 1, 0.5f});
         }},
        {"middle turned by Rotate",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.Rotate({0, 15, 0});
         }},
        {"middle turned about z",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.Rotate({0, 0, 40});
         }},
        {"middle given a world rotation",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetRotation(EulerToQuat({20, 30, 40}));
         }},
        {"middle placed in the world",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetPosition({9, 9, 9});
         }},
        {"middle translated",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.Translate({1, 0, 0});
         }},
        {"leaf re-parented",
         [](Transform&, Transform&, Transform& l, Transform& o) {
             // The leaf's own numbers stay the same here, so only the change of parent can tell it
             // that its world pose is stale.
             l.gameObject().SetParent(&o.gameObject(), false);
         }},
        {"middle re-parented", [](Transform&, Transform& m, Transform&,
                                  Transform& o) { m.gameObject().SetParent(&o.gameObject()); }},
        {"middle made a root", [](Transform&, Transform& m, Transform&,
                                  Transform&) { m.gameObject().SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& root = Make("Root", {1, 2, 3}, Angles(0, 30, 0));
        Transform& mid = Make("Mid", {0, 0, 4}, Angles(10, 0, 0), &root.gameObject());
        Transform& leaf = Make("Leaf", {2, 0, 0}, Angles(0, 0, 5), &mid.gameObject());
        Transform& other = Make("Other", {-5, 0, 0}, Angles(0, 200, 0));
        // Reads the matrix, rotation, inverse and local matrix of all four, so each has a
        // remembered value that the change must make stale.
        auto readAll = [&] {
            for (const Transform* t : {&root, &mid, &leaf, &other}) {
                (void)t->localToWorldMatrix();
                (void)t->rotation();
                (void)t->InverseTransformPoint({1, 1, 1});
                (void)t->localMatrix();
            }
        };
        readAll();
        c.change(root, mid, leaf, other);
        // All four are checked, not just those below the change.
        for (const Transform* t : {&root, &mid, &leaf, &other}) {
            SCOPED_TRACE(t->gameObject().name());
            EXPECT_EQ(t->localToWorldMatrix(), FreshWorld(*t));
            EXPECT_EQ(t->rotation(), FreshRotation(*t));
            EXPECT_EQ(t->position(), FreshPosition(*t));
            EXPECT_EQ(t->InverseTransformPoint({1, 1, 1}),
                      glm::vec3(glm::inverse(FreshWorld(*t)) * glm::vec4(1, 1, 1, 1)));
        }
        // A second change after the values were read again is seen too.
        readAll();
        // In some cases the leaf no longer hangs under this root. It must then stay put, and the
        // freshly built values cover both outcomes.
        root.SetLocalPosition(root.localPosition() + glm::vec3(0, 0, 1));
        EXPECT_EQ(leaf.localToWorldMatrix(), FreshWorld(leaf));
        EXPECT_EQ(leaf.position(), FreshPosition(leaf));
    }
}

TEST_F(TransformTest, RememberedPosesMatchFreshOnesThroughAnySequenceOfChanges) {
    // Moves, turns, scales, world sets and re-parenting at random in a small tree, with only some
    // values read in between, so caches are left valid, stale and half valid in every mix.
    std::vector<Transform*> all;
    // A fixed seed repeats the same sequence each run, so a reported step can be reached again.
    uint32_t seed = 7;
    auto next = [&](int n) {
        // Unsigned overflow wraps by definition, which the generator relies on. The low 8 bits are
        // dropped as they repeat after short periods; the result is from 0 to n - 1, and n must
        // not be 0.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    // From -10 to 10 in steps of 0.01.
    auto value = [&] { return float(next(2001) - 1000) / 100.0f; };
    auto vec = [&] { return glm::vec3(value(), value(), value()); };
    for (int i = 0; i < 10; ++i) {
        // Three in four get a parent, picked from those already made, so no loop can form. The
        // first has none to pick from, and asking for a number below 0 would divide by zero.
        GameObject* parent = i > 0 && next(4) != 0 ? &all[size_t(next(i))]->gameObject() : nullptr;
        all.push_back(&Make("T", vec(), vec() * 10.0f, parent));
    }
    for (int step = 0; step < 20000; ++step) {
        Transform& t = *all[size_t(next(int(all.size())))];
        // Nine of the twelve choices set something and three only read, each filling different
        // remembered values.
        switch (next(12)) {
            case 0:
                t.SetLocalPosition(vec());
                break;
            case 1:
                t.SetLocalEulerAngles(vec() * 10.0f);
                break;
            case 2:
                t.SetPosition(vec());
                break;
            case 3:
                t.SetRotation(EulerToQuat(vec() * 10.0f));
                break;
            case 4:
                t.Rotate({0, value(), 0});
                break;
            case 5:
                t.Translate(vec());
                break;
            case 6:
                // Only x varies, from 1 to 3, so scales are uneven but never 0; a zero scale would
                // leave a matrix with no inverse to compare.
                t.SetLocalScale(glm::vec3(1.0f + float(next(3)), 1, 1));
                break;
            case 7:
                t.SetLocalPosition(t.localPosition());
                break;  // the same again
            case 8: {
                // One in five becomes a root. The pick may also be the object itself or one below
                // it.
                GameObject* to = next(5) == 0 ? nullptr : &all[size_t(next(10))]->gameObject();
                t.gameObject().SetParent(to, next(2) == 0);  // refused when it would loop
                break;
            }
            case 9:
                (void)t.rotation();
                break;
            case 10:
                (void)t.InverseTransformPoint({1, 2, 3});
                break;
            default:
                (void)t.localToWorldMatrix();
                break;
        }
        // Only about a third of the steps check, and just one transform, because checking reads
        // the values and would otherwise keep every cache fresh. The first mismatch ends the test,
        // as later ones would follow from it.
        if (next(3) == 0) {
            const Transform& u = *all[size_t(next(int(all.size())))];
            SCOPED_TRACE(step);
            ASSERT_EQ(u.rotation(), FreshRotation(u));
            ASSERT_EQ(u.position(), FreshPosition(u));
            ASSERT_EQ(u.localToWorldMatrix(), FreshWorld(u));
            ASSERT_EQ(u.InverseTransformPoint({1, 2, 3}),
                      glm::vec3(glm::inverse(FreshWorld(u)) * glm::vec4(1, 2, 3, 1)));
        }
    }
}

TEST_F(TransformTest, SettingTheSameBitsIsNoChangeButASignedZeroIs) {
    Transform& t = Make("T", {0, 1, 2}, Angles(0, 0, 0));
    std::vector<Transform*> log;
    // Changes are logged into this vector from now on.
    t.Watch(&log);
    (void)t.localToWorldMatrix();
    t.SetLocalPosition({0, 1, 2});
    t.SetLocalEulerAngles({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    // For a root the world position is the local one, so this too sets what is already there.
    t.SetPosition({0, 1, 2});
    EXPECT_TRUE(log.empty()) << "nothing moved";
    // Zero and -0 compare equal with ==, so the change is only seen when the bits are compared.
    t.SetLocalPosition({-0.0f, 1, 2});
    EXPECT_TRUE(std::signbit(t.localPosition().x));
    EXPECT_EQ(log.size(), 1u);
    log.clear();
    // The log is emptied and Taken called before the next change, which must again add exactly one
    // entry.
    t.Taken();
    t.SetLocalEulerAngles({0, -0.0f, 0});
    EXPECT_TRUE(std::signbit(t.localEulerAngles().y));
    EXPECT_EQ(log.size(), 1u);
    // The engine outlives this function and its local log, so the transform must let go of the
    // pointer first.
    t.Unwatch();
}

}  // namespace
}  // namespace cl
