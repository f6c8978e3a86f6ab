// What the simulator prints: by default the per-level lines and nothing of the game's own trace
// (marker lines such as "HAAAAAAAAWWWWWWWWWWWWWW", "right" on every frame of a turn); with
// --verbose the trace comes back, every line of it still logged.

#include <gtest/gtest.h>

#include <sstream>

#include "play/Simulator.h"
#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl::play {
namespace {

using testing::TempDir;

struct Printed {
    std::string out, err;
};

Printed PlayLevelOne(bool verbose) {
    TempDir dir;
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = 1;
    o.autopilot.level = 1;
    o.autopilot.stopAfterLevel = 1;
    if (verbose) {  // as commuter-sim's --verbose sets them
        o.quiet = false;
        o.verbose = true;
    }
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    const int code = RunSimulation(o, out);
    Printed p{out.str(), ::testing::internal::GetCapturedStderr()};
    Log::SetQuiet(false);
    Log::SetVerbose(false);
    EXPECT_EQ(code, 0) << p.out;
    return p;
}

TEST(SimulatorOutput, MarkerLinesAreShownOnlyWithVerbose) {
    COMMUTER_NATIVE_ONLY(
        "gtest captures stderr by swapping file descriptor 2, which emscripten's stderr bypasses");
    const char* markers[] = {"HAAAAAAAAWWWWWWWWWWWWWW", "WHY YOU DOING THIS",
                             "Plugins Initialized Successfully.....!!!", "[debug] right\n"};

    const Printed quiet = PlayLevelOne(false);
    EXPECT_NE(quiet.out.find("level 1: complete"), std::string::npos) << quiet.out;
    for (const char* m : markers) {
        EXPECT_EQ(quiet.out.find(m), std::string::npos) << m;
        EXPECT_EQ(quiet.err.find(m), std::string::npos) << m;
    }
    EXPECT_EQ(quiet.err.find("[debug]"), std::string::npos) << quiet.err.substr(0, 2000);
    EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err.substr(0, 2000);

    // Level 1 has a right turn, so the per-frame "right" lines are among them. (A level started
    // directly does not start the ad service, so its line is not expected here.)
    const Printed verbose = PlayLevelOne(true);
    for (const char* m : {markers[0], markers[1], markers[3]}) {
        EXPECT_NE(verbose.err.find(m), std::string::npos) << m;
    }
    EXPECT_EQ(verbose.out.find("[debug]"), std::string::npos) << "the trace goes to stderr";
}

}  // namespace
}  // namespace cl::play
