// Plays all twelve levels headless, from the consent screen on a fresh store, with the autopilot,
// and reports simulated seconds per wall second and frames per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "play/Simulator.h"

namespace {

void BM_PlayTheWholeLine(benchmark::State& state) {
    for (auto _ : state) {
        const auto dir = std::filesystem::temp_directory_path() / "commuter-simbench";
        std::filesystem::remove_all(dir);
        cl::play::SimOptions o;
        o.session.dataDir = dir.string();
        o.all = true;
        std::ostringstream out;
        cl::play::SimSummary summary;
        const auto start = std::chrono::steady_clock::now();
        if (cl::play::RunSimulation(o, out, &summary) != 0) {
            state.SkipWithError("the autopilot did not complete every level");
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["levels"] = double(summary.levels.size());
        state.counters["simulated_s"] = summary.simulatedSeconds;
        state.counters["sim_s_per_wall_s"] = summary.simulatedSeconds / wall;
        state.counters["frames_per_s"] = double(summary.frames) / wall;
        std::filesystem::remove_all(dir);
    }
}
BENCHMARK(BM_PlayTheWholeLine)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
