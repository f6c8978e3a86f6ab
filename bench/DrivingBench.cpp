// One frame of driving: the train's drive controller and its two followers on a closed loop of
// track lined with trigger zones (slow-down warnings, turn prompts, junction zones and turn
// checks the train passes with the turn slider centred), with the speed read-out, the engine
// sound and the whole engine frame (physics steps, routines, timed calls) around them. The
// "with running sounds" variant adds the train's rail joints, brake squeal and doors
// (TrainSounds): the joints knock several times a second at cruise, and must not allocate either.
//
// Reports the time of one frame for 0, 64 and 256 zones, the heap allocations per frame (counted
// by replacing the global operator new; steady state must allocate nothing), the trigger hooks
// and log lines per frame (hooks show the zones are being met; log lines must be 0).
//
//   cmake --preset release && cmake --build --preset release && ./build/release/DrivingBench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <numbers>
#include <random>
#include <string>

#include "audio/SoundManager.h"
#include "content/LevelSections.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "support/AllocationCounter.h"
#include "train/JunctionController.h"
#include "train/JunctionType.h"
#include "train/SimpleTurnController.h"
#include "train/TrainInputController.h"
#include "train/TrainSounds.h"
#include "train/TriggerController.h"
#include "train/TurnType.h"

namespace cl {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kZoneSpacing = 12.0f;
constexpr float kMinimumLoop = 600.0f;
constexpr float kCruise = 12.0f;

// Counts trigger hooks at the stop sensor, as a stand-in for "the zones are being met".
class HookCounter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++hooks; }
    void OnTriggerStay(Collider&) override { ++hooks; }
    void OnTriggerExit(Collider&) override { ++hooks; }
    uint64_t hooks = 0;
};

std::atomic<uint64_t> g_logLines{0};

class DrivingLoop {
public:
    DrivingLoop(int zones, bool runningSounds)
        : dataDir_(MakeDataDir()), engine_(Config(dataDir_)) {
        previousSink_ = Log::SetSink([](LogLevel, std::string_view) { ++g_logLines; });
        engine_.LoadSceneNow("Loop", [&](Scene& scene) {
            Build(scene, zones);
            if (runningSounds) {
                AddRunningSounds(scene);
            }
        });
        // Start routines, the followers' first frames and one whole lap, so every list has grown
        // to its largest and every zone has been met once.
        const float lap = loopLength_ / kCruise;
        for (float t = 0.0f; t < lap + 2.0f; t += kFrame) {
            engine_.Step(kFrame);
        }
    }
    ~DrivingLoop() {
        Log::SetSink(previousSink_);
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    void Frame() { engine_.Step(kFrame); }
    [[nodiscard]] uint64_t hooks() const { return counter_->hooks; }
    [[nodiscard]] int knocks() const { return joints_ != nullptr ? joints_->oneShotCount : 0; }
    [[nodiscard]] bool running() const {
        return drive_->isStarted() && engine_.time().timeScale > 0.0f && front_->speed == kCruise;
    }

private:
    static std::filesystem::path MakeDataDir() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("commuter-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        return dir;
    }
    static EngineConfig Config(const std::filesystem::path& dir) {
        EngineConfig config;
        config.dataDir = dir.string();
        return config;
    }

    void Build(Scene& scene, int zones) {
        // The loop: a circle long enough for the zones, as a closed spline.
        loopLength_ = std::max(kMinimumLoop, float(zones) * kZoneSpacing);
        const float radius = loopLength_ / (2.0f * std::numbers::pi_v<float>);
        auto* track = scene.CreateRoot("Loop")->AddComponent<Spline>();
        std::vector<glm::vec3> points;
        constexpr int kPoints = 24;
        for (int i = 0; i < kPoints; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(kPoints);
            points.emplace_back(radius * std::sin(a), 0.0f, radius * std::cos(a));
        }
        track->closed = true;
        track->SetControlPoints(points);

        // Zones along the loop, a quarter of each kind, the way the environments hold them.
        GameObject* markers = scene.CreateRoot("Markers");
        for (int i = 0; i < zones; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * (float(i) + 0.5f) / float(zones);
            GameObject* holder = markers->AddChild("Holder" + std::to_string(i));
            holder->transform().SetLocalPosition(
                {radius * std::sin(a), 0.0f, radius * std::cos(a)});
            holder->transform().SetLocalEulerAngles({0.0f, glm::degrees(a) + 90.0f, 0.0f});
            GameObject* zone = holder->AddChild("Zone");
            zone->AddComponent<BoxCollider>()->size = {2.0f, 4.0f, 8.0f};
            switch (i % 4) {
                case 0:
                    zone->SetTag("Alert");
                    break;
                case 1:
                    zone->SetTag("TurnIndicator");
                    holder->AddComponent<JunctionType>()->m_junctionProperties.m_turnDirection =
                        TurnDirection::Left;
                    break;
                case 2:
                    zone->AddComponent<JunctionType>();
                    break;
                default:
                    zone->AddComponent<TurnType>();  // expects none: passed with the slider centred
                    break;
            }
        }

        // Sound and the in-level interface the train reads.
        GameObject* soundObject = scene.CreateRoot("SoundManager");
        auto* sound = soundObject->AddComponent<SoundManager>();
        auto* engineSound = soundObject->AddChild("Engine")->AddComponent<AudioSource>();
        engineSound->clip = MakeClip("TrainEngine", 2.0f);
        engineSound->loop = true;
        sound->TrainEngineAudioSource = engineSound;
        sound->_AudioSources = {{engineSound, 0.6f}};

        GameObject* hud = scene.CreateRoot("HUD");
        GameObject* playerUi = hud->AddChild("PlayerUI");
        auto* speed = playerUi->AddChild("SpeedSlider")->AddComponent<Slider>();
        speed->maxValue = 15.0f;
        auto* turn = playerUi->AddChild("TurnSlider")->AddComponent<Slider>();
        turn->minValue = -1.0f;
        GameObject* readOut = playerUi->AddChild("YourSpeedUI");
        readOut->AddChild("Text")->AddComponent<Text>();
        GameObject* turnAhead = hud->AddChild("TurnAheadUI");
        auto* ui = scene.CreateRoot("LevelsUIManager")->AddComponent<LevelsUIManager>();
        ui->speedSlider = speed;
        ui->turnSlider = turn;
        ui->YourSpeedUI = readOut;
        ui->PlayerUI = playerUi;
        ui->TurnAheadUI = turnAhead;
        ui->LeftTurnImage = turnAhead->AddChild("Left");
        ui->RightTurnImage = turnAhead->AddChild("Right");
        ui->SlowDownUI = hud->AddChild("SlowDownUI");
        speed->SetValue(kCruise);

        // The train: controller first, then its followers, the leading one with the trigger
        // sphere and the stop sensor, and a carriage.
        GameObject* train = scene.CreateRoot("Train");
        drive_ = train->AddComponent<TrainInputController>();
        drive_->newSpline = track;
        std::vector<Ref<SplineFollower>> followers;
        for (int k = 0; k < 2; ++k) {
            GameObject* go = train->AddChild(k == 0 ? "Front" : "Rear");
            auto* follower = go->AddComponent<SplineFollower>();
            follower->SetPosition(k == 0 ? TrainInputController::kFollowerSpacing : 0.0f);
            go->AddComponent<JunctionController>();
            go->AddComponent<SimpleTurnController>();
            go->AddComponent<Rigidbody>();
            followers.emplace_back(follower);
            if (k == 0) {
                front_ = follower;
                go->AddComponent<SphereCollider>()->radius = 0.5f;
                GameObject* sensor = go->AddChild("StopSensor");
                sensor->AddComponent<BoxCollider>()->size = glm::vec3(1.0f);
                sensor->AddComponent<TriggerController>();
                counter_ = sensor->AddComponent<HookCounter>();
                GameObject* carriage = go->AddChild("Carriage");
                carriage->SetTag("InsideTrigger");
                carriage->transform().SetLocalPosition({0.0f, 0.0f, -12.5f});
                carriage->AddComponent<BoxCollider>()->size = {3.0f, 3.0f, 28.0f};
            }
        }
        drive_->m_SplineControllers = followers;
        content::HandScreens(scene, *ui);
    }

    void AddRunningSounds(Scene& scene) {
        GameObject* soundObject = scene.GetRoot(0);
        for (int i = 0; i < scene.rootCount(); ++i) {
            if (scene.GetRoot(i)->name() == "SoundManager") {
                soundObject = scene.GetRoot(i);
            }
        }
        auto* sound = soundObject->GetComponent<SoundManager>();
        auto* sounds = soundObject->AddChild("TrainSounds")->AddComponent<TrainSounds>();
        joints_ = soundObject->AddChild("RailJoints")->AddComponent<AudioSource>();
        auto* squeal = soundObject->AddChild("BrakeSqueal")->AddComponent<AudioSource>();
        squeal->clip = MakeClip("squeal", 2.0f);
        squeal->loop = true;
        squeal->playOnAwake = true;
        sound->_AudioSources.push_back({joints_, 1.0f});
        sound->_AudioSources.push_back({squeal, 0.35f, 0.0f});
        sounds->drive = drive_;
        sounds->sound = sound;
        sounds->joints = joints_;
        sounds->squeal = squeal;
        sounds->jointClip = MakeClip("joint", 0.18f);
    }

    std::filesystem::path dataDir_;
    Engine engine_;
    Log::Sink previousSink_;
    float loopLength_ = 0.0f;
    TrainInputController* drive_ = nullptr;
    SplineFollower* front_ = nullptr;
    HookCounter* counter_ = nullptr;
    AudioSource* joints_ = nullptr;
};

void RunDrivingFrames(benchmark::State& state, bool runningSounds) {
    DrivingLoop loop(int(state.range(0)), runningSounds);
    if (!loop.running()) {
        state.SkipWithError("the train is not cruising after its warm-up lap");
        return;
    }
    const uint64_t hooksBefore = loop.hooks();
    const uint64_t linesBefore = g_logLines.load();
    const int knocksBefore = loop.knocks();
    const uint64_t allocationsBefore = cl::bench::Allocations();
    for (auto _ : state) {
        loop.Frame();
    }
    const uint64_t allocations = cl::bench::Allocations() - allocationsBefore;
    const double frames = double(state.iterations());
    if (!loop.running()) {
        state.SkipWithError("the train stopped during the measured frames");
    }
    state.counters["allocs/frame"] = double(allocations) / frames;
    state.counters["sensor hooks/frame"] = double(loop.hooks() - hooksBefore) / frames;
    state.counters["log lines/frame"] = double(g_logLines.load() - linesBefore) / frames;
    if (runningSounds) {
        state.counters["joint knocks/frame"] = double(loop.knocks() - knocksBefore) / frames;
    }
}

void BM_DrivingFrame(benchmark::State& state) {
    RunDrivingFrames(state, false);
}
BENCHMARK(BM_DrivingFrame)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_DrivingFrameWithRunningSounds(benchmark::State& state) {
    RunDrivingFrames(state, true);
}
BENCHMARK(BM_DrivingFrameWithRunningSounds)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl

BENCHMARK_MAIN();
