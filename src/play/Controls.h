#pragma once
// The player's controls as the window's keys and the scripts name them, mapped onto the widgets
// a player would touch: the speed slider, the brake button, the turn slider, the door buttons, the
// camera button and pause. Every action is queued through UiSystem, exactly like a click.
//
// Keys follow the screen: while a dialog screen (pause, an offer, an end screen) or the level's
// objective card is up, the driving controls, the camera and pause answer false and do nothing;
// releasing the brake or centring the turn always goes through, and on the pause screen pause
// resumes.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace cl::play {

class ScriptRecorder;

// While set, every control given to this engine through the functions below is also written to
// the recorder, stamped with the engine's unscaled time, so a run can be replayed exactly. The
// recorder is the session's: Session::SetRecorder sets it on every engine the session boots.
void SetRecorder(Engine& engine, ScriptRecorder* recorder);
// Whether the controls given to this engine are being recorded.
[[nodiscard]] bool IsRecording(Engine& engine);

// Sets the speed slider (clamped to its range). False when there is no active speed slider.
bool SetSpeed(Engine& engine, float value);
// Adds to the speed slider's value.
bool NudgeSpeed(Engine& engine, float delta);
[[nodiscard]] float CurrentSpeedSetting(Engine& engine);
// Holds or releases the brake.
bool SetBrake(Engine& engine, bool pressed);
// Holds the turn slider left (-1), right (+1) or centres it (0).
bool SetTurn(Engine& engine, int direction);
bool OpenDoors(Engine& engine);
bool CloseDoors(Engine& engine);
bool ChangeCamera(Engine& engine);
// Pause when playing, resume when paused.
bool TogglePause(Engine& engine);
// Clicks the active button whose object has this name (first found, pre-order over the active
// scene and the persistent one). False when there is none.
bool ClickByName(Engine& engine, std::string_view objectName);

// Sets the active, interactable slider whose object has this name (found as ClickByName finds
// buttons). False when there is none.
bool SlideByName(Engine& engine, std::string_view objectName, float value);

// How the advertising service behaves from now on: complete, fail, close, twice (the rewarded
// videos) or none (initialisation never succeeds). False for another word.
bool SetAdBehaviour(Engine& engine, std::string_view kind);

// "<key> <number>": a number with a decimal point or exponent is a float, otherwise an int.
struct StoredValue {
    std::string key;
    PrefValue value;
};
[[nodiscard]] std::optional<StoredValue> ParseStored(std::string_view text);
[[nodiscard]] std::string FormatStored(const StoredValue& v);
// Writes a stored value, as a damaged or edited preference file would hold it.
bool StoreValue(Engine& engine, std::string_view text);

}  // namespace cl::play
