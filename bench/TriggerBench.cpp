// Trigger physics per step: a straight track lined with trigger zones and a train running along it.
//
// Reports the time of one physics step for 50, 200, 800, 3,200 and 12,800 zones (zones are
// scenery kept in a grid, so the step at 12,800 should cost at most 1.5 times the step at 50) and
// the heap allocations per step, counted by replacing the global operator new; steady state must
// allocate nothing. bench/compare runs it side by side with Godot doing the same work.
//
// Run with the release preset: build/release/TriggerBench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/AllocationCounter.h"

namespace cl {
namespace {

constexpr float kZoneSpacing = 10.0f;
constexpr float kTrainStep = 2.0f;  // units per physics step

// Counts the hooks it gets, as the game's sensors would react to them.
class HookCounter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
    long long enters = 0, stays = 0, exits = 0;
};

struct Track {
    explicit Track(int zones) {
        Log::SetQuiet(true);
        engine.LoadSceneNow("Bench", [&](Scene& scene) {
            // Zones the way stops and markers are built: a marker object under a stop object.
            for (int i = 0; i < zones; ++i) {
                GameObject* stop = scene.CreateRoot("Stop" + std::to_string(i));
                stop->transform().SetLocalPosition({float(i) * kZoneSpacing, 0, 0});
                GameObject* zone = stop->AddChild("Parking");
                zone->SetTag("Parking");
                zone->transform().SetLocalEulerAngles({0, float(i % 7) * 5.0f, 0});
                zone->AddComponent<BoxCollider>()->size = {8, 3, 4};
                zone->AddComponent<HookCounter>();
            }
            // The train: one body of four carriages and a sensor.
            train = scene.CreateRoot("Train");
            train->AddComponent<Rigidbody>();
            for (int k = 0; k < 4; ++k) {
                GameObject* carriage = train->AddChild("Carriage" + std::to_string(k));
                carriage->transform().SetLocalPosition({-float(k) * 6.0f, 1, 0});
                carriage->AddComponent<BoxCollider>()->size = {5.5f, 2.5f, 2.5f};
            }
            GameObject* sensor = train->AddChild("Sensor");
            sensor->AddComponent<SphereCollider>()->radius = 0.5f;
            counter = sensor->AddComponent<HookCounter>();
        });
        world = &engine.System<PhysicsWorld>();
        trackLength = float(zones) * kZoneSpacing;
        // One lap first, so every list has grown to its largest and the sort has settled.
        for (float x = 0.0f; x < trackLength; x += kTrainStep) {
            Step();
        }
    }
    void Step() {
        x += kTrainStep;
        if (x > trackLength) {
            x = 0.0f;
        }
        train->transform().SetLocalPosition({x, 0, 0});
        world->OnFixedStep();
    }

    Engine engine;
    GameObject* train = nullptr;
    HookCounter* counter = nullptr;
    PhysicsWorld* world = nullptr;
    float trackLength = 0.0f;
    float x = 0.0f;
};

void BM_TriggerStep(benchmark::State& state) {
    Track track(int(state.range(0)));
    auto hooks = [&] {
        return track.counter->enters + track.counter->stays + track.counter->exits;
    };
    const long long hooksBefore = hooks();
    const long long before = (long long)cl::bench::Allocations();
    for (auto _ : state) {
        track.Step();
    }
    const long long allocations = (long long)cl::bench::Allocations() - before;
    state.counters["colliders"] = double(track.world->colliderCount());
    state.counters["allocs/step"] = double(allocations) / double(state.iterations());
    state.counters["sensor hooks/step"] =
        double(hooks() - hooksBefore) / double(state.iterations());
}
BENCHMARK(BM_TriggerStep)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3200)
    ->Arg(12800)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl

BENCHMARK_MAIN();
