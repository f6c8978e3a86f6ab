#include "InputRecorder.h"

#include <string>
#include <vector>

#include "content/SceneBuilders.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

// The recording's text for these commands, in the script format however it prints times.
std::string Expected(const std::vector<play::ScriptCommand>& commands) {
    std::string text = "# Commuter Line input recording\n";
    for (const auto& c : commands) {
        text += play::FormatCommand(c) + "\n";
    }
    return text;
}

// The simulator replays a script with the engine's unscaled clock (a float) read before each
// 1/60 s step; a command recorded for a step must be due at that step and not at the one before.
TEST(InputRecorderTest, RecordedTimesReplayInTheSameStep) {
    double clock = 0.0;  // as the engine keeps it
    float previous = -1.0f;
    for (int step = 0; step < 60 * 60 * 20; ++step) {  // twenty minutes of play
        const float now = float(clock);
        const double recorded = InputRecorder::ScriptTime(now);
        ASSERT_LE(recorded, double(now) + 1e-9) << "step " << step << " would replay late";
        ASSERT_GT(recorded, double(previous) + 1e-9) << "step " << step << " would replay early";
        // What the script file holds is the time printed with three decimals.
        const std::string text = play::FormatCommand({recorded, "camera", ""});
        ASSERT_LE(std::stod(text), double(now) + 1e-9) << text;
        previous = now;
        clock += 1.0 / 60.0;
    }
}

using InputRecorderEngineTest = testing::EngineTest;

TEST_F(InputRecorderEngineTest, PointerInputIsNamedByWhatItDrives) {
    GameObject* speed = engine.CreateObject(content::names::kSpeedSlider);
    GameObject* turn = engine.CreateObject(content::names::kTurnSlider);
    GameObject* brake = engine.CreateObject(content::names::kBrakeButton);
    GameObject* door = engine.CreateObject("OpenDoorButton");
    GameObject* volume = engine.CreateObject("SoundsSlider");
    InputRecorder r;
    r.Pointer(1.0, "down", *brake, 0, 0);
    r.Pointer(1.0, "slider", *speed, 6.5f, 0.43f);
    r.AfterStep(6.5f);
    r.Pointer(2.0, "up", *brake, 0, 0);
    r.Pointer(2.0, "click", *brake, 0, 0);  // the brake's release is its own command
    r.Pointer(3.0, "slider", *turn, -1.0f, 0.0f);
    r.Pointer(3.5, "slider", *turn, 0.0f, 0.5f);
    r.Pointer(4.0, "slider", *turn, 1.0f, 1.0f);
    r.Pointer(5.0, "down", *door, 0, 0);
    r.Pointer(5.0, "up", *door, 0, 0);
    r.Pointer(5.0, "click", *door, 0, 0);
    r.Pointer(6.0, "slider", *volume, 0.3f, 0.3f);
    r.Pointer(6.5, "slider", *volume, 0.4f, 0.4f);
    EXPECT_EQ(r.script().Text(), Expected({{0.999, "brake", "on"},
                                           {0.999, "speed", "6.5"},
                                           {1.999, "brake", "off"},
                                           {2.999, "turn", "left"},
                                           {3.499, "turn", "none"},
                                           {3.999, "turn", "right"},
                                           {4.999, "click", "OpenDoorButton"}}));
    EXPECT_EQ(log.Count("SoundsSlider has no script command"), 1);
}

TEST(InputRecorderTest, SpeedIsRecordedWithTheValueTheSliderTook) {
    InputRecorder r;
    r.SpeedChanged(1.0);
    r.SpeedChanged(1.0);  // two nudges before one step: one command with the final value
    r.AfterStep(2.0f);
    r.AfterStep(2.0f);  // nothing pending
    r.SpeedChanged(2.0);
    r.AfterStep(0.1f);
    EXPECT_EQ(r.script().Text(), Expected({{0.999, "speed", "2"}, {1.999, "speed", "0.1"}}));
}

}  // namespace
}  // namespace cl::frontend
