// Cost of the update phase per component and frame, and proof that a steady frame allocates
// nothing: this binary replaces the global operator new and counts every call.
//
//   cmake --preset release && cmake --build --preset release && ./build/release/UpdatePhaseBench
//
// Counters: per_component_frame (the figure to watch: at 100k components at most 1.5 times the
// figure at 1k) and allocs_per_frame (must be 0). bench/compare runs it side by side with Godot.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The smallest Update a game component has.
class Counter : public cl::Component {
public:
    void Update() override { ++count; }
    uint64_t count = 0;
};

// The same work in a routine resumed every frame.
class RoutineCounter : public cl::Component {
public:
    void Start() override { StartCoroutine(Count()); }
    cl::Routine Count() {
        for (;;) {
            ++count;
            co_await cl::NextFrame{};
        }
    }
    uint64_t count = 0;
};

// Steps frames of a scene of n objects, each with one component of type C.
template <class C>
void RunFrames(benchmark::State& state) {
    const int n = int(state.range(0));
    cl::LogCapture log;  // keeps the output to the benchmark's own table
    cl::Engine engine;
    C* first = nullptr;
    for (int i = 0; i < n; ++i) {
        C* c = engine.CreateObject("Counter")->AddComponent<C>();
        first = first ? first : c;
    }
    // The first frames run Start and bring the frame's lists to their working size.
    for (int i = 0; i < 3; ++i) {
        engine.Step(kFrame);
    }
    const uint64_t countBefore = first->count;
    const uint64_t allocationsBefore = cl::bench::Allocations();
    for (auto _ : state) {
        engine.Step(kFrame);
    }
    const uint64_t allocations = cl::bench::Allocations() - allocationsBefore;
    const double frames = double(state.iterations());
    if (first->count - countBefore != uint64_t(state.iterations())) {
        state.SkipWithError("a component missed a frame");
    }
    state.SetItemsProcessed(state.iterations() * n);
    // CPU time per component and frame, printed with its unit ("3.2ns").
    state.counters["per_component_frame"] =
        benchmark::Counter(frames * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = double(allocations) / frames;
}

void BM_UpdatePhase(benchmark::State& state) {
    RunFrames<Counter>(state);
}
void BM_RoutinePhase(benchmark::State& state) {
    RunFrames<RoutineCounter>(state);
}

BENCHMARK(BM_UpdatePhase)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RoutinePhase)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
