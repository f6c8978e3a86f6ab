#include "support/TrainScenes.h"

#include "content/SceneBuilders.h"

namespace cl::testing {

namespace {

constexpr const char* kTrack = "Line";

content::Turn ToTurn(TurnDirection d) {
    return d == TurnDirection::Left    ? content::Turn::Left
           : d == TurnDirection::Right ? content::Turn::Right
                                       : content::Turn::None;
}

content::TrackPlace At(float z) {
    return {kTrack, z};
}

// Environment 1 as the test describes it.
void EditEnvironment(content::EnvironmentDef& env, const TrainSceneSpec& spec) {
    content::SplineDef line{kTrack, {}};
    // The half unit lets a length just short of a multiple of 100 still get its last point. A
    // length of 800 gives nine points, 0 to 800, and so does 799.6, while 750 ends at 700.
    for (float z = 0.0f; z <= spec.trackLength + 0.5f; z += 100.0f) {
        line.points.emplace_back(0.0f, 0.0f, z);
    }
    env.splines = {line};
    env.connections.clear();
    env.stops.clear();
    for (size_t i = 0; i < spec.stops.size(); ++i) {
        content::StopDef stop;
        stop.name = "Stop" + std::to_string(i + 1);
        stop.at = At(spec.stops[i].z);
        stop.side = -1.0f;
        stop.waiting = spec.stops[i].waiting;
        env.stops.push_back(stop);
    }
    env.junctions.clear();
    env.simpleTurns.clear();
    const float end = spec.trackLength;
    for (const MarkerSpec& m : spec.markers) {
        switch (m.kind) {
            case MarkerSpec::TurnCheck: {
                content::SimpleTurnDef check;
                check.at = At(m.z);
                check.expect = ToTurn(m.expected);
                check.reverse = m.reverseCheck;
                check.promptBefore = 0.0f;
                env.simpleTurns.push_back(check);
                break;
            }
            case MarkerSpec::TurnPrompt: {
                content::SimpleTurnDef check;
                check.at = At(end);
                check.expect = ToTurn(m.expected);
                check.prompt = At(m.z);
                env.simpleTurns.push_back(check);
                break;
            }
            case MarkerSpec::JunctionZone:
            case MarkerSpec::JunctionPrompt: {
                const bool zone = m.kind == MarkerSpec::JunctionZone;
                content::JunctionDef junction;
                // promptBefore is measured back from the junction. A zone at 300 gets 400, so its
                // indicator is at -100; a prompt at 300 on a track of 800 gets 500 from the
                // junction at 800, which puts the indicator at 300.
                junction.at = At(zone ? m.z : end);
                junction.direction = ToTurn(m.expected);
                junction.turnIndex = zone ? 1 : -1;
                // A zone's indicator lies before the track's start, out of the way.
                junction.promptBefore = zone ? m.z + 100.0f : end - m.z;
                env.junctions.push_back(junction);
                break;
            }
        }
    }
}

content::StepDef StepOf(const StepSpec& s) {
    content::StepDef step;
    step.kind = s.driving ? content::StepKind::Driving : content::StepKind::Picking;
    step.spline = s.setsTrack ? kTrack : "";
    // Without a starting point trainPosition is ignored and the step keeps the default start.
    if (s.hasPlayerStartingPoint) {
        step.start = s.trainPosition;
    }
    step.destination = s.destBusTopNumber;
    step.hideOtherStops = s.shouldHideOtherBusStops;
    step.reverse = s.shouldReverse;
    step.followDirection = s.followDirection;
    step.turns = s.turnsActive;
    return step;
}

// The marker objects in spec order: the zones and prompts the builder made for them.
void FindMarkers(BusStopManager& manager, const TrainSceneSpec& spec, TrainWorld& out) {
    // Each list of the manager has its own counter, and both zones and prompts advance the one
    // they share. A check, a reverse check and a prompt give Forward[0], Reverse[0] and the prompt
    // of Forward[1]. An edit that puts further checks or junctions ahead of these would shift the
    // matches.
    size_t forward = 0, reverse = 0, turns = 0;
    for (const MarkerSpec& m : spec.markers) {
        GameObject* marker = nullptr;
        switch (m.kind) {
            case MarkerSpec::TurnCheck:
                marker = (m.reverseCheck ? manager.SimpleTurnsReverse[reverse++]
                                         : manager.SimpleTurnsForward[forward++])
                             .Get();
                break;
            case MarkerSpec::TurnPrompt:
                marker = manager.SimpleTurnsForward[forward++]->FindChild("Prompt");
                break;
            case MarkerSpec::JunctionZone:
                marker = manager.Turns[turns++].Get();
                break;
            case MarkerSpec::JunctionPrompt:
                marker = manager.Turns[turns++]->FindChild("Indicator");
                break;
        }
        // One entry goes in for each marker of the spec, so both lists share their indices.
        out.markers.push_back(marker);
    }
}

void FindStops(BusStopManager& manager, TrainWorld& out) {
    for (const auto& stop : manager.busStops) {
        StopParts parts;
        parts.stop = stop;
        GameObject* marker = stop->FindChild("ParkingMarker");
        parts.parking = marker->GetComponent<ParkingParentDetection>();
        parts.parkingZone = marker->FindChild("ParkingZone")->GetComponent<BoxCollider>();
        parts.alertZone = stop->FindChild("AlertBefore")->GetComponent<BoxCollider>();
        parts.waiting = stop->FindChild("WaitingPassengers")->GetComponent<PassengersController>();
        out.stops.push_back(parts);
    }
}

TrainWorld FindTrainWorld(LevelScene& level, const TrainSceneSpec& spec) {
    TrainWorld out;
    // The first environment is the right one because the content edit sends all levels to
    // environment 1.
    GameObject* env = level.environments[0].Get();
    out.track =
        env->FindChild("Tracks")->FindChild(std::string("Track_") + kTrack)->GetComponent<Spline>();
    BusStopManager* manager = env->GetComponent<BusStopManager>();
    out.manager = manager;
    FindStops(*manager, out);
    FindMarkers(*manager, spec, out);

    GameObject* train = level.train.Get();
    out.drive = train->GetComponent<TrainInputController>();
    out.doors = train->GetComponent<Animator>();
    out.front = out.drive->m_SplineControllers[0];
    out.rear = out.drive->m_SplineControllers[1];
    GameObject* front = &out.front->gameObject();
    out.sensor = front->FindChild("StopSensor");
    out.riding = front->FindChild("Riders")->GetComponent<PassengersController>();
    out.platformView = out.drive->platformFPView;
    out.view = train->GetComponentInChildren<VehicleViewConfig>(true);
    out.brake = level.hud->FindChild(content::names::kBrakeButton)->GetComponent<Button>();
    // Levels count from 1 and the lists of step objects from 0.
    for (const auto& step : level.stepObjects[size_t(spec.level.currentLevel - 1)]) {
        out.steps.push_back(step);
    }
    return out;
}

// Half the box's own size along z, without its scale or centre offset; an object with no box
// counts as a point.
float HalfLengthZ(const GameObject& go) {
    const auto* box = go.GetComponent<BoxCollider>();
    return box != nullptr ? box->size.get().z * 0.5f : 0.0f;
}

}  // namespace

// Both half lengths count, since contact begins when the near faces meet. With a zone at 150 and
// halves of 10 and 2, entry is at 138 and exit at 162.
float TrainWorld::EntryZ(const GameObject& zone) const {
    return zone.transform().position().z - HalfLengthZ(zone) - HalfLengthZ(front->gameObject());
}

float TrainWorld::ExitZ(const GameObject& zone) const {
    return zone.transform().position().z + HalfLengthZ(zone) + HalfLengthZ(front->gameObject());
}

TrainWorld& TrainSceneTest::LoadTrainLevel(TrainSceneSpec spec) {
    trainSpec_ = std::move(spec);
    LevelSceneSpec level = trainSpec_.level;
    // The card stays up as the player finds it; a test that drives by the controls presses GO.
    level.readObjective = false;
    const int running = level.currentLevel;
    const TrainSceneSpec described = trainSpec_;
    auto edit = level.edit;
    level.edit = [described, running, edit](content::Content& c) {
        EditEnvironment(c.environments[0], described);
        c.train.riders = described.riding;
        const content::LevelDef first = c.levels.front();
        c.levels.assign(size_t(described.levelCount), first);
        for (size_t i = 0; i < c.levels.size(); ++i) {
            c.levels[i].environment = 1;
            if (i < described.level.levelTime.size()) {
                c.levels[i].time = described.level.levelTime[i];
            }
        }
        auto& steps = c.levels[size_t(running - 1)].steps;
        steps.clear();
        for (const StepSpec& s : described.steps) {
            steps.push_back(StepOf(s));
        }
        if (edit) {
            edit(c);
        }
    };
    auto extend = level.extend;
    level.extend = [this, extend](LevelScene& built) {
        world_ = FindTrainWorld(built, trainSpec_);
        if (extend) {
            extend(built);
        }
    };
    LoadLevel(level);
    return world_;
}

void TrainSceneTest::StepUntilStarted() {
    // The bound of 20 frames turns a start that never ends into a failure. The assertion leaves
    // only this function, so the calling test carries on after it.
    for (int guard = 0; guard < 20 && !world_.drive->isStarted(); ++guard) {
        StepFrames(1);
    }
    ASSERT_TRUE(world_.drive->isStarted()) << "the drive controller never finished starting";
}

bool TrainSceneTest::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    const float end = engine.time().time + maxSeconds;
    while (!done()) {
        // The pause check is needed because game time stands still at a time scale of 0 and the
        // time limit would never be reached. A condition that already holds steps no frame.
        if (engine.time().timeScale == 0.0f || engine.time().time > end) {
            return false;
        }
        StepFrames(1);
    }
    return true;
}

bool TrainSceneTest::DriveUntilFrontAt(float z, float speed) {
    // The slider keeps this value afterwards, so the train drives on until something else slows
    // it. The front may overshoot z by up to a frame's travel.
    level().speedSlider->SetValue(speed);
    return StepUntil([&] { return world_.frontZ() >= z; });
}

bool TrainSceneTest::BrakeToStop() {
    world_.brake->PointerDown();
    const bool stopped = StepUntil([&] { return world_.drive->hasTrainStopped; }, 20.0f);
    // The button is released after a timeout too, so a failed stop does not leave the brake held.
    world_.brake->PointerUp();
    return stopped;
}

}  // namespace cl::testing
