#pragma once
// Records the player's input as a timed script (src/play/Script.h), so a window session can be
// replayed exactly by the headless simulator.
//
// Times are the engine's unscaled time before the step that delivers the input (the clock the
// simulator replays by), rounded down to the millisecond with half a millisecond to spare: the
// script player applies a command once its time has come, so it lands in the same 1/60 s step.
//
// Keys map onto the script's verbs directly. Pointer input is named by what it drives, through
// the game's object names: the speed slider records "speed" (with the value the slider took), the
// turn slider "turn left|right|none", the brake button "brake on|off"; any other button's click
// records "click <name>". Other sliders have no script command and are not recorded (logged once
// each).

#include <set>
#include <string>

#include "platform/core/Engine.h"
#include "play/Script.h"

namespace cl::frontend {

class InputRecorder {
public:
    // `now` for every call: the session time of the next engine step.
    void Key(double now, std::string verb, std::string argument = {});
    // The speed setting was changed by the player; its value is read after the next step.
    void SpeedChanged(double now);
    // From PointerInput::onPosted.
    void Pointer(double now, std::string_view kind, GameObject& widget, float value,
                 float normalizedValue);
    // After each engine step: records a pending speed change with the value the slider took.
    void AfterStep(float speedSetting);

    [[nodiscard]] const play::ScriptRecorder& script() const { return script_; }
    // The same script, for the controls the autopilot gives (play::SetRecorder on the engine).
    [[nodiscard]] play::ScriptRecorder& script() { return script_; }
    [[nodiscard]] static double ScriptTime(double now);

private:
    play::ScriptRecorder script_;
    bool speedPending_ = false;
    double speedTime_ = 0.0;
    std::set<std::string> unrecordable_;
};

}  // namespace cl::frontend
