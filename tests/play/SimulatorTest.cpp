// The simulator's verdict on saving is the state the run ends in.

#include "play/Simulator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/prefs/PrefStore.h"
#include "support/EngineFixture.h"

namespace cl::play {
namespace {

namespace fs = std::filesystem;

// A save fails in the middle of the run and the shutdown save then succeeds: nothing is lost, so
// the run must not say "could not be saved" (it did, and exited 3).
TEST(Simulator, ASaveThatFailedAndWasThenWrittenIsNotReportedAsLost) {
    testing::TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path temp = data / ("prefs.json.tmp-" + std::to_string(::getpid()));
    SimOptions o;
    o.session.dataDir = data.string();
    o.session.level = 1;
    o.autopilot.level = 1;
    o.autopilot.stopAfterLevel = 1;
    o.maxSeconds = 3.0;
    int frame = 0;
    bool failed = false;
    o.onFrame = [&](Engine& engine) {
        PrefStore& prefs = engine.System<PrefStore>();
        ++frame;
        if (frame == 2) {
            fs::create_directory(temp);  // the next write of the temp file fails
            prefs.SetInt("SimulatorTestValue", 1);
        } else if (frame == 3) {
            failed = prefs.saveFailed();
            fs::remove(temp);
        }
    };
    std::ostringstream out;
    const int status = RunSimulation(o, out);
    ASSERT_TRUE(failed) << "the save in the middle of the run did not fail";
    EXPECT_NE(status, 3) << out.str();
    EXPECT_EQ(out.str().find("could not be saved"), std::string::npos) << out.str();
    EngineConfig config;
    config.dataDir = data.string();
    Engine again(config);
    EXPECT_EQ(again.System<PrefStore>().GetInt("SimulatorTestValue"), 1);
}

}  // namespace
}  // namespace cl::play
