#include "level_ui/HudLookup.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "level_ui/LevelsUIManager.h"
#include "levels/DrivingTaskController.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "levels/ParkingParentDetection.h"
#include "levels/PickingTaskController.h"
#include "levels/StarController.h"
#include "platform/core/BitCast.h"
#include "platform/physics/Collider.h"
#include "platform/spline/Spline.h"
#include "run/ClockText.h"
#include "run/PlayerController.h"
#include "train/BusStopManager.h"
#include "train/PassengersController.h"
#include "train/TrainInputController.h"
#include "train/TriggerController.h"

namespace cl::hud {

namespace {

GameController* Hub() {
    return GameController::instance.Get();
}

// The environment shown, read without GameController::currentEnvironment(), which would choose
// one when none is chosen yet.
GameObject* ShownEnvironment() {
    GameController* game = Hub();
    if (game == nullptr || game->envNumber < 1 ||
        game->envNumber > int(game->GameEnvironments.size())) {
        return nullptr;
    }
    return game->GameEnvironments[size_t(game->envNumber - 1)].Get();
}

}  // namespace

LevelsController* Sequencer() {
    GameController* game = Hub();
    return game != nullptr ? game->m_levelController.Get() : nullptr;
}

GameObject* RunningStep() {
    LevelsController* levels = Sequencer();
    if (levels == nullptr) {
        return nullptr;
    }
    const Level& level = levels->m_level;
    const int n = level.currentTaskNo;
    if (n < 0 || n >= int(level.m_TaskObjects.size()) || level.areAllTasksComplete()) {
        return nullptr;
    }
    // Once an end screen is up the run is over: nothing measures it any more.
    if (const LevelsUIManager* ui = LevelsUIManager::instance.Get(); ui && ui->hasLevelEnded()) {
        return nullptr;
    }
    GameObject* step = level.m_TaskObjects[size_t(n)].Get();
    return step != nullptr && step->activeInHierarchy() ? step : nullptr;
}

namespace {

// The controllers of a step, found once per step: several read-outs ask every frame, and a
// component look-up is a type test per component. A step's components are added when the level
// is built, so an answer holds until the step changes or a found controller is gone.
struct StepParts {
    Ref<GameObject> step;
    Ref<DrivingTaskController> drive;
    Ref<PickingTaskController> stop;
    bool hadDrive = false;
    bool hadStop = false;
};

// The step's controllers as they are now (each handle read once: asked several times a frame).
struct StepControllers {
    DrivingTaskController* drive = nullptr;
    PickingTaskController* stop = nullptr;
};

StepControllers PartsOfStep(GameObject* step) {
    static StepParts parts;
    StepControllers now{parts.drive.Get(), parts.stop.Get()};
    if (step != parts.step.Get() || (parts.hadDrive && now.drive == nullptr) ||
        (parts.hadStop && now.stop == nullptr)) {
        parts.step = step;
        parts.drive = step != nullptr ? step->GetComponent<DrivingTaskController>() : nullptr;
        parts.stop = step != nullptr ? step->GetComponent<PickingTaskController>() : nullptr;
        parts.hadDrive = bool(parts.drive);
        parts.hadStop = bool(parts.stop);
        now = {parts.drive.Get(), parts.stop.Get()};
    }
    return now;
}

}  // namespace

DrivingTaskController* DriveOf(GameObject* step) {
    return step != nullptr ? PartsOfStep(step).drive : nullptr;
}

DrivingTaskController* RunningDrive() {
    return DriveOf(RunningStep());
}

bool ObjectiveShowing() {
    // Found once per interface manager, that is once per level scene.
    static Ref<LevelsUIManager> forUi;
    static Ref<ObjectiveManager> card;
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (ui == nullptr) {
        return false;
    }
    if (ui != forUi.Get()) {
        forUi = ui;
        card = Ref<ObjectiveManager>();
        const Scene* scene = ui->gameObject().scene();
        for (int i = 0; scene != nullptr && i < scene->rootCount() && !card; ++i) {
            card = scene->GetRoot(i)->GetComponent<ObjectiveManager>();
        }
    }
    const ObjectiveManager* c = card.Get();
    return c != nullptr && c->isObjectiveShowing();
}

PickingTaskController* RunningStop() {
    GameObject* step = RunningStep();
    return step != nullptr ? PartsOfStep(step).stop : nullptr;
}

TrainInputController* Train() {
    // Found once per player: asked many times a frame.
    static Ref<PlayerController> player;
    static Ref<TrainInputController> train;
    GameController* game = Hub();
    PlayerController* now = game != nullptr ? game->m_playerController.Get() : nullptr;
    if (now == nullptr) {
        return nullptr;
    }
    TrainInputController* found = train.Get();
    if (now != player.Get() || found == nullptr) {
        player = now;
        train = now->gameObject().GetComponent<TrainInputController>();
        found = train.Get();
    }
    return found;
}

BoxCollider* StopSensor() {
    // Found once per train: the read-outs ask every frame, and the train is a deep tree.
    static Ref<TrainInputController> train;
    static Ref<BoxCollider> sensor;
    TrainInputController* now = Train();
    BoxCollider* found = sensor.Get();
    if (now != train.Get() || found == nullptr) {
        train = now;
        TriggerController* trigger =
            now != nullptr ? now->gameObject().GetComponentInChildren<TriggerController>(true)
                           : nullptr;
        sensor = trigger != nullptr ? trigger->gameObject().GetComponent<BoxCollider>() : nullptr;
        found = sensor.Get();
    }
    return found;
}

PassengersController* RidingGroup() {
    static Ref<TrainInputController> train;
    static Ref<PassengersController> riders;
    TrainInputController* now = Train();
    PassengersController* group = riders.Get();
    if (now != train.Get() || group == nullptr) {
        train = now;
        riders = now != nullptr
                     ? now->gameObject().GetComponentInChildren<PassengersController>(true)
                     : nullptr;
        group = riders.Get();
    }
    return group != nullptr && group->gameObject().activeInHierarchy() ? group : nullptr;
}

GameObject* CurrentBusStop() {
    // Found once per environment.
    static Ref<GameObject> shown;
    static Ref<BusStopManager> manager;
    GameObject* env = ShownEnvironment();
    BusStopManager* stops = manager.Get();
    if (env != shown.Get() || (env != nullptr && stops == nullptr)) {
        shown = env;
        manager = env != nullptr ? env->GetComponent<BusStopManager>() : nullptr;
        stops = manager.Get();
    }
    stops = env != nullptr ? stops : nullptr;
    if (stops == nullptr || stops->busStopnumber < 1 ||
        stops->busStopnumber > int(stops->busStops.size())) {
        return nullptr;
    }
    return stops->busStops[size_t(stops->busStopnumber - 1)].Get();
}

namespace {

// The parking marker and waiting group of a stop, found once per stop.
struct StopParts {
    Ref<GameObject> stop;
    Ref<ParkingParentDetection> marker;
    Ref<PassengersController> waiting;
};

// `marker`: the parts' marker as it is now (its handle read once).
const StopParts& PartsOf(GameObject* stop, ParkingParentDetection*& marker) {
    static StopParts parts;
    marker = parts.marker.Get();
    if (stop != parts.stop.Get() || (stop != nullptr && marker == nullptr)) {
        parts.stop = stop;
        parts.marker =
            stop != nullptr ? stop->GetComponentInChildren<ParkingParentDetection>(true) : nullptr;
        parts.waiting =
            stop != nullptr ? stop->GetComponentInChildren<PassengersController>(true) : nullptr;
        marker = parts.marker.Get();
    }
    return parts;
}

}  // namespace

BoxCollider* ParkingZone() {
    ParkingParentDetection* marker = nullptr;
    PartsOf(CurrentBusStop(), marker);
    if (marker == nullptr || !marker->gameObject().activeInHierarchy()) {
        return nullptr;
    }
    for (int i = 0; i < marker->gameObject().childCount(); ++i) {
        GameObject* child = marker->gameObject().GetChild(i);
        if (child->activeInHierarchy() && child->CompareTag("Parking")) {
            static Ref<GameObject> zone;
            static Ref<BoxCollider> box;
            BoxCollider* found = box.Get();
            if (child != zone.Get() || found == nullptr) {
                zone = child;
                box = child->GetComponent<BoxCollider>();
                found = box.Get();
            }
            return found;
        }
    }
    return nullptr;
}

PassengersController* WaitingGroup() {
    ParkingParentDetection* marker = nullptr;
    return PartsOf(CurrentBusStop(), marker).waiting.Get();
}

StarController* Stars() {
    static Ref<GameController> hub;
    static Ref<StarController> stars;
    GameController* game = Hub();
    StarController* found = stars.Get();
    if (game != hub.Get() || found == nullptr) {
        hub = game;
        stars = game != nullptr ? game->GetComponentInChildren<StarController>() : nullptr;
        found = stars.Get();
    }
    return found;
}

float Horizontal(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

namespace {

// Every coarse search of a track samples it at the same distances, and a level's zones and
// markers lie on a few tracks, so the samples of the last few tracks searched are kept. Tracks
// are static at run time; a track whose length or ends moved (rebuilt) is sampled afresh.
constexpr float kCoarse = 2.0f;
constexpr size_t kSampledTracks = 4;

struct CoarseSamples {
    Ref<const Spline> spline;
    uint32_t length = 0;  // the bits of Length(), of the first point and of the last one
    glm::vec3 first{0.0f}, last{0.0f};
    std::vector<glm::vec3> points;  // EvaluatePosition(d) for d = 0, kCoarse, ... <= Length()
};

bool SameBits(glm::vec3 a, glm::vec3 b) {
    return BitCast<uint32_t>(a.x) == BitCast<uint32_t>(b.x) &&
           BitCast<uint32_t>(a.y) == BitCast<uint32_t>(b.y) &&
           BitCast<uint32_t>(a.z) == BitCast<uint32_t>(b.z);
}

const std::vector<glm::vec3>& CoarseSamplesOf(const Spline& spline) {
    static CoarseSamples kept[kSampledTracks];
    static size_t next = 0;
    const float length = spline.Length();
    const glm::vec3 first = spline.EvaluatePosition(0.0f);
    const glm::vec3 last = spline.EvaluatePosition(length);
    for (CoarseSamples& k : kept) {
        if (k.spline.Get() == &spline && k.length == BitCast<uint32_t>(length) &&
            SameBits(k.first, first) && SameBits(k.last, last)) {
            return k.points;
        }
    }
    CoarseSamples& k = kept[next];
    next = (next + 1) % kSampledTracks;
    k.spline = &spline;
    k.length = BitCast<uint32_t>(length);
    k.first = first;
    k.last = last;
    k.points.clear();
    if (std::isfinite(length) && length > 0.0f) {
        k.points.reserve(size_t(length / kCoarse) + 2);  // one allocation a track
    }
    for (float d = 0.0f; d <= spline.Length(); d += kCoarse) {
        k.points.push_back(spline.EvaluatePosition(d));
    }
    return k.points;
}

}  // namespace

bool PlaceOnSpline(const Spline& spline, glm::vec3 world, float reach, float& distance) {
    // Coarse along the whole track, then fine around the best sample.
    constexpr float kFine = 0.05f;
    float best = 0.0f, bestGap = INFINITY;
    float d = 0.0f;  // stepped as the samples were taken, so `best` is the same float
    for (const glm::vec3& p : CoarseSamplesOf(spline)) {
        const float gap = Horizontal(p, world);
        if (gap < bestGap) {
            bestGap = gap;
            best = d;
        }
        d += kCoarse;
    }
    const float from = best - kCoarse, to = best + kCoarse;
    for (float f = from; f <= to; f += kFine) {
        const float gap = Horizontal(spline.EvaluatePosition(f), world);
        if (gap < bestGap) {
            bestGap = gap;
            best = spline.NormalizeDistance(f);
        }
    }
    distance = best;
    return bestGap <= reach;
}

std::string ClockText(float seconds) {
    return cl::ClockText(int(seconds));  // truncates toward zero, as the countdown does
}

}  // namespace cl::hud
