/*
 * Gives a test its own engine writing to a temporary folder that is removed with the fixture, and
 * steps that engine by frame count or unscaled time.
 */
#include "support/EngineFixture.h"

#include <atomic>
#include <random>

#include "ads/PluginsInitialization.h"

namespace cl::testing {

namespace {
std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = base / ("commuter-test-" + std::to_string(rd()) + "-" + std::to_string(++counter));
        if (std::filesystem::create_directory(p)) {
            return p;
        }
    }
    return base;
}

EngineConfig FixtureConfig(const TempDir& dir) {
    EngineConfig config;
    config.dataDir = dir.path().string();
    return config;
}
}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Members are built in declaration order, so dataDir's folder exists before engine reads its path,
// and it outlives the engine on destruction.
EngineTest::EngineTest() : engine(FixtureConfig(dataDir)) {
    // The ad flags are process-wide; every test starts from a fresh process's state.
    PluginsInitialization::ResetFlags();
}

EngineTest::~EngineTest() = default;

void EngineTest::StepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        engine.Step(dt);
    }
}

void EngineTest::StepSeconds(float seconds, float dt) {
    // Half a frame comes off the target so float rounding cannot add a step: 1 s at dt 0.25 aims
    // for 0.875 and ends after four frames.
    const float end = engine.time().unscaledTime + seconds - dt * 0.5f;
    while (engine.time().unscaledTime < end) {
        engine.Step(dt);
    }
}

}  // namespace cl::testing
