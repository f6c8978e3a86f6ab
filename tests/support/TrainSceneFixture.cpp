/*
 * Extends the built level scene with a train world: a straight track with stops and markers, a
 * train of two spline followers with a carriage, and step objects carrying their task components.
 * LoadTrainLevel keeps the spec in the fixture and passes LoadLevel an extend callback that runs
 * the environment, train and step builders in that order, each filling the shared TrainWorld. The
 * track has to be built before the steps, which may refer to it. The remaining helpers step frames
 * until the train reaches a wanted state.
 */
#include "support/TrainSceneFixture.h"

#include "platform/physics/Rigidbody.h"

namespace cl::testing {
inline namespace handbuilt {

namespace {

GameObject* Child(GameObject* parent, std::string name, glm::vec3 local = glm::vec3(0.0f),
                  bool active = true) {
    GameObject* go = parent->AddChild(std::move(name));
    go->transform().SetLocalPosition(local);
    go->SetActive(active);
    return go;
}

BoxCollider* Box(GameObject* go, glm::vec3 size, std::string tag = "Untagged") {
    go->SetTag(std::move(tag));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

Animator* Figure(GameObject* holder, const std::string& name) {
    GameObject* figure = Child(holder, name);
    auto* anim = figure->AddComponent<Animator>();
    anim->walkSpeed = kWalkSpeed;
    return anim;
}

// One passenger group: holders under passengersParent, each with its figure.
PassengersController* Group(GameObject* parent, const std::string& name,
                            const std::vector<std::string>& figures,
                            const std::function<glm::vec3(int)>& place, bool waiting) {
    // The waiting flag also decides whether the group starts active. A waiting group is active and
    // its figures carry a body and an inside sensor; a riding group starts inactive and its
    // figures have neither.
    GameObject* groupObject = Child(parent, name, glm::vec3(0.0f), waiting);
    auto* group = groupObject->AddComponent<PassengersController>();
    GameObject* seats = Child(groupObject, "Passengers");
    group->passengersParent = seats;
    for (int i = 0; i < int(figures.size()); ++i) {
        GameObject* holder = Child(seats, "Holder" + std::to_string(i), place(i));
        Animator* anim = Figure(holder, figures[size_t(i)]);
        if (waiting) {
            anim->gameObject().AddComponent<Rigidbody>();
            GameObject* sensor = Child(&anim->gameObject(), "InsideSensor");
            sensor->AddComponent<SphereCollider>()->radius = 0.3f;
            sensor->AddComponent<PassengerInsideDetection>();
        }
    }
    return group;
}

void BuildEnvironment(LevelScene& level, const TrainSceneSpec& spec, TrainWorld& out) {
    GameObject* env = level.environments[0].Get();
    auto* manager = env->AddComponent<BusStopManager>();
    out.manager = manager;

    GameObject* trackObject = Child(env, "MainTrack");
    auto* track = trackObject->AddComponent<Spline>();
    std::vector<glm::vec3> points;
    // Control points lie 100 units apart. A length of 300 gives z 0, 100, 200 and 300, while 250
    // ends at 200. The extra half unit lets a length just short of a multiple of 100 keep its last
    // point.
    for (float z = 0.0f; z <= spec.trackLength + 0.5f; z += 100.0f) {
        points.emplace_back(0.0f, 0.0f, z);
    }
    track->SetControlPoints(points);
    out.track = track;

    for (int n = 1; n <= int(spec.stops.size()); ++n) {
        const StopSpec& s = spec.stops[size_t(n - 1)];
        StopParts parts;
        // The stop object stays at the environment's origin, so the z values of its children are
        // in the same coordinates as s.z. For a stop at z 200 the marker is at 200, the alert zone
        // is centred at 160, the queue starts at 182 and the doors are at 186.
        GameObject* stop = Child(env, "BusStop" + std::to_string(n));
        parts.stop = stop;
        GameObject* marker = Child(stop, "ParkingMarker", glm::vec3(0.0f, 0.0f, s.z));
        parts.parking = marker->AddComponent<ParkingParentDetection>();
        parts.parkingZone =
            Box(Child(marker, "ParkingZone"), {6.0f, 4.0f, s.zoneLength}, "Parking");
        parts.alertZone =
            Box(Child(stop, "AlertZone", {0.0f, 0.0f, s.z - 40.0f}), {6.0f, 4.0f, 4.0f}, "Alert");
        const float queueStart = s.z - 18.0f;
        GameObject* doors = Child(stop, "Doors", {0.0f, 0.0f, queueStart + 4.0f});
        // Waiting passengers stand beside the track at x 6, 2 units apart. With the queue starting
        // at 182, the third is at z 186, level with the doors object.
        parts.waiting = Group(
            stop, "WaitingGroup", s.waiting,
            [queueStart](int i) { return glm::vec3(6.0f, 0.0f, queueStart + 2.0f * float(i)); },
            true);
        parts.waiting->lookAtDirection = doors;
        manager->busStops.push_back(stop);
        out.stops.push_back(parts);
    }

    GameObject* markers = Child(env, "Markers");
    for (size_t i = 0; i < spec.markers.size(); ++i) {
        const MarkerSpec& m = spec.markers[i];
        GameObject* holder = Child(markers, "Holder" + std::to_string(i), {0.0f, 0.0f, m.z});
        GameObject* zone = Child(holder, "Marker" + std::to_string(i));
        // Where the turn component sits depends on the kind: the check and junction zones carry it
        // themselves, while the two prompts have a tagged zone and keep the component on the
        // holder above it.
        switch (m.kind) {
            case MarkerSpec::TurnCheck:
                Box(zone, {6.0f, 4.0f, 2.0f});
                zone->AddComponent<TurnType>()->m_turnDirection = m.expected;
                (m.reverseCheck ? manager->SimpleTurnsReverse : manager->SimpleTurnsForward)
                    .push_back(zone);
                break;
            case MarkerSpec::TurnPrompt:
                Box(zone, {6.0f, 4.0f, 2.0f}, "SimpleTurn");
                holder->AddComponent<TurnType>()->m_turnDirection = m.expected;
                break;
            case MarkerSpec::JunctionZone: {
                Box(zone, {6.0f, 4.0f, 2.0f});
                auto* junction = zone->AddComponent<JunctionType>();
                junction->m_junctionProperties.m_turnDirection = m.expected;
                junction->m_junctionProperties.turn_index = 1;
                manager->Turns.push_back(zone);
                break;
            }
            // Prompts share the Turns list with junction zones, so the order of spec.markers
            // decides the index of each entry. Only the junction zone sets turn_index.
            case MarkerSpec::JunctionPrompt: {
                Box(zone, {6.0f, 4.0f, 2.0f}, "TurnIndicator");
                auto* junction = holder->AddComponent<JunctionType>();
                junction->m_junctionProperties.m_turnDirection = m.expected;
                manager->Turns.push_back(zone);
                break;
            }
        }
        // Every kind records its zone, so out.markers has the same indices as spec.markers.
        out.markers.push_back(zone);
    }
}

// Only the leading follower carries a trigger sphere: the turn checks judge the train once, where
// it meets the marker first.
SplineFollower* Follower(GameObject* train, const std::string& name, bool withTrigger) {
    GameObject* go = Child(train, name);
    auto* follower = go->AddComponent<SplineFollower>();
    go->AddComponent<JunctionController>();
    go->AddComponent<SimpleTurnController>();
    go->AddComponent<Rigidbody>();
    if (withTrigger) {
        go->AddComponent<SphereCollider>()->radius = 0.5f;
    }
    return follower;
}

void BuildTrain(LevelScene& level, const TrainSceneSpec& spec, TrainWorld& out) {
    GameObject* train = level.train.Get();
    // Created before the followers, so its speeds apply in the same frame's follower moves.
    auto* drive = train->AddComponent<TrainInputController>();
    out.drive = drive;
    auto* doors = train->AddComponent<Animator>();
    doors->AddBoolBlend("ShouldOpen", "DoorOpen", 0.5f);
    out.doors = doors;

    SplineFollower* front = Follower(train, "FrontFollower", true);
    SplineFollower* rear = Follower(train, "RearFollower", false);
    out.front = front;
    out.rear = rear;
    drive->m_SplineControllers = {front, rear};

    GameObject* sensor = Child(&front->gameObject(), "StopSensor", {0.0f, 0.0f, 0.5f});
    Box(sensor, glm::vec3(1.0f));
    sensor->AddComponent<TriggerController>();
    out.sensor = sensor;

    const float half = TrainInputController::kFollowerSpacing * 0.5f;
    // The carriage hangs from the front follower, half the follower spacing behind it, which puts
    // its centre midway between the followers when they run that far apart on straight track. It
    // takes its position and rotation from the front follower alone.
    GameObject* carriage = Child(&front->gameObject(), "Carriage", {0.0f, 0.0f, -half});
    Box(carriage, {3.0f, 3.0f, 32.0f}, "InsideTrigger");
    out.carriage = carriage;
    out.riding = Group(
        carriage, "RidingGroup", spec.riding,
        [](int i) { return glm::vec3(0.5f, 0.0f, 2.0f - 2.0f * float(i)); }, false);
    // The door point lies on the side of the 3-unit-wide carriage box, at x 1.5. The platform
    // point at x 6 matches the x of the waiting queues when the train stands straight on the
    // track.
    GameObject* exit = Child(carriage, "DoorWaypoints");
    Child(exit, "Door", {1.5f, 0.0f, 0.0f});
    Child(exit, "Platform", {6.0f, 0.0f, 0.0f});
    out.riding->DoorParent = exit;
    out.platformView = Child(carriage, "PlatformFPView", {8.0f, 2.0f, 0.0f});
    drive->platformFPView = out.platformView;

    GameObject* views = Child(train, "CameraViews");
    auto* view = views->AddComponent<VehicleViewConfig>();
    for (int i = 0; i < spec.lookAtPoints; ++i) {
        view->lookAtPoints.emplace_back(Child(views, "LookAt" + std::to_string(i)));
    }
    for (int k = 0; k < 2; ++k) {
        view->rotationPoints.emplace_back(
            Child(views, "Pivot" + std::to_string(k), {0.0f, 3.0f, 0.0f}));
    }
    out.view = view;

    // The HUD's brake button, held down and released.
    GameObject* playerUi = level.ui->PlayerUI.Get();
    auto* brake = Child(playerUi, "BrakeButton")->AddComponent<Button>();
    // The handlers hold a Ref and test it, so a press that arrives after the scene is unloaded
    // does nothing.
    Ref<TrainInputController> driveRef = drive;
    brake->onPointerDown.Subscribe([driveRef] {
        if (driveRef) {
            driveRef->ApplyBrake(true);
        }
    });
    brake->onPointerUp.Subscribe([driveRef] {
        if (driveRef) {
            driveRef->ApplyBrake(false);
        }
    });
    out.brake = brake;

    // The door buttons go through the level interface and not straight to the train, so tests that
    // click them exercise that path too.
    Ref<LevelsUIManager> ui = level.ui;
    level.openDoorButton->onClick.Subscribe([ui] {
        if (ui) {
            ui->OpenTrainDoor();
        }
    });
    level.closeDoorButton->onClick.Subscribe([ui] {
        if (ui) {
            ui->CloseTrainDoor();
        }
    });
}

void BuildSteps(LevelScene& level, const TrainSceneSpec& spec, TrainWorld& out) {
    const int running = spec.level.currentLevel;
    for (size_t i = 0; i < spec.steps.size(); ++i) {
        const StepSpec& s = spec.steps[i];
        // The step objects already exist: LoadTrainLevel put one name per spec step into the
        // running level, so index i is valid here. Only that level's steps get components; the
        // other levels keep a bare placeholder step.
        GameObject* step = level.Step(running, int(i));
        // Steps wait inactive for the sequencer, as in the level scene; an active one would set
        // itself up when the scene loads.
        step->SetActive(false);
        auto* config = step->AddComponent<PlayerConfig>();
        config->hasPlayerStartingPoint = s.hasPlayerStartingPoint;
        // Without setsTrack the step's newSpline stays as the component default.
        if (s.setsTrack) {
            config->newSpline = out.track;
        }
        config->trainPosition = s.trainPosition;
        config->destBusTopNumber = s.destBusTopNumber;
        config->shouldHideOtherBusStops = s.shouldHideOtherBusStops;
        config->shouldReverse = s.shouldReverse;
        config->followDirection = s.followDirection;
        if (s.driving) {
            step->AddComponent<DrivingTaskController>()->turnsActive = s.turnsActive;
        } else {
            step->AddComponent<PickingTaskController>();
        }
        out.steps.push_back(step);
    }
}

}  // namespace

TrainWorld& TrainSceneTest::LoadTrainLevel(TrainSceneSpec spec) {
    // The spec is stored in the fixture because the callback below reads it while the scene is
    // being built, and again on ReloadLevel, long after the parameter is gone.
    trainSpec_ = std::move(spec);
    LevelSceneSpec level = trainSpec_.level;
    level.levels.assign(size_t(trainSpec_.levelCount), {"DrivingTask1"});
    std::vector<std::string> names;
    for (size_t i = 0; i < trainSpec_.steps.size(); ++i) {
        names.push_back((trainSpec_.steps[i].driving ? "DrivingTask" : "PickingTask") +
                        std::to_string(i + 1));
    }
    // The number in a name is the step's position across both kinds. With levelCount 3,
    // currentLevel 2 and a driving then a picking step, level 2 becomes DrivingTask1, PickingTask2
    // and levels 1 and 3 hold DrivingTask1 alone. currentLevel must lie between 1 and levelCount,
    // or this index is out of range.
    level.levels[size_t(level.currentLevel - 1)] = names;
    trainSpec_.level = level;
    // This replaces any extend the caller set in spec.level, just as the level list above replaces
    // the caller's.
    level.extend = [this](LevelScene& built) {
        // Starting from an empty world keeps a reload from appending its stops, markers and steps
        // to those of the unloaded scene. The reference returned by LoadTrainLevel stays usable
        // and then shows the new scene.
        world_ = TrainWorld{};
        BuildEnvironment(built, trainSpec_, world_);
        BuildTrain(built, trainSpec_, world_);
        BuildSteps(built, trainSpec_, world_);
    };
    LoadLevel(level);
    return world_;
}

void TrainSceneTest::StepUntilStarted() {
    for (int guard = 0; guard < 20 && !world_.drive->isStarted(); ++guard) {
        StepFrames(1);
    }
    ASSERT_TRUE(world_.drive->isStarted()) << "the drive controller never finished starting";
}

// The condition is tested before the first frame, so one that already holds returns true without
// stepping, even while paused. The limit counts scaled time from the call. A time scale of zero
// gives up at once, because that clock would never reach the limit and the loop would not end.
bool TrainSceneTest::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    const float end = engine.time().time + maxSeconds;
    while (!done()) {
        if (engine.time().timeScale == 0.0f || engine.time().time > end) {
            return false;
        }
        StepFrames(1);
    }
    return true;
}

// The speed is the slider's value, and the slider is left there on return, so the train is still
// under way. The front may be past z by up to a frame's travel.
bool TrainSceneTest::DriveUntilFrontAt(float z, float speed) {
    level().speedSlider->SetValue(speed);
    return StepUntil([&] { return world_.frontZ() >= z; });
}

// Brakes through the HUD button's handlers, as a player would. The button is released even when
// the train has not stopped within 20 scaled seconds, so a failed attempt does not leave the brake
// held for later steps.
bool TrainSceneTest::BrakeToStop() {
    world_.brake->PointerDown();
    const bool stopped = StepUntil([&] { return world_.drive->hasTrainStopped; }, 20.0f);
    world_.brake->PointerUp();
    return stopped;
}

}  // namespace handbuilt
}  // namespace cl::testing
