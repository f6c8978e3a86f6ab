#pragma once
// The level scene of GameScenes with a line to drive the train on, all built by the game's level
// builder from the test content after the edits a spec describes:
//
//   environment 1  its track "Line" straight along +z from the origin (control points 100 apart),
//                  its stops at the given z (the builder's parking zone, alert zones, waiting
//                  group and platform), and its turn checks and junctions as markers
//   the train      the train's riders; everything else as the game builds it
//   the steps      one per StepSpec in the running level (environment 1)
//
//   TrainSceneTest t;  auto& w = LoadTrainLevel(spec);  StepUntilStarted();
//   level().speedSlider->SetValue(6); DriveUntilFrontAt(140); BrakeToStop(); ...
//
// A marker is made of the data the game has: a turn check is a check without a prompt; a turn
// prompt is the prompt of a check that lies at the end of the track; a junction zone has its
// indicator before the start of the track; a junction prompt is the indicator of a junction that
// lies at the end of the track. Distances are in world units along z.

#include <string>
#include <vector>

#include "levels/DrivingTaskController.h"
#include "levels/ParkingParentDetection.h"
#include "levels/PickingTaskController.h"
#include "levels/PlayerConfig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/spline/SplineFollower.h"
#include "support/GameScenes.h"
#include "train/BusStopManager.h"
#include "train/JunctionController.h"
#include "train/JunctionType.h"
#include "train/PassengerInsideDetection.h"
#include "train/PassengersController.h"
#include "train/SimpleTurnController.h"
#include "train/TrainInputController.h"
#include "train/TriggerController.h"
#include "train/TurnType.h"

namespace cl::testing {

inline constexpr float kWalkSpeed = 4.0f;  // the test content's walk speed

struct StopSpec {
    float z = 150.0f;                                         // centre of the parking zone
    std::vector<std::string> waiting = {"Adult1", "Adult2"};  // figure names of the waiting group
};

struct MarkerSpec {
    enum Kind { TurnCheck, TurnPrompt, JunctionZone, JunctionPrompt };
    Kind kind = TurnCheck;
    float z = 0.0f;
    TurnDirection expected = TurnDirection::none;
    bool reverseCheck = false;  // a turn check: listed in SimpleTurnsReverse instead of Forward
};

struct StepSpec {
    bool driving = true;  // a drive step, else a stop step
    bool hasPlayerStartingPoint = false;
    bool setsTrack = true;  // the step names the track
    float trainPosition = 0.0f;
    int destBusTopNumber = 1;
    bool shouldHideOtherBusStops = false;
    bool shouldReverse = false;
    bool followDirection = false;
    std::vector<int> turnsActive;
};

// A driving step to stop `dest`; from a starting point when `startAt` is 0 or more.
inline StepSpec DrivingStep(int dest, float startAt = -1.0f) {
    StepSpec s;
    s.destBusTopNumber = dest;
    s.hasPlayerStartingPoint = startAt >= 0.0f;
    s.trainPosition = startAt >= 0.0f ? startAt : 0.0f;
    return s;
}
inline StepSpec PickingStep(int dest) {
    StepSpec s;
    s.driving = false;
    s.destBusTopNumber = dest;
    return s;
}

struct TrainSceneSpec {
    LevelSceneSpec level;  // levels are replaced: the running level holds `steps`
    int levelCount = 3;
    float trackLength = 800.0f;
    std::vector<StopSpec> stops = {{150.0f}, {450.0f}};
    std::vector<MarkerSpec> markers;
    std::vector<std::string> riding = {"Rider1", "Rider2"};  // figure names of the riding group
    std::vector<StepSpec> steps = {DrivingStep(1, 50.0f), PickingStep(1), DrivingStep(2)};
};

struct StopParts {
    Ref<GameObject> stop;
    Ref<ParkingParentDetection> parking;
    Ref<BoxCollider> parkingZone;
    Ref<BoxCollider> alertZone;  // the one before the stop
    Ref<PassengersController> waiting;
};

struct TrainWorld {
    Ref<Spline> track;
    Ref<BusStopManager> manager;
    std::vector<StopParts> stops;
    std::vector<Ref<GameObject>> markers;  // in MarkerSpec order: the zone or the prompt
    Ref<TrainInputController> drive;
    Ref<Animator> doors;
    Ref<SplineFollower> front;
    Ref<SplineFollower> rear;
    Ref<GameObject> sensor;
    Ref<PassengersController> riding;
    Ref<GameObject> platformView;
    Ref<VehicleViewConfig> view;
    Ref<Button> brake;
    std::vector<Ref<GameObject>> steps;  // of the running level

    [[nodiscard]] float frontZ() const { return front->transform().position().z; }
    // Where the front's collider starts to touch a zone, and where it has left it, in z.
    [[nodiscard]] float EntryZ(const GameObject& zone) const;
    [[nodiscard]] float ExitZ(const GameObject& zone) const;
};

class TrainSceneTest : public LevelSceneTest {
protected:
    // Loads the level scene with the train world and runs its first frame.
    TrainWorld& LoadTrainLevel(TrainSceneSpec spec = {});
    [[nodiscard]] TrainWorld& world() { return world_; }

    // Steps frames until the drive controller has finished its start routine (bounded).
    void StepUntilStarted();
    // Steps frames until the predicate holds or `maxSeconds` of game time pass; false on timeout
    // or when the game is paused.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds = 60.0f);
    // Drives at `speed` until the front follower reaches z.
    bool DriveUntilFrontAt(float z, float speed = 6.0f);
    // Holds the brake until the train counts as stopped, then releases it.
    bool BrakeToStop();

    TrainSceneSpec trainSpec_;
    TrainWorld world_;
};

}  // namespace cl::testing
