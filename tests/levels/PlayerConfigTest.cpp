// Step set-up: the train's track, position, direction and route switch, the destination stop,
// the turn checks for the direction, and the parking marker and camera pivots turned to face the
// way of travel.

#include "support/TrainScenes.h"
#include "train/TriggerController.h"

namespace cl {
namespace {

using testing::DrivingStep;
using testing::MarkerSpec;
using testing::PickingStep;
using testing::StepSpec;
using testing::TrainSceneSpec;
using testing::TrainSceneTest;
using testing::TrainWorld;

using StepSetUp = TrainSceneTest;

// Takes the step by value and returns the changed copy, so calls can be nested inside a step list,
// as in Reversed(PickingStep(1)).
StepSpec Reversed(StepSpec s) {
    s.shouldReverse = true;
    return s;
}

// Most tests read the next step's state straight after this call without stepping a frame, so they
// rely on ChangeTask running that step's set-up before it returns.
void NextStep(testing::LevelScene& s) {
    s.levels->ChangeTask();
}

// The steps run forward, reverse, reverse, forward, so the direction changes at the first and last
// hand-over but not at the middle one. The marker has to turn at exactly those two.
TEST_F(StepSetUp, TheParkingMarkerTurnsOnlyWhenTheDirectionOfTravelChanges) {
    TrainSceneSpec spec;
    spec.steps = {DrivingStep(1, 50.0f), Reversed(PickingStep(1)), Reversed(PickingStep(1)),
                  DrivingStep(1)};
    TrainWorld& w = LoadTrainLevel(spec);
    auto& s = level();
    Transform& marker = w.stops[0].parking->transform();
    // The first step was forward and the marker faced forward: untouched.
    EXPECT_EQ(marker.localEulerAngles(), glm::vec3(0.0f));
    EXPECT_EQ(w.stops[0].parking->direction, 1.0f);
    EXPECT_EQ(w.drive->direction, 1.0f);
    // Three different non-zero angles show that the half turn touches y alone: 30 + 180 gives 210,
    // while 10 and 5 must survive.
    marker.SetLocalEulerAngles({10.0f, 30.0f, 5.0f});

    NextStep(s);
    EXPECT_EQ(marker.localEulerAngles(), glm::vec3(10.0f, 210.0f, 5.0f));
    EXPECT_EQ(w.stops[0].parking->direction, -1.0f);
    EXPECT_EQ(w.drive->direction, -1.0f);
    // The log has to hold a marker direction of 1 although the field already reads -1. The
    // searched text ends in ":1", so a logged ":-1" does not satisfy it.
    EXPECT_TRUE(log.Contains("m_ParkingParentDetection.direction:1"));

    NextStep(s);  // reverse again: the marker already faces that way
    EXPECT_EQ(marker.localEulerAngles(), glm::vec3(10.0f, 210.0f, 5.0f));
    EXPECT_EQ(w.drive->direction, -1.0f);
    EXPECT_TRUE(log.Contains("m_ParkingParentDetection.direction:-1"));

    NextStep(s);
    // A second half turn from 210 comes to 390, which is 30 again after a full circle, so the
    // angle has to come back in its original range.
    EXPECT_EQ(marker.localEulerAngles(), glm::vec3(10.0f, 30.0f, 5.0f));
    EXPECT_EQ(w.stops[0].parking->direction, 1.0f);
    EXPECT_EQ(w.drive->direction, 1.0f);
    EXPECT_TRUE(log.Contains("currentBusStop:BusStop1"));
    EXPECT_TRUE(log.Contains("parkingTransform:ParkingMarker"));
}

TEST_F(StepSetUp, CameraPivotsRideTheirOwnFollowerForwardAndSwapInReverse) {
    TrainSceneSpec spec;
    spec.steps = {DrivingStep(1, 50.0f), Reversed(PickingStep(1)), DrivingStep(1)};
    TrainWorld& w = LoadTrainLevel(spec);
    GameObject* pivot0 = w.view->rotationPoints[0].Get();
    GameObject* pivot1 = w.view->rotationPoints[1].Get();
    GameObject* front = &w.front->gameObject();
    GameObject* rear = &w.rear->gameObject();
    // Taken before any swap and relative to the parent, so it can be compared again once the pivot
    // hangs under the other follower.
    const glm::vec3 offset = pivot0->transform().localPosition();

    // In forward travel pivot 0 rides the front follower and pivot 1 the rear one; reverse
    // exchanges the two.
    EXPECT_EQ(pivot0->parent(), front);
    EXPECT_EQ(pivot1->parent(), rear);
    EXPECT_EQ(pivot0->transform().localEulerAngles().y, 0.0f);

    // With x and z off zero, the check after the swap can tell a turn about y from a rotation that
    // was overwritten as a whole.
    pivot0->transform().SetLocalEulerAngles({12.0f, 0.0f, 3.0f});
    NextStep(level());
    EXPECT_EQ(pivot0->parent(), rear);
    EXPECT_EQ(pivot1->parent(), front);
    EXPECT_EQ(pivot0->transform().localEulerAngles(), glm::vec3(12.0f, 180.0f, 3.0f));
    EXPECT_EQ(pivot1->transform().localEulerAngles().y, 180.0f);
    // An equal local position under a new parent means the pivot moved along with the swap.
    // Reparenting that kept the world position would give a different local value here, because
    // the two followers stand apart.
    EXPECT_EQ(pivot0->transform().localPosition(), offset) << "same place on its new follower";

    NextStep(level());
    EXPECT_EQ(pivot0->parent(), front);
    EXPECT_EQ(pivot1->parent(), rear);
    EXPECT_EQ(pivot0->transform().localEulerAngles(), glm::vec3(12.0f, 0.0f, 3.0f));
}

TEST_F(StepSetUp, TheTurnChecksOfTheDirectionOfTravelAreShown) {
    TrainSceneSpec spec;
    // The last value of each marker assigns it to a direction: false makes the check at 300 a
    // forward one, true makes the check at 320 a reverse one.
    spec.markers = {{MarkerSpec::TurnCheck, 300.0f, TurnDirection::Left, false},
                    {MarkerSpec::TurnCheck, 320.0f, TurnDirection::Right, true}};
    spec.steps = {DrivingStep(1, 50.0f), Reversed(PickingStep(1))};
    TrainWorld& w = LoadTrainLevel(spec);
    // The parent object is the one switched on and off, so its own active flag is what the test
    // reads.
    GameObject* forwardCheck = w.markers[0]->parent();
    GameObject* reverseCheck = w.markers[1]->parent();
    EXPECT_TRUE(forwardCheck->activeSelf());
    EXPECT_FALSE(reverseCheck->activeSelf());
    NextStep(level());
    EXPECT_FALSE(forwardCheck->activeSelf());
    EXPECT_TRUE(reverseCheck->activeSelf());
}

TEST_F(StepSetUp, AStepWithoutAStartingPointLeavesTheTrainWhereItStopped) {
    TrainSceneSpec spec;
    StepSpec placed = PickingStep(1);
    // Only the third step carries a starting point. The second leaves the flag alone, so the same
    // train goes through both cases in one run.
    placed.hasPlayerStartingPoint = true;
    placed.trainPosition = 10.0f;
    spec.steps = {DrivingStep(2, 50.0f), PickingStep(2), placed};
    TrainWorld& w = LoadTrainLevel(spec);
    StepUntilStarted();
    ASSERT_TRUE(DriveUntilFrontAt(90.0f));
    ASSERT_TRUE(BrakeToStop());
    // Read after the train has come to rest, so any later difference must come from the step
    // change and not from remaining speed.
    const float front = w.front->GetPosition();
    const float rear = w.rear->GetPosition();
    NextStep(level());
    StepFrames(10);
    // Compared exactly, and only after ten frames, so that neither a late placement nor a slow
    // drift can slip through.
    EXPECT_EQ(w.front->GetPosition(), front);
    EXPECT_EQ(w.rear->GetPosition(), rear);

    NextStep(level());
    StepFrames(1);
    // The starting position of 10 is where the rear follower goes; the front one is placed 25
    // ahead of it, at 35.
    EXPECT_FLOAT_EQ(w.front->GetPosition(), 35.0f);
    EXPECT_FLOAT_EQ(w.rear->GetPosition(), 10.0f);
}

TEST_F(StepSetUp, ADrivingStepShowsItsStopsMarkerAndWaitingPassengersAPickingStepDoesNot) {
    TrainSceneSpec spec;
    spec.steps = {DrivingStep(1, 50.0f), PickingStep(2), DrivingStep(2)};
    TrainWorld& w = LoadTrainLevel(spec);
    // Switched off by hand to give the driving step something to switch on. If they stayed on, the
    // last two checks would pass whatever that step did.
    w.stops[1].parking->gameObject().SetActive(false);
    w.stops[1].waiting->gameObject().SetActive(false);
    NextStep(level());
    // The picking step does make stop 2 current, so the marker and passengers staying hidden is
    // not caused by a stop that was never selected.
    EXPECT_EQ(w.manager->busStopnumber, 2);
    EXPECT_FALSE(w.stops[1].parking->gameObject().activeSelf());
    EXPECT_FALSE(w.stops[1].waiting->gameObject().activeSelf());
    NextStep(level());
    // activeInHierarchy also needs every parent to be active, so this asks for more than the
    // object's own flag.
    EXPECT_TRUE(w.stops[1].parking->gameObject().activeInHierarchy());
    EXPECT_TRUE(w.stops[1].waiting->gameObject().activeInHierarchy());
}

TEST_F(StepSetUp, OnlyTheFirstStepsTrackReachesTheTrainAsItStarts) {
    TrainSceneSpec spec;
    spec.steps = {DrivingStep(1, 50.0f), PickingStep(1)};
    TrainWorld& w = LoadTrainLevel(spec);
    StepUntilStarted();
    EXPECT_EQ(w.front->spline.Get(), w.track.Get());
    // A later step only replaces the stored value; the followers stay on their track.
    auto* other = w.track->gameObject().AddComponent<Spline>();
    // These must be written before the step change, because the step hands its values over while
    // it is being set up.
    w.steps[1]->GetComponent<PlayerConfig>()->newSpline = other;
    w.steps[1]->GetComponent<PlayerConfig>()->followDirection = true;
    NextStep(level());
    EXPECT_EQ(w.drive->newSpline.Get(), other);
    EXPECT_EQ(w.front->spline.Get(), w.track.Get());
    // Unlike the track, followDirection must read true on the front follower right after the step
    // change.
    EXPECT_TRUE(w.front->GetComponent<JunctionController>()->followDirection);
}

TEST_F(StepSetUp, AMissingDestinationIsReportedAndTheRestIsStillSetUp) {
    TrainSceneSpec spec;
    // No stop answers to number 7, and the step also reverses, so the test can separate what
    // depends on the stop from what does not.
    spec.steps = {DrivingStep(1, 50.0f), Reversed(PickingStep(7))};
    TrainWorld& w = LoadTrainLevel(spec);
    const glm::vec3 before = w.stops[0].parking->transform().localEulerAngles();
    NextStep(level());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "destBusTopNumber 7"));
    EXPECT_EQ(w.manager->busStopnumber, 1) << "the last good stop stays current";
    EXPECT_EQ(w.stops[0].parking->transform().localEulerAngles(), before)
        << "stop 1 is not this step's stop, so its marker is not turned";
    // Direction and camera pivots do not depend on the stop, so both still switch to reverse.
    EXPECT_EQ(w.drive->direction, -1.0f);
    EXPECT_EQ(w.view->rotationPoints[0]->parent(), &w.rear->gameObject());
}

TEST_F(StepSetUp, TheRunningStepAloneListensToTheTrainAndEachWordEndsOneStep) {
    TrainSceneSpec layout;
    layout.steps = {DrivingStep(1, 50.0f), PickingStep(1), DrivingStep(1), PickingStep(1)};
    TrainWorld& w = LoadTrainLevel(layout);
    auto* sensor = w.sensor->GetComponent<TriggerController>();
    ASSERT_NE(sensor, nullptr);
    const Level& steps = level().levels->m_level;
    ASSERT_EQ(steps.currentTaskNo, 0);
    // Either word ends whichever step runs, as the sequencer's one entry point always did.
    const struct {
        bool doors;
        int stepAfter;
    } words[] = {{false, 1}, {true, 2}, {true, 3}};
    for (const auto& word : words) {
        EXPECT_EQ(w.drive->onDoorsClosed.Count(), 1u) << "one listener: the running step";
        EXPECT_EQ(sensor->onStoppedInZone.Count(), 1u);
        if (word.doors) {
            w.drive->onDoorsClosed.Invoke();
        } else {
            sensor->onStoppedInZone.Invoke();
        }
        EXPECT_EQ(steps.currentTaskNo, word.stepAfter);
    }
    sensor->onStoppedInZone.Invoke();  // ends the last step: the level is complete
    EXPECT_TRUE(steps.areAllTasksComplete());
    EXPECT_EQ(w.drive->onDoorsClosed.Count(), 0u) << "no step runs, so nobody listens";
    EXPECT_EQ(sensor->onStoppedInZone.Count(), 0u);
    EXPECT_EQ(w.drive->busStops.Get(), w.manager.Get()) << "each step hands the train its stops";
}

TEST_F(StepSetUp, WithoutAGameControllerTheStepDoesNothing) {
    // The scene holds nothing but one step object, so all three components have to get through
    // their start without the objects they normally work with, and without logging an error.
    engine.LoadSceneNow("Bare", [](Scene& scene) {
        GameObject* step = scene.CreateRoot("DrivingTask1");
        step->AddComponent<PlayerConfig>();
        step->AddComponent<DrivingTaskController>();
        step->AddComponent<PickingTaskController>();
    });
    StepFrames(2);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace cl
