/*
 * Checks that a spline answers in world units of distance along its curve, whether its control
 * points come from plain data or from child objects. Most tests build a spline, then ask for
 * lengths, positions, tangents or percents and compare them with values worked out from the points
 * themselves. Moved child objects count once Rebuild() has run, and places remembered between
 * queries must not alter an answer. The later tests cover splines with too few or coinciding
 * points and the connections that join points of several splines. Bad input is expected to show up
 * in the log and in the return value.
 */
#include "platform/spline/Spline.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/spline/SplineConnection.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using SplineTest = testing::EngineTest;

// An absolute tolerance in world units, wide enough for float rounding on tracks some tens of
// units long.
constexpr float kTol = 1e-3f;

// Compares axis by axis, so a failure tells which coordinate is off.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Sets closed before handing over the points, so whatever is built from them already knows about
// the closing segment. The engine's object holds the spline, so callers must not delete the
// pointer.
Spline* DataSpline(Engine& engine, std::vector<glm::vec3> points, bool closed = false) {
    auto* spline = engine.CreateObject("Track")->AddComponent<Spline>();
    spline->closed = closed;
    spline->SetControlPoints(std::move(points));
    return spline;
}

TEST_F(SplineTest, StraightLineIsMeasuredInWorldUnits) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
    };
    // The points of each case lie on one straight line, so the expected answers need no curve
    // maths. In the diagonal case the steps are (3, 4, 0) and (6, 8, 0), 5 and 10 long, giving a
    // length of 15 and a direction of (0.6, 0.8, 0).
    const std::vector<Case> cases = {
        {"two points", {{0, 0, 0}, {10, 0, 0}}},
        {"evenly spaced", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        {"unevenly spaced", {{0, 0, 0}, {3, 0, 0}, {10, 0, 0}, {30, 0, 0}}},
        {"diagonal in 3D", {{1, 2, 3}, {4, 6, 3}, {10, 14, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spline* spline = DataSpline(engine, c.points);
        const glm::vec3 start = c.points.front();
        const glm::vec3 end = c.points.back();
        const float length = glm::length(end - start);
        const glm::vec3 dir = (end - start) / length;
        EXPECT_NEAR(spline->Length(), length, length * 1e-5f);
        // The shortest case is 10 long, so these distances all lie on the line, both ends
        // included.
        for (float d : {0.0f, 1.0f, length * 0.37f, length * 0.5f, length - 0.5f, length}) {
            ExpectNear(spline->EvaluatePosition(d), start + dir * d);
            ExpectNear(spline->EvaluateTangent(d), dir);
        }
        for (int i = 0; i < spline->ControlPointCount(); ++i) {
            // On a straight line the distance travelled to a point equals its straight distance
            // from the start. The uneven case must therefore give 0, 3, 10 and 30, whatever the
            // spacing.
            EXPECT_NEAR(spline->ControlPointDistance(i), glm::length(c.points[size_t(i)] - start),
                        kTol);
        }
    }
}

TEST_F(SplineTest, DistanceAlongACurveMatchesTravelledLength) {
    // A quarter circle of radius 20: equal distance steps cover equal arcs, and the whole length
    // is close to the arc's (the curve only approximates a circle).
    std::vector<glm::vec3> points;
    // Seven points 15 degrees apart, which makes each of the six arcs about 5.24 units long.
    for (int i = 0; i <= 6; ++i) {
        const float a = glm::half_pi<float>() * float(i) / 6.0f;
        points.push_back({20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)});
    }
    Spline* spline = DataSpline(engine, points);
    const float arc = glm::half_pi<float>() * 20.0f;
    EXPECT_NEAR(spline->Length(), arc, arc * 0.01f);
    // Stops while d + 1 is still on the curve. An open spline clamps past its end, so a last step
    // beyond it would measure short.
    for (float d = 0.0f; d + 1.0f <= spline->Length(); d += 1.0f) {
        const float step =
            glm::length(spline->EvaluatePosition(d + 1.0f) - spline->EvaluatePosition(d));
        // The straight gap across 1 unit of arc at radius 20 is about 0.9999, so the tolerance
        // leaves room for the chord being shorter than the arc.
        EXPECT_NEAR(step, 1.0f, 0.01f) << "at distance " << d;
    }
    // The curve passes through each point at the point's own distance.
    for (int i = 0; i < spline->ControlPointCount(); ++i) {
        ExpectNear(spline->EvaluatePosition(spline->ControlPointDistance(i)), points[size_t(i)]);
    }
}

TEST_F(SplineTest, AnswersDoNotDependOnWhatWasAskedBefore) {
    // Several callers interleaved (two followers a spacing apart, a search stepping along the
    // whole track, jumps back and forth, repeats, both ends, points with standing segments) get
    // the very bits that a spline asked nothing before gives.
    const std::vector<glm::vec3> points = {{0, 0, 0},   {10, 0, 2},  {10, 0, 2},  {25, 1, 15},
                                           {40, 0, 10}, {52, 0, -6}, {70, 2, -4}, {90, 0, 12}};
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        // Both splines get the same points. One keeps whatever it remembers through all the
        // queries, the other is made to forget before each answer.
        Spline* asked = DataSpline(engine, points, closed);
        Spline* fresh = DataSpline(engine, points, closed);
        const float length = asked->Length();
        std::vector<float> queries;
        // Each distance is asked twice in a row, then the one 25 units behind it twice, as two
        // followers on one track would do.
        for (float lead = 30.0f; lead < 60.0f; lead += 0.13f) {
            queries.insert(queries.end(), {lead, lead, lead - 25.0f, lead - 25.0f});
        }
        // Starts before the track and runs past its end, so clamping (open) and wrapping (closed)
        // are covered too.
        for (float d = -5.0f; d <= length + 5.0f; d += 2.0f) {
            queries.push_back(d);
        }
        for (int i = 0; i < 200; ++i) {
            // Scatters jumps between -5 and length + 5 in a repeatable way; for i = 1 the distance
            // is 32.77. The line after it returns close to the start each time, between 0 and
            // 0.016.
            queries.push_back(std::fmod(float(i) * 37.77f, length + 10.0f) - 5.0f);
            queries.push_back(float(i % 5) * 0.004f);
        }
        queries.insert(queries.end(), {0.0f, length, length * 0.5f, 0.0f, length});
        // On the table's own entries (where the search must land on the same side) and a hair
        // either side of them.
        for (int i = 0; i < asked->ControlPointCount(); ++i) {
            const float at = asked->ControlPointDistance(i);
            // nextafter gives the neighbouring float, the smallest possible step off the entry.
            // The order goes below, on, above, on and below again, so the entry is approached from
            // both sides.
            queries.insert(queries.end(), {std::nextafter(at, -1.0f), at, std::nextafter(at, 1e9f),
                                           at, std::nextafter(at, -1.0f)});
        }
        for (const float d : queries) {
            SCOPED_TRACE(d);
            fresh->Rebuild();  // forgets every remembered place
            const glm::vec3 p = fresh->EvaluatePosition(d);
            // Rebuilt a second time, or the tangent could lean on the place that the position
            // query has just found.
            fresh->Rebuild();
            const glm::vec3 t = fresh->EvaluateTangent(d);
            // Tangent first as often as position first.
            const bool tangentFirst = std::fmod(d, 2.0f) < 1.0f;
            // The zero vector is a filler and is not compared: when the position goes first, the
            // tangent is asked for in the last check instead. For d = 30.0 the remainder is 0 and
            // the tangent goes first, for d = 31.5 it is 1.5 and the position does.
            const glm::vec3 tangent = tangentFirst ? asked->EvaluateTangent(d) : glm::vec3(0);
            // Exact comparison on purpose, since a tolerance would hide an answer that depends on
            // earlier queries.
            EXPECT_EQ(asked->EvaluatePosition(d), p);
            EXPECT_EQ(tangentFirst ? tangent : asked->EvaluateTangent(d), t);
        }
    }
}

TEST_F(SplineTest, PercentAndDistanceMapBothWays) {
    Spline* open = DataSpline(engine, {{0, 0, 0}, {10, 0, 5}, {20, 0, 0}, {40, 0, 0}});
    const float length = open->Length();
    struct Case {
        float percent;
        float distance;
    };
    // Percent is a fraction from 0 to 1 of the length, not of the number of points. The segments
    // here differ in length, so counting by points would give other distances.
    for (const Case& c : std::vector<Case>{
             {0.0f, 0.0f}, {0.25f, 0.25f * length}, {0.5f, 0.5f * length}, {1.0f, length}}) {
        EXPECT_NEAR(open->PercentToDistance(c.percent), c.distance, kTol);
        EXPECT_NEAR(open->DistanceToPercent(c.distance), c.percent, 1e-5f);
    }
    // Open splines clamp; closed ones wrap.
    EXPECT_FLOAT_EQ(open->DistanceToPercent(length + 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(open->DistanceToPercent(-5.0f), 0.0f);
    ExpectNear(open->EvaluatePosition(length + 5.0f), {40, 0, 0});

    Spline* loop = DataSpline(engine, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    const float loopLength = loop->Length();
    // A lap and a quarter comes back as 0.25, and a quarter lap backwards as 0.75, so negative
    // distances wrap into the range as well.
    EXPECT_NEAR(loop->DistanceToPercent(loopLength * 1.25f), 0.25f, 1e-5f);
    EXPECT_NEAR(loop->DistanceToPercent(-loopLength * 0.25f), 0.75f, 1e-5f);
    ExpectNear(loop->EvaluatePosition(loopLength + 3.0f), loop->EvaluatePosition(3.0f));
    // The closing segment counts: the loop is longer than the same points left open.
    Spline* openSquare = DataSpline(engine, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    // The gap being closed is 10 units wide. The margin of 9 allows for the other segments
    // changing shape a little when the ends join.
    EXPECT_GT(loopLength, openSquare->Length() + 9.0f);
}

TEST_F(SplineTest, ControlPointsComeFromChildrenInNumberOrder) {
    GameObject* track = nullptr;
    // Indexed by the number in the child's name rather than by the order of adding, so the loop
    // below can compare entry i with point i.
    std::vector<GameObject*> byNumber(3);
    engine.LoadSceneNow("Track", [&](Scene& scene) {
        track = scene.CreateRoot("Track");
        track->AddComponent<Spline>();
        // Children out of order and a child that is not a control point.
        byNumber[2] = track->AddChild("CP0002");
        byNumber[2]->transform().SetLocalPosition({20, 0, 0});
        // Lies far off the line, so taking it for a control point would change both the count and
        // the length.
        track->AddChild("Sign")->transform().SetLocalPosition({5, 0, 50});
        byNumber[0] = track->AddChild("CP0000");
        byNumber[1] = track->AddChild("CP0001");
        byNumber[1]->transform().SetLocalPosition({10, 0, 0});
        // Moves the parent, not the points: the world positions checked below gain z = 100 while
        // the length stays 20.
        track->transform().SetPosition({0, 0, 100});
    });
    Spline* spline = track->GetComponent<Spline>();
    ASSERT_EQ(spline->ControlPointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const ControlPoint* cp = spline->ControlPoint(i);
        // Must stop the test here, as the lines below dereference the pointer.
        ASSERT_NE(cp, nullptr);
        EXPECT_EQ(cp->index(), i);
        EXPECT_EQ(cp->name(), byNumber[size_t(i)]->name());
        EXPECT_EQ(cp->gameObject(), byNumber[size_t(i)]);
        EXPECT_EQ(cp->transform(), &byNumber[size_t(i)]->transform());
        EXPECT_EQ(&cp->spline(), spline);
        ExpectNear(cp->position(), glm::vec3(10.0f * float(i), 0.0f, 100.0f));  // world space
        EXPECT_NEAR(cp->distance(), 10.0f * float(i), kTol);
    }
    EXPECT_NEAR(spline->Length(), 20.0f, kTol);

    // A bad index is an error, not a crash.
    EXPECT_EQ(spline->ControlPoint(3), nullptr);
    EXPECT_EQ(spline->ControlPoint(-1), nullptr);
    // One error for each of the two bad indices, so the valid lookups above must have logged none.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);

    // Moving a point takes effect on Rebuild.
    byNumber[2]->transform().SetLocalPosition({30, 0, 0});
    // Still the old length, because the measurements are kept from the last build and do not
    // follow the transforms.
    EXPECT_NEAR(spline->Length(), 20.0f, kTol);
    spline->Rebuild();
    EXPECT_NEAR(spline->Length(), 30.0f, kTol);
}

TEST_F(SplineTest, ChildrenAddedAfterTheSplineWakesAreFound) {
    // In a live scene the component wakes as it is added, before its points exist.
    GameObject* track = engine.CreateObject("Track");
    auto* spline = track->AddComponent<Spline>();
    track->AddChild("CP0000");
    track->AddChild("CP0001")->transform().SetLocalPosition({0, 0, 8});
    // Nothing calls Rebuild() here; the spline has to find the late children by itself when asked.
    EXPECT_EQ(spline->ControlPointCount(), 2);
    EXPECT_NEAR(spline->Length(), 8.0f, kTol);
}

TEST_F(SplineTest, DuplicateControlPointNumbersAreReported) {
    GameObject* track = engine.CreateObject("Track");
    auto* spline = track->AddComponent<Spline>();
    track->AddChild("CP0000");
    track->AddChild("CP0001")->transform().SetLocalPosition({5, 0, 0});
    track->AddChild("CP0001")->transform().SetLocalPosition({9, 0, 0});
    // Both points with the same number are kept, so the count is 3 and the clash is only reported.
    EXPECT_EQ(spline->ControlPointCount(), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "two control points are named 'CP0001'"));
}

TEST_F(SplineTest, DataPointsAreNamedInOrderAndHaveNoObject) {
    Spline* spline = DataSpline(engine, {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}});
    ASSERT_EQ(spline->ControlPointCount(), 3);
    EXPECT_EQ(spline->ControlPoint(0)->name(), "CP0000");
    EXPECT_EQ(spline->ControlPoint(2)->name(), "CP0002");
    // Points given as data have no child object behind them, so code that uses these pointers must
    // be ready for null.
    EXPECT_EQ(spline->ControlPoint(1)->gameObject(), nullptr);
    EXPECT_EQ(spline->ControlPoint(1)->transform(), nullptr);
}

TEST_F(SplineTest, SplinesWithoutExtentAnswerSafely) {
    Spline* empty = DataSpline(engine, {});
    empty->transform().SetPosition({1, 2, 3});
    // Without points, the position falls back to the spline's own transform and the percent is 0,
    // although there is no length to divide by.
    EXPECT_EQ(empty->Length(), 0.0f);
    ExpectNear(empty->EvaluatePosition(5.0f), {1, 2, 3});
    EXPECT_EQ(empty->DistanceToPercent(5.0f), 0.0f);
    Spline* single = DataSpline(engine, {{4, 0, 0}});
    ExpectNear(single->EvaluatePosition(2.0f), {4, 0, 0});
    // One point has no direction, so a unit vector along +z stands in, which a caller can still
    // turn into a rotation.
    ExpectNear(single->EvaluateTangent(2.0f), {0, 0, 1});
    // Two points in the same place do not make a bump.
    Spline* doubled = DataSpline(engine, {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    EXPECT_NEAR(doubled->Length(), 10.0f, kTol);
    // Distance 5 falls on both coinciding points, where the segment between them has no length to
    // take a direction from. The tangent must still be that of the line.
    ExpectNear(doubled->EvaluateTangent(5.0f), {1, 0, 0});
}

TEST_F(SplineTest, ConnectionListsOtherPointsInTheOrderAdded) {
    Spline* a = DataSpline(engine, {{0, 0, 0}, {50, 0, 0}});
    Spline* b = DataSpline(engine, {{50, 0, 0}, {80, 0, 20}});
    Spline* c = DataSpline(engine, {{50, 0, 0}, {80, 0, -20}});
    auto* junction = engine.CreateObject("Junction")->AddComponent<SplineConnection>();
    ASSERT_TRUE(junction->AddControlPoint(*a, 1));
    ASSERT_TRUE(junction->AddControlPoint(*b, 0));
    ASSERT_TRUE(junction->AddControlPoint(*c, 0));
    // Answers true because the point is joined, and the lists below show b once.
    EXPECT_TRUE(junction->AddControlPoint(*b, 0));  // twice: no change

    // Reduces each point to its spline, which is enough to identify it here, since each spline has
    // joined one point.
    auto names = [](const std::vector<const ControlPoint*>& points) {
        std::vector<const Spline*> out;
        for (const ControlPoint* p : points) {
            out.push_back(&p->spline());
        }
        return out;
    };
    EXPECT_EQ(names(junction->OtherControlPoints(*a->ControlPoint(1))),
              (std::vector<const Spline*>{b, c}));
    // Added as a, b, c, so asking from b leaves out b and keeps a before c.
    EXPECT_EQ(names(junction->OtherControlPoints(*b->ControlPoint(0))),
              (std::vector<const Spline*>{a, c}));
    EXPECT_EQ(names(junction->OtherControlPoints(*c->ControlPoint(0))),
              (std::vector<const Spline*>{a, b}));
    EXPECT_EQ(a->ControlPoint(1)->connection(), junction);
    EXPECT_EQ(a->ControlPoint(0)->connection(), nullptr);
    // Connections survive a rebuild of the table.
    b->Rebuild();
    // Fetches the point again by index instead of holding on to a pointer from before the rebuild.
    EXPECT_EQ(b->ControlPoint(0)->connection(), junction);

    // Bad index: an error, nothing joined. Distant point: joined with a warning.
    EXPECT_FALSE(junction->AddControlPoint(*c, 7));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "out of range"));
    // This end of c is at (80, 0, -20), about 36 units from where the others meet at (50, 0, 0).
    EXPECT_TRUE(junction->AddControlPoint(*c, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "a follower would jump"));

    // A destroyed connection no longer answers for its points.
    engine.Destroy(&junction->gameObject());
    // Lets a frame pass so that the destruction has taken effect; the point must then answer null
    // and not keep pointing at the old connection.
    StepFrames(1);
    EXPECT_EQ(a->ControlPoint(1)->connection(), nullptr);
}

}  // namespace
}  // namespace cl
