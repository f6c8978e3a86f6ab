// Cost of the update phase per component and frame, and proof that a steady frame allocates
// nothing: this binary replaces the global operator new and counts every call.
//
//   cmake --preset release && cmake --build --preset release && ./build/release/UpdatePhaseBench
//
// Counters: per_component_frame (the figure to watch; target at most 5 ns at 10k components) and
// allocs_per_frame (must be 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// The replacement new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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
    const uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        engine.Step(kFrame);
    }
    const uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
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
