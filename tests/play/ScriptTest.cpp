// Input scripts: what the parser accepts and refuses, and that every number it accepts can be
// played against the shipped level.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "play/Controls.h"
#include "play/Script.h"
#include "play/Simulator.h"
#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl::play {
namespace {

using testing::TempDir;

// The window stamps its player's input rounded down to the millisecond and the controls stamp
// theirs unrounded: a recording that holds both still reads back, each command no earlier than
// the one before it.
TEST(ScriptRecord, ACommandStampedBeforeTheLastOneIsRecordedAtTheLastOnesTime) {
    ScriptRecorder recorder;
    recorder.Record(1.0166667, "speed", "2.000");
    recorder.Record(1.016, "click", "PauseButton");  // the same step, rounded down
    recorder.Record(1.05, "camera");
    ScriptParseError error{};
    const auto commands = ParseScript(recorder.Text(), error);
    ASSERT_TRUE(commands) << error.message;
    ASSERT_EQ(commands->size(), 3u);
    EXPECT_EQ((*commands)[1].verb, "click");
    EXPECT_EQ((*commands)[1].time, (*commands)[0].time);
    EXPECT_DOUBLE_EQ((*commands)[2].time, 1.05);
}

TEST(ScriptParse, SpeedNumbersAreCheckedWholeAndFinite) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"0 speed 6", true},
        {"0 speed 1e-40", true},  // subnormal: a number all the same
        {"0 speed -0", true},
        {"0 speed 1e39", false},  // beyond the float range
        {"0 speed nan", false},
        {"0 speed inf", false},
        {"0 speed 3abc", false},
        {"0 speed", false},
        {"inf speed 1", false},
        {"-1 speed 1", false},
        // A NaN time would hold back every later line.
        {"nan brake on", false},
        {"0 brake maybe", false},
        // A finite time far out made the run last practically for ever.
        {"1e15 wait", false},
        {"1e308 speed 5", false},
        {"604800 wait", true},  // a week: the longest a script may run
        {"604800.5 wait", false},
    };
    for (const Case& c : cases) {
        ScriptParseError err{};
        const auto parsed = ParseScript(c.text, err);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text << ": " << err.message;
        if (!c.ok) {
            EXPECT_EQ(err.line, 1) << c.text;
            EXPECT_FALSE(err.message.empty()) << c.text;
        }
    }
}

// Script files are read only when regular and bounded: a FIFO blocked for ever, /dev/zero read
// until memory ran out, a directory played as an empty script.
TEST(ScriptLoad, OnlyARegularFileIsRead) {
    COMMUTER_NATIVE_ONLY("node's file system has no FIFOs");
    TempDir dir;
    const std::filesystem::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(dir.path() / "good.txt") << "0 speed 6\n1 brake on\n";
    std::ofstream(dir.path() / "bad.txt") << "0 speed 6\n1 fly\n";
    struct Case {
        std::string path;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {(dir.path() / "good.txt").string(), ""},
        {fifo.string(), ": it is a FIFO, not a regular file"},
        {"/dev/zero", ": it is a character device, not a regular file"},
        {dir.path().string(), ": it is a directory, not a regular file"},
        {(dir.path() / "missing.txt").string(), ": No such file or directory"},
        {(dir.path() / "bad.txt").string(), "script line 2: unknown command 'fly'"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto commands = LoadScript(c.path, error);
        if (*c.error == '\0') {
            ASSERT_TRUE(commands.has_value()) << c.path << ": " << error;
            EXPECT_EQ(commands->size(), 2u);
            continue;
        }
        EXPECT_FALSE(commands.has_value()) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A subnormal speed used to pass the check and then abort the program when it was applied.
TEST(ScriptPlay, ASubnormalSpeedReachesTheSliderOfTheShippedLevel) {
    TempDir dir;
    ScriptParseError err{};
    auto commands = ParseScript("0.1 click ObjectiveOkButton\n4 speed 1e-40\n6 speed 3\n", err);
    ASSERT_TRUE(commands) << err.message;
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = 1;
    o.script = std::move(*commands);
    o.maxSeconds = 8.0;
    bool sawTiny = false;
    float last = -1.0f;
    o.onFrame = [&](Engine& e) {
        last = CurrentSpeedSetting(e);
        sawTiny = sawTiny || (last > 0.0f && last < 1e-30f);
    };
    std::ostringstream out;
    RunSimulation(o, out);
    EXPECT_TRUE(sawTiny) << out.str();
    EXPECT_FLOAT_EQ(last, 3.0f) << out.str();
}

}  // namespace
}  // namespace cl::play
