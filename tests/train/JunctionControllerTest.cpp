// The junction component's choice of track at connected control points: three splines meeting at
// (0, 0, 100), reached along the main line A (its last point, "CP0002") or along a line E that
// starts there (its first point, "CP0000").

#include "platform/physics/Rigidbody.h"
#include "run/SceneController.h"
#include "support/EngineFixture.h"
#include "support/TrainScenes.h"

namespace cl {
namespace {

// Each test builds the scene, sets the junction component's fields, drives through and checks
// which spline the follower ends on. Build replaces the scene and points all the references at the
// new objects, so a loop over cases must call it again for each case and set the fields after it.
class Junction : public testing::EngineTest {
protected:
    enum Approach { AlongA, AlongE };

    // Builds the junction and a follower heading for it; the connection joins the approach's
    // point and then B's and C's first points (or B's alone).
    void Build(int currentLevel, Approach approach, bool withC = true,
               const std::function<void(Scene&)>& extra = nullptr) {
        engine.LoadSceneNow("Junction", [&](Scene& scene) {
            // The run state survives scene loads: the first one is kept.
            if (SceneController* run = SceneController::instance.Get()) {
                // The level has to be set in both branches before the step at the end of Build,
                // because the component copies it when it starts.
                run->currentLevel = currentLevel;
            } else {
                scene.CreateRoot("Run")->AddComponent<SceneController>()->currentLevel =
                    currentLevel;
            }
            a = MakeSpline(scene, "A", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
            // E runs the other way: its positions grow from the junction towards z = 0, so
            // position 20 lies at z = 80, the same place as position 80 on A.
            e = MakeSpline(scene, "E", {{0, 0, 100}, {0, 0, 0}});
            b = MakeSpline(scene, "B", {{0, 0, 100}, {-30, 0, 140}, {-60, 0, 180}});
            c = MakeSpline(scene, "C", {{0, 0, 100}, {30, 0, 140}, {60, 0, 180}});
            // The order of the points matters, because the component picks among the other tracks
            // by their place in the connection: B is the first and C the second, index 0 and 1 in
            // the junction mode cases.
            auto* connection = scene.CreateRoot("Junction")->AddComponent<SplineConnection>();
            if (approach == AlongA) {
                connection->AddControlPoint(*a, 2);
            } else {
                connection->AddControlPoint(*e, 0);
            }
            connection->AddControlPoint(*b, 0);
            if (withC) {
                connection->AddControlPoint(*c, 0);
            }
            GameObject* go = scene.CreateRoot("FrontFollower");
            follower = go->AddComponent<SplineFollower>();
            junction = go->AddComponent<JunctionController>();
            follower->spline = approach == AlongA ? a.Get() : e.Get();
            // 20 units before the junction; along E the way to its first point is backwards.
            follower->SetPosition(approach == AlongA ? 80.0f : 20.0f);
            follower->speed = approach == AlongA ? 10.0f : -10.0f;
            if (extra) {
                extra(scene);
            }
        });
        engine.Step(0.0f);  // Start: reset, level copied, subscribed
        // Startup messages are dropped so that the tests' log counts cover the drive alone.
        log.Clear();
    }
    static Spline* MakeSpline(Scene& scene, const char* name, std::vector<glm::vec3> points) {
        auto* s = scene.CreateRoot(name)->AddComponent<Spline>();
        s->SetControlPoints(std::move(points));
        return s;
    }
    // Drives through the junction; the spline the follower ends on.
    Spline* Pass() {
        // At 10 units a second this is 40 units: 20 up to the junction and 20 beyond it, still
        // short of the branch's next control point, which is 50 away.
        StepSeconds(4.0f);
        return follower->spline.Get();
    }

    Ref<Spline> a, b, c, e;
    Ref<SplineFollower> follower;
    Ref<JunctionController> junction;
};

TEST_F(Junction, TheFirstTrackExceptOnTheTwoRoutedLevels) {
    struct Case {
        int level;
        bool followDirection;
        Approach approach;
        bool takesC;
    };
    // C is taken only with followDirection set: on level 10 from either approach, on level 11 only
    // along E. The other rows take B, the first track, including the routed levels with the flag
    // off.
    const Case cases[] = {
        {1, true, AlongA, false},   {10, false, AlongA, false}, {10, true, AlongA, true},
        {10, true, AlongE, true},   {11, true, AlongA, false},  {11, true, AlongE, true},
        {11, false, AlongE, false}, {12, true, AlongE, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << k.level << " follow " << k.followDirection
                                          << " along " << (k.approach == AlongA ? "A" : "E"));
        Build(k.level, k.approach);
        junction->followDirection = k.followDirection;
        EXPECT_EQ(junction->currentLevel, k.level);
        Spline* ended = Pass();
        EXPECT_EQ(ended, k.takesC ? c.Get() : b.Get());
        // On the new track, moving away from the junction without a jump.
        const glm::vec3 at = follower->transform().position();
        // Both branches climb from z = 100, while A ends there and E runs back down, so a greater
        // z shows that the follower really left its approach.
        EXPECT_GT(at.z, 100.0f);
        // About 20 units are expected by now; 10 leaves room for the shape of the curve.
        EXPECT_GT(glm::length(at - glm::vec3(0, 0, 100)), 10.0f);
    }
}

TEST_F(Junction, BothFollowersOfATrainTakeTheSameBranch) {
    Ref<SplineFollower> rear;
    Ref<JunctionController> rearJunction;
    // The rear follower is made during the scene load so that it starts in the same first step as
    // the front one.
    Build(10, AlongA, true, [&](Scene& scene) {
        GameObject* go = scene.CreateRoot("RearFollower");
        rear = go->AddComponent<SplineFollower>();
        rearJunction = go->AddComponent<JunctionController>();
        rear->spline = a.Get();
        rear->SetPosition(55.0f);
        rear->speed = 10.0f;
    });
    junction->followDirection = true;
    rearJunction->followDirection = true;
    // The rear one needs 4.5 seconds for its 45 units to the junction. After 6 seconds it is 15
    // along the branch and the front one 40, so the gap of 25 they began with must still be there.
    StepSeconds(6.0f);
    EXPECT_EQ(follower->spline.Get(), c.Get());
    EXPECT_EQ(rear->spline.Get(), c.Get());
    EXPECT_NEAR(follower->GetPosition() - rear->GetPosition(), 25.0f, 0.01f);
}

TEST_F(Junction, EveryConnectedPointIsLogged) {
    Build(1, AlongA);
    junction->followDirection = true;
    Pass();
    EXPECT_EQ(log.Count("FrontFollower (SplineFollower)BIBIBIBIB:True"), 1);
    EXPECT_EQ(log.Count("e.ControlPoint.name:CP0002"), 1);
    EXPECT_EQ(log.Count("BIBIBIBIB"), 1) << "unconnected points are passed in silence";
}

TEST_F(Junction, Level10WithOnlyOneOtherTrackTakesItAndWarns) {
    // The connection now joins A and B alone. Level 10 would choose the second other track, so
    // with one on offer it has to fall back to B.
    Build(10, AlongA, /*withC=*/false);
    junction->followDirection = true;
    EXPECT_EQ(Pass(), b.Get());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "joins only one other"));
}

TEST_F(Junction, JunctionModeJudgesTheHeldTurn) {
    struct Case {
        bool shouldTurn;
        TurnDirection held, expected;
        int turnIndex;
        const char* spline;  // "B", "C" or "A" (stayed: a game over or a bad index)
        const char* line;
    };
    // When a turn is due and the held one matches, turnIndex picks the track: 1 is C, 0 is B. When
    // none is due and none is held, B is taken even with index 1. A missed turn, a turn held when
    // none is due, and index 5 with only two tracks all leave the follower on A.
    const Case cases[] = {
        {true, TurnDirection::Right, TurnDirection::Right, 1, "C", "pawa:1"},
        {true, TurnDirection::Left, TurnDirection::Left, 0, "B", "pawa:0"},
        {false, TurnDirection::none, TurnDirection::Right, 1, "B", "lagra"},
        {false, TurnDirection::none, TurnDirection::none, -1, "B", "lagra"},
        {true, TurnDirection::none, TurnDirection::Right, 1, "A", "CPindex:"},
        {false, TurnDirection::Left, TurnDirection::none, 1, "A", "CPindex:"},
        {true, TurnDirection::Right, TurnDirection::Right, 5, "A", "CPindex:5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        Build(1, AlongA);
        // The fields are set by hand, with no zone in the scene, so only the judgement at the
        // point is tested. Following a track clears isJunction, which makes the setting good for
        // one pass.
        junction->isJunction = true;
        junction->shouldTurn = k.shouldTurn;
        junction->pressedTurnDirection = k.held;
        junction->m_junctionType = {k.turnIndex, k.expected};
        Spline* ended = Pass();
        EXPECT_EQ(ended->name(), k.spline);
        EXPECT_TRUE(log.Contains(k.line));
        if (ended == a.Get()) {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << "game over or bad index, reported";
        } else {
            EXPECT_FALSE(junction->isJunction) << "Reset(false) after following";
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
        }
    }
}

TEST_F(Junction, AJunctionZoneArmsTheModeWhenContentSwitchesItOn) {
    for (bool mode : {false, true}) {
        SCOPED_TRACE(mode);
        Build(1, AlongA, true, [](Scene& scene) {
            GameObject* zone = scene.CreateRoot("JunctionZone");
            zone->transform().SetPosition({0, 0, 100});  // around the junction point
            // The zone reaches from z = 97 to 103. The follower's sphere of radius 0.5 touches it
            // at about 96.5, so the mode is armed before the control point at 100 is passed.
            zone->AddComponent<BoxCollider>()->size = {6, 4, 6};
            auto* type = zone->AddComponent<JunctionType>();
            type->shouldTurn = true;
            type->m_junctionProperties = {1, TurnDirection::Right};
        });
        follower->gameObject().AddComponent<Rigidbody>();
        follower->gameObject().AddComponent<SphereCollider>()->radius = 0.5f;
        junction->junctionMode = mode;
        // The same turn is held in both rounds. With the mode off it has no effect, and level 1
        // takes B as usual.
        junction->pressedTurnDirection = TurnDirection::Right;
        EXPECT_EQ(Pass(), mode ? c.Get() : b.Get());
        EXPECT_FALSE(junction->isJunction);
    }
}

TEST_F(Junction, AFollowerWithoutTheComponentsItNeedsIsReported) {
    // This scene is made without Build, which would create the SceneController whose absence has
    // to be reported.
    engine.LoadSceneNow("Bare", [](Scene& scene) {
        scene.CreateRoot("Lonely")->AddComponent<JunctionController>();
    });
    engine.Step(0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no SplineFollower on its object"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no SceneController.instance"));
}

}  // namespace
}  // namespace cl
