#include "levels/PlayerConfig.h"

#include <cmath>

#include "levels/DrivingTaskController.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ParkingParentDetection.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/spline/SplineFollower.h"
#include "run/PlayerController.h"
#include "train/BusStopManager.h"
#include "train/PassengersController.h"
#include "train/TrainInputController.h"
#include "train/TriggerController.h"

namespace cl {

namespace {

constexpr float kReverse = -1.0f;
constexpr float kForward = 1.0f;
constexpr float kForwardYaw = 0.0f;
constexpr float kReverseYaw = 180.0f;

// Half a turn about the vertical axis, kept in [0, 360) so a marker turned back and forth reads
// the same angles again.
void TurnHalfRound(Transform& t) {
    // A yaw of 270 becomes 450 and wraps to 90, and the next turn gives 270 again. fmod keeps the
    // sign of its first argument, so -270 gives -90, which the correction below lifts to 270.
    glm::vec3 angles = t.localEulerAngles();
    angles.y = std::fmod(angles.y + 180.0f, 360.0f);
    if (angles.y < 0.0f) {
        angles.y += 360.0f;
    }
    t.SetLocalEulerAngles(angles);
}

}  // namespace

void PlayerConfig::OnEnable() {
    _gameController = GameController::instance;
    GameController* game = _gameController.Get();
    if (game == nullptr) {
        return;
    }
    PlayerController* player = game->m_playerController.Get();
    GameObject* train = player != nullptr ? &player->gameObject() : nullptr;
    TrainInputController* drive =
        train != nullptr ? train->GetComponent<TrainInputController>() : nullptr;
    _trainInputController = drive;
    if (drive == nullptr) {
        Log::Error("PlayerConfig '", name(),
                   "': no TrainInputController on GameController.instance.m_playerController; "
                   "the step is not set up");
        return;
    }
    ListenToTrain(*train, *drive);

    if (newSpline) {
        drive->newSpline = newSpline;
    }
    if (hasPlayerStartingPoint) {
        StartCoroutine(drive->SetPosition(trainPosition));
    }
    drive->SetFollowDirection(followDirection);

    GameObject* environment = game->currentEnvironment();
    BusStopManager* manager =
        environment != nullptr ? environment->GetComponent<BusStopManager>() : nullptr;
    if (manager == nullptr) {
        Log::Error("PlayerConfig '", name(),
                   "': the current environment has no BusStopManager; no stop or turn check set");
        return;
    }
    drive->busStops = manager;
    manager->LockBusStops(destBusTopNumber, shouldHideOtherBusStops);
    GameObject* stop = nullptr;
    if (manager->busStopnumber == destBusTopNumber) {
        stop = manager->currentBusStop();
    } else {
        // Not the stop of an earlier step: that one is not this step's destination.
        Log::Error("PlayerConfig '", name(), "': destBusTopNumber ", destBusTopNumber,
                   " names no bus stop of '", environment->name(),
                   "'; no parking marker or waiting passengers are set up");
    }

    if (stop != nullptr && GetComponent<DrivingTaskController>() != nullptr) {
        if (auto* parking = stop->GetComponentInChildren<ParkingParentDetection>(true)) {
            parking->gameObject().SetActive(true);
        }
        if (auto* waiting = stop->GetComponentInChildren<PassengersController>(true)) {
            waiting->gameObject().SetActive(true);
        }
    }

    if (shouldReverse) {
        manager->LockSimpleTurnsForward(false);
        manager->LockSimpleTurnsReverse(true);
    } else {
        manager->LockSimpleTurnsForward(true);
        manager->LockSimpleTurnsReverse(false);
    }
    FaceTravelDirection(*train, stop);
}

void PlayerConfig::OnDisable() {
    if (TrainInputController* drive = listenedDrive_.Get()) {
        drive->onDoorsClosed.Unsubscribe(doorsClosed_);
    }
    if (TriggerController* sensor = listenedSensor_.Get()) {
        sensor->onStoppedInZone.Unsubscribe(stoppedInZone_);
    }
    listenedDrive_ = nullptr;
    listenedSensor_ = nullptr;
    doorsClosed_ = stoppedInZone_ = 0;
}

void PlayerConfig::ListenToTrain(GameObject& train, TrainInputController& drive) {
    // Handlers subscribed while the train is telling wait for its next word, so the step this
    // ends is the one that was running, and the next step listens from then on.
    listenedDrive_ = &drive;
    doorsClosed_ = drive.onDoorsClosed.Subscribe([this] { EndStep("the doors closed"); });
    TriggerController* sensor = train.GetComponentInChildren<TriggerController>(true);
    listenedSensor_ = sensor;
    if (sensor != nullptr) {
        stoppedInZone_ = sensor->onStoppedInZone.Subscribe([this] { EndStep("the stop made"); });
    }
}

void PlayerConfig::EndStep(const char* cause) {
    GameController* game = GameController::instance.Get();
    LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    if (levels == nullptr) {
        Log::Error("PlayerConfig '", name(), "': no GameController.instance.m_levelController to ",
                   "end the step on ", cause);
        return;
    }
    levels->ChangeTask();
}

// Needs _trainInputController to be set, which OnEnable ensures before calling. The marker is
// turned relative to its present angle, so its direction field must be kept in step with it; the
// pivots get absolute angles and can be set repeatedly.
void PlayerConfig::FaceTravelDirection(GameObject& train, GameObject* stop) {
    TrainInputController& drive = *_trainInputController;
    const VehicleViewConfig* view = train.GetComponentInChildren<VehicleViewConfig>();

    ParkingParentDetection* parking = nullptr;
    if (stop != nullptr) {
        Log::Debug("currentBusStop:", *stop);
        parking = stop->GetComponentInChildren<ParkingParentDetection>(true);
        if (parking != nullptr) {
            Log::Debug("parkingTransform:", parking->gameObject());
            Log::Debug("m_ParkingParentDetection.direction:", parking->direction);
        } else {
            Log::Error("PlayerConfig '", name(), "': bus stop '", stop->name(),
                       "' has no ParkingParentDetection; its marker is not turned");
        }
    }

    const float travel = shouldReverse ? kReverse : kForward;
    // The marker turns only when it faces the other way.
    if (parking != nullptr && parking->direction == -travel) {
        // With direction 1 and a reverse step, travel is -1 and 1 == -(-1) holds, so the marker
        // turns and -1 is stored below. A second reverse step compares -1 with 1 and leaves it
        // alone. The exact float comparison works because the values written here are exactly 1
        // and -1.
        TurnHalfRound(parking->transform());
    }
    drive.direction = travel;
    if (parking != nullptr) {
        parking->direction = travel;
    }

    if (view == nullptr) {
        return;
    }
    // The pivots face the way of travel: each on its own follower going forward, swapped between
    // the front and rear followers in reverse, keeping their place relative to the follower.
    const size_t followers = drive.m_SplineControllers.size();
    for (size_t k = 0; k < view->rotationPoints.size(); ++k) {
        GameObject* point = view->rotationPoints[k].Get();
        if (point == nullptr) {
            Log::Error("PlayerConfig '", name(), "': rotationPoints[", int(k), "] is missing");
            continue;
        }
        // In reverse, pivot 0 goes to follower 1 and pivot 1 to follower 0; the formula swaps a
        // pair. Going forward, the pivot index is also the follower index.
        const size_t target = shouldReverse ? (k + 1) % 2 : k;
        SplineFollower* follower =
            target < followers ? drive.m_SplineControllers[target].Get() : nullptr;
        glm::vec3 angles = point->transform().localEulerAngles();
        angles.y = shouldReverse ? kReverseYaw : kForwardYaw;
        point->transform().SetLocalEulerAngles(angles);
        // The yaw has already been set at this point, so a pivot without a follower still faces
        // the way of travel but keeps its parent.
        if (follower == nullptr) {
            Log::Error("PlayerConfig '", name(), "': rotationPoints[", int(k), "] has no follower ",
                       int(target), " to ride on; it stays where it is");
            continue;
        }
        point->SetParent(&follower->gameObject(), false);
    }
}

}  // namespace cl
