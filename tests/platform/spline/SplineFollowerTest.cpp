#include "platform/spline/SplineFollower.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "support/EngineFixture.h"

namespace cl {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kTol = 1e-3f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class SplineFollowerTest : public testing::EngineTest {
protected:
    Spline* MakeSpline(const std::string& name, std::vector<glm::vec3> points,
                       bool closed = false) {
        auto* spline = engine.CreateObject(name)->AddComponent<Spline>();
        spline->closed = closed;
        spline->SetControlPoints(std::move(points));
        return spline;
    }
    SplineFollower* MakeFollower(Spline* spline, float position, float speed) {
        auto* f = engine.CreateObject("Follower")->AddComponent<SplineFollower>();
        f->SetSpline(spline);
        f->SetPosition(position);
        f->speed = speed;
        return f;
    }
    // Records every control point the follower passes.
    struct Passed {
        std::string spline;
        std::string point;
        float tf;
        bool hasConnection;
    };
    void Watch(SplineFollower* f) {
        f->onControlPointReached.Subscribe([this](ControlPointReachedArgs& e) {
            passed.push_back(
                {e.spline()->name(), e.controlPoint().name(), e.tf(), e.connection() != nullptr});
        });
    }
    std::vector<std::string> PassedNames() const {
        std::vector<std::string> out;
        for (const Passed& p : passed) {
            out.push_back(p.spline + "/" + p.point);
        }
        return out;
    }
    std::vector<Passed> passed;
};

TEST_F(SplineFollowerTest, MovesSpeedTimesScaledDeltaTimeEachFrame) {
    struct Case {
        const char* what;
        float speed;
        bool paused;
        float timeScale;
        float expectedMove;  // over 30 frames
    };
    const std::vector<Case> cases = {
        {"forward", 12.0f, false, 1.0f, 6.0f},
        {"backward with negative speed", -12.0f, false, 1.0f, -6.0f},
        {"half time scale", 12.0f, false, 0.5f, 3.0f},
        {"paused", 12.0f, true, 1.0f, 0.0f},
        {"time scale 0", 12.0f, false, 0.0f, 0.0f},
    };
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {100, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplineFollower* f = MakeFollower(line, 50.0f, c.speed);
        if (c.paused) {
            f->Pause();
        }
        engine.SetTimeScale(c.timeScale);
        StepFrames(30, kDt);
        EXPECT_TRUE(f->initialised());
        EXPECT_NEAR(f->GetPosition(), 50.0f + c.expectedMove, kTol);
        ExpectNear(f->transform().position(), {50.0f + c.expectedMove, 0, 0});
        EXPECT_EQ(f->isPlaying(), !c.paused);
        EXPECT_EQ(f->speed, c.speed);
        engine.SetTimeScale(1.0f);
        engine.Destroy(&f->gameObject());
        StepFrames(1);
    }
}

TEST_F(SplineFollowerTest, PlayResumesAndEachFrameAddsItsOwnStep) {
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {100, 0, 0}});
    SplineFollower* f = MakeFollower(line, 10.0f, 6.0f);
    f->Pause();
    StepFrames(10, kDt);
    EXPECT_FLOAT_EQ(f->GetPosition(), 10.0f);
    f->Play();
    engine.Step(0.1f);
    EXPECT_NEAR(f->GetPosition(), 10.6f, kTol);
    engine.Step(0.05f);
    EXPECT_NEAR(f->GetPosition(), 10.9f, kTol);
}

TEST_F(SplineFollowerTest, InitialisedFromTheFirstUpdateWithASpline) {
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {100, 0, 0}});
    auto* f = engine.CreateObject("Follower")->AddComponent<SplineFollower>();
    f->SetPosition(30.0f);  // kept until there is a spline
    EXPECT_FALSE(f->initialised());
    StepFrames(3, kDt);
    EXPECT_FALSE(f->initialised());
    f->SetSpline(line);
    EXPECT_FALSE(f->initialised());
    engine.Step(kDt);
    EXPECT_TRUE(f->initialised());
    ExpectNear(f->transform().position(), {30, 0, 0});
}

TEST_F(SplineFollowerTest, ApplyPlacesTheObjectAtOnce) {
    Spline* bend = MakeSpline("Bend", {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}});
    SplineFollower* f = MakeFollower(bend, 0.0f, 0.0f);
    f->directionDamping = 0.5f;  // slow turning, so only Apply can face it at once
    StepFrames(2, kDt);
    const float d = bend->ControlPointDistance(2) - 3.0f;
    f->SetPosition(d);
    ExpectNear(f->transform().position(), {0, 0, 0});  // not moved yet
    f->Apply();
    ExpectNear(f->transform().position(), bend->EvaluatePosition(d));
    ExpectNear(f->transform().forward(), bend->EvaluateTangent(d));
}

TEST_F(SplineFollowerTest, FacesAlongItsHeadingAndTurnsAtTheDampingRate) {
    Spline* bend = MakeSpline("Bend", {{0, 0, 0}, {30, 0, 0}, {30, 0, 30}});
    SplineFollower* quick = MakeFollower(bend, 10.0f, 10.0f);
    SplineFollower* slow = MakeFollower(bend, 10.0f, 10.0f);
    SplineFollower* reversing = MakeFollower(bend, 40.0f, -10.0f);
    slow->directionDamping = 0.5f;
    StepFrames(1, kDt);  // first update faces the tangent at once
    ExpectNear(slow->transform().forward(), bend->EvaluateTangent(slow->GetPosition()));
    StepFrames(120, kDt);  // round the bend
    auto error = [&](SplineFollower* f) {
        const glm::vec3 want = bend->EvaluateTangent(f->GetPosition());
        return std::acos(std::clamp(glm::dot(f->transform().forward(), want), -1.0f, 1.0f));
    };
    EXPECT_LT(error(quick), 0.02f);
    EXPECT_GT(error(slow), 0.2f);  // still lagging behind the turn
    // A negative speed backs up without turning round.
    EXPECT_LT(error(reversing), 0.02f);
    EXPECT_LT(reversing->GetPosition(), 40.0f);
}

TEST_F(SplineFollowerTest, StopsAtTheEndsWithoutOvershoot) {
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    SplineFollower* ahead = MakeFollower(line, 95.0f, 60.0f);
    Watch(ahead);
    SplineFollower* back = MakeFollower(line, 5.0f, -60.0f);
    StepFrames(30, kDt);
    EXPECT_FLOAT_EQ(ahead->GetPosition(), 100.0f);
    ExpectNear(ahead->transform().position(), {100, 0, 0}, 1e-6f);
    EXPECT_EQ(ahead->speed, 60.0f);
    EXPECT_TRUE(ahead->isPlaying());
    EXPECT_FLOAT_EQ(back->GetPosition(), 0.0f);
    ExpectNear(back->transform().position(), {0, 0, 0}, 1e-6f);
    // The end point is reached once, not every frame the follower stands on it.
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Line/CP0002"}));
    // Turning back leaves the end and reaches the middle point.
    ahead->speed = -60.0f;
    StepFrames(120, kDt);
    EXPECT_FLOAT_EQ(ahead->GetPosition(), 0.0f);
    EXPECT_EQ(PassedNames(),
              (std::vector<std::string>{"Line/CP0002", "Line/CP0001", "Line/CP0000"}));
}

TEST_F(SplineFollowerTest, FiresForEachPointPassedWithItsArguments) {
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
    // 25 units per frame: from 5 past 10 and 20 and onto 30 in one frame.
    SplineFollower* f = MakeFollower(line, 5.0f, 25.0f * 60.0f);
    Watch(f);
    engine.Step(kDt);
    EXPECT_EQ(PassedNames(),
              (std::vector<std::string>{"Line/CP0001", "Line/CP0002", "Line/CP0003"}));
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_NEAR(passed[0].tf, 0.25f, 1e-5f);
    EXPECT_NEAR(passed[2].tf, 0.75f, 1e-5f);
    EXPECT_FALSE(passed[0].hasConnection);
    EXPECT_NEAR(f->GetPosition(), 30.0f, kTol);

    // Backwards, in the order passed; the point departed from does not count.
    passed.clear();
    f->speed = -25.0f * 60.0f;
    engine.Step(kDt);
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Line/CP0002", "Line/CP0001"}));
}

TEST_F(SplineFollowerTest, ClosedSplineWrapsAndReachesTheFirstPointEachLap) {
    Spline* loop = MakeSpline("Loop", {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}}, true);
    const float length = loop->Length();
    SplineFollower* f = MakeFollower(loop, 1.0f, length * 0.5f);  // half a lap a second
    Watch(f);
    StepSeconds(2.0f, kDt);  // one lap
    EXPECT_NEAR(f->GetPosition(), 1.0f, 0.01f);
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Loop/CP0001", "Loop/CP0002", "Loop/CP0003",
                                                       "Loop/CP0000"}));
    passed.clear();
    f->speed = -length * 0.5f;
    StepSeconds(2.0f, kDt);  // one lap back
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Loop/CP0000", "Loop/CP0003", "Loop/CP0002",
                                                       "Loop/CP0001"}));
}

TEST_F(SplineFollowerTest, HandlerThatPausesOrDeactivatesStopsTheMoveThere) {
    Spline* line = MakeSpline("Line", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    SplineFollower* f = MakeFollower(line, 5.0f, 20.0f * 60.0f);
    Watch(f);
    f->onControlPointReached.Subscribe([](ControlPointReachedArgs& e) { e.follower().Pause(); });
    engine.Step(kDt);
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Line/CP0001"}));
    EXPECT_FLOAT_EQ(f->GetPosition(), 10.0f);
}

// Three tracks meet at J = (50, 0, 0): the main line ends there, the left branch starts there and
// the right branch passes through it in its middle. A fourth track ends at J coming from +x, so
// following it means running it backwards.
class JunctionTest : public SplineFollowerTest {
protected:
    void SetUp() override {
        main = MakeSpline("Main", {{0, 0, 0}, {25, 0, 0}, {50, 0, 0}});
        left = MakeSpline("Left", {{50, 0, 0}, {70, 0, 10}, {90, 0, 30}});
        right =
            MakeSpline("Right", {{20, 0, 15}, {35, 0, 7}, {50, 0, 0}, {60, 0, -4}, {80, 0, -15}});
        back = MakeSpline("Back", {{110, 0, 0}, {80, 0, 0}, {50, 0, 0}});
        junction = engine.CreateObject("Junction")->AddComponent<SplineConnection>();
        junction->AddControlPoint(*main, 2);
        junction->AddControlPoint(*left, 0);
        junction->AddControlPoint(*right, 2);
        junction->AddControlPoint(*back, 2);
    }
    // A handler like the train's junction component: pick one of the other points, follow it,
    // then set spline and TF from the event.
    SplineFollower* Train(float speed, int choice) {
        SplineFollower* f = MakeFollower(main, 40.0f, speed);
        Watch(f);
        f->onControlPointReached.Subscribe([choice](ControlPointReachedArgs& e) {
            if (e.connection() == nullptr || e.followed()) {
                return;
            }
            const auto others = e.connection()->OtherControlPoints(e.controlPoint());
            e.Follow(*others[size_t(choice)]);
            e.follower().SetSpline(e.spline());
            e.follower().SetPercent(e.tf());
        });
        return f;
    }
    // Steps and checks that the object never jumps: each frame it moves about speed x dt.
    float MaxStep(SplineFollower* f, int frames) {
        glm::vec3 last = f->transform().position();
        float most = 0.0f;
        for (int i = 0; i < frames; ++i) {
            engine.Step(kDt);
            const glm::vec3 now = f->transform().position();
            most = std::max(most, glm::length(now - last));
            last = now;
        }
        return most;
    }

    Spline* main = nullptr;
    Spline* left = nullptr;
    Spline* right = nullptr;
    Spline* back = nullptr;
    SplineConnection* junction = nullptr;
};

TEST_F(JunctionTest, FollowMovesOntoTheChosenTrackWithoutAJump) {
    struct Case {
        int choice;
        Spline* const* track;
        int heading;
    };
    for (const Case& c : std::vector<Case>{{0, &left, 1}, {1, &right, 1}, {2, &back, -1}}) {
        SCOPED_TRACE((*c.track)->name());
        passed.clear();
        SplineFollower* f = Train(6.0f, c.choice);
        engine.Step(kDt);                    // initialise at 40
        const float step = MaxStep(f, 150);  // 15 units: through J and 5 beyond
        EXPECT_LT(step, 6.0f * kDt * 1.05f);
        EXPECT_EQ(f->spline.Get(), *c.track);
        EXPECT_EQ(f->heading(), c.heading);
        // The whole of the move counts: 10 units to J, the rest on the new track.
        const float along =
            float(c.heading) *
            (f->GetPosition() - (*c.track)->ControlPointDistance(c.choice == 0 ? 0 : 2));
        EXPECT_NEAR(along, 6.0f * 151.0f * kDt - 10.0f, 0.01f);
        // Still travelling +x in the world and facing that way.
        EXPECT_GT(f->transform().forward().x, 0.5f);
        // The junction fired once; the point landed on did not.
        ASSERT_FALSE(passed.empty());
        EXPECT_EQ(passed[0].spline, "Main");
        EXPECT_EQ(passed[0].point, "CP0002");
        EXPECT_TRUE(passed[0].hasConnection);
        EXPECT_EQ(passed.size(), 1u) << ::testing::PrintToString(PassedNames());
        engine.Destroy(&f->gameObject());
        StepFrames(1);
    }
}

TEST_F(JunctionTest, PointsBeyondTheJunctionFireInTheSameFrame) {
    // 45 units in one frame: 10 to J on Main, then 35 along Right, past its CP0003 (about 10.8
    // beyond J) and CP0004 (its end), where it stops.
    SplineFollower* f = Train(45.0f * 60.0f, 1);
    engine.Step(kDt);
    EXPECT_EQ(PassedNames(),
              (std::vector<std::string>{"Main/CP0002", "Right/CP0003", "Right/CP0004"}));
    EXPECT_EQ(f->spline.Get(), right);
    EXPECT_FLOAT_EQ(f->GetPosition(), right->Length());
    EXPECT_NEAR(passed[1].tf, right->DistanceToPercent(right->ControlPointDistance(3)), 1e-6f);
}

TEST_F(JunctionTest, ReversingBackThroughTheJunctionFollowsAgain) {
    SplineFollower* f = Train(6.0f, 1);
    StepFrames(150, kDt);
    ASSERT_EQ(f->spline.Get(), right);
    passed.clear();
    // Backing up through J on Right: the handler takes the first other point, Main.
    f->speed = -6.0f;
    f->onControlPointReached.Clear();
    Watch(f);
    f->onControlPointReached.Subscribe([](ControlPointReachedArgs& e) {
        if (e.connection() != nullptr && !e.followed()) {
            e.Follow(*e.connection()->OtherControlPoints(e.controlPoint())[0]);
        }
    });
    const float step = MaxStep(f, 320);  // 5 units back to J, 27 along Main
    EXPECT_LT(step, 6.0f * kDt * 1.05f);
    EXPECT_EQ(f->spline.Get(), main);
    EXPECT_NEAR(f->GetPosition(), 23.0f, 0.01f);
    EXPECT_EQ(f->heading(), 1);
    EXPECT_EQ(PassedNames(), (std::vector<std::string>{"Right/CP0002", "Main/CP0001"}));
}

TEST_F(JunctionTest, FollowRejectsPointsOutsideTheConnection) {
    SplineFollower* f = Train(6.0f, 0);
    f->onControlPointReached.Clear();
    f->onControlPointReached.Subscribe(
        [this](ControlPointReachedArgs& e) { e.Follow(*left->ControlPoint(2)); });
    StepFrames(200, kDt);
    EXPECT_EQ(f->spline.Get(), main);
    EXPECT_FLOAT_EQ(f->GetPosition(), main->Length());  // stopped at the end of Main
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not joined to"));
}

TEST_F(SplineFollowerTest, LogTextNamesTheFollower) {
    auto* f = engine.CreateObject("Front")->AddComponent<SplineFollower>();
    EXPECT_EQ(Log::Join("m_SplineControllers [0]:", *f),
              "m_SplineControllers [0]:Front (SplineFollower)");
}

}  // namespace
}  // namespace cl
