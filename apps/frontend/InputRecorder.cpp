#include "InputRecorder.h"

#include "content/SceneBuilders.h"
#include "platform/core/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cl::frontend {

namespace {

std::string Number(float v) {
    char buffer[32];
    // The shortest text that reads back as the same float, so a replay sets the same value.
    const auto r = ToChars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace

double InputRecorder::ScriptTime(double now) {
    // Half a millisecond below the step time, then down to the millisecond: the replaying clock
    // (a float) may read a step time a little low, and the previous step is 16 ms earlier.
    return std::max(0.0, std::floor(now * 1000.0 - 0.5) / 1000.0);
}

void InputRecorder::Key(double now, std::string verb, std::string argument) {
    script_.Record(ScriptTime(now), std::move(verb), std::move(argument));
}

void InputRecorder::SpeedChanged(double now) {
    if (!speedPending_) {
        speedTime_ = now;
    }
    speedPending_ = true;
}

void InputRecorder::AfterStep(float speedSetting) {
    if (!speedPending_) {
        return;
    }
    speedPending_ = false;
    script_.Record(ScriptTime(speedTime_), "speed", Number(speedSetting));
}

void InputRecorder::Pointer(double now, std::string_view kind, GameObject& widget, float /*value*/,
                            float normalizedValue) {
    const std::string& name = widget.name();
    if (kind == "slider") {
        if (name == content::names::kSpeedSlider) {
            SpeedChanged(now);
        } else if (name == content::names::kTurnSlider) {
            const char* side = normalizedValue < 1.0f / 3.0f   ? "left"
                               : normalizedValue > 2.0f / 3.0f ? "right"
                                                               : "none";
            Key(now, "turn", side);
        } else if (unrecordable_.insert(name).second) {
            Log::Info("Recording: the slider ", name, " has no script command; not recorded");
        }
        return;
    }
    if (name == content::names::kBrakeButton) {
        if (kind == "down") {
            Key(now, "brake", "on");
        } else if (kind == "up") {
            Key(now, "brake", "off");
        }
        return;
    }
    if (kind == "click") {
        Key(now, "click", name);
    }
}

}  // namespace cl::frontend
