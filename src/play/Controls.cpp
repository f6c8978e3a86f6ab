#include "play/Controls.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "content/SceneBuilders.h"
#include "content/SettingsParts.h"
#include "level_ui/DrivingHints.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/ads/AdService.h"
#include "platform/core/CharConv.h"
#include "platform/ui/Ui.h"
#include "play/Script.h"

namespace cl::play {

namespace {

// The engine's recorder of the controls it was given.
struct ControlsRecording : EngineSystem {
    explicit ControlsRecording(Engine&) {}
    ScriptRecorder* recorder = nullptr;
};

void Record(Engine& engine, std::string verb, std::string argument = {}) {
    const ControlsRecording* recording = engine.FindSystem<ControlsRecording>();
    if (recording != nullptr && recording->recorder != nullptr) {
        recording->recorder->Record(engine.time().unscaledTime, std::move(verb),
                                    std::move(argument));
    }
}

// Three decimals are kept, so 0.12345 is recorded as 0.123 while the slider is sent the full
// value.
std::string NumberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

bool Click(Engine& engine, std::string_view objectName);

// Searches depth first with parents before children, so among equal names the first in that order
// wins. An inactive object hides its whole subtree.
GameObject* FindActiveByName(GameObject& go, std::string_view name) {
    if (!go.activeInHierarchy()) {
        return nullptr;
    }
    if (go.name() == name) {
        return &go;
    }
    for (int i = 0; i < go.childCount(); ++i) {
        if (GameObject* found = FindActiveByName(*go.GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject* FindActive(Engine& engine, std::string_view name) {
    for (Scene* s : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        // A name with a slash, such as Canvas/Content/Level3/Button, is taken as a path; one
        // without is searched for at any depth. The active scene comes first and wins over the
        // persistent one.
        if (name.find('/') != std::string_view::npos) {
            GameObject* go = s->Find(name);
            if (go != nullptr && go->activeInHierarchy()) {
                return go;
            }
            continue;
        }
        for (int i = 0; i < s->rootCount(); ++i) {
            if (GameObject* found = FindActiveByName(*s->GetRoot(i), name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The first active object of that name decides: if it has no Button the result is null, even when
// another object of the same name has one.
Button* ActiveButton(Engine& engine, std::string_view name) {
    GameObject* go = FindActive(engine, name);
    return go ? go->GetComponent<Button>() : nullptr;
}

// Keys follow the screen: while a dialog screen or the objective card is up, the driving and
// camera keys do nothing. Releasing a held key always goes through, so nothing stays pressed.
bool DrivingBlocked() {
    const LevelsUIManager* ui = LevelsUIManager::instance.Get();
    return ui != nullptr && ui->BlocksDrivingInput();
}

// Tests only that the slider is visible in the tree; whether it is interactable is checked by
// UiSystem at delivery.
Slider* ActiveSlider(const Ref<Slider>& s) {
    Slider* slider = s.Get();
    return slider && slider->gameObject().activeInHierarchy() ? slider : nullptr;
}

}  // namespace

bool IsRecording(Engine& engine) {
    const ControlsRecording* recording = engine.FindSystem<ControlsRecording>();
    return recording != nullptr && recording->recorder != nullptr;
}

void SetRecorder(Engine& engine, ScriptRecorder* recorder) {
    if (recorder == nullptr && engine.FindSystem<ControlsRecording>() == nullptr) {
        return;  // nothing recorded: no system made for it
    }
    engine.System<ControlsRecording>().recorder = recorder;
}

bool SetSpeed(Engine& engine, float value) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    Slider* s = ui && !DrivingBlocked() ? ActiveSlider(ui->speedSlider) : nullptr;
    if (s == nullptr) {
        return false;
    }
    // The value goes out unclamped and the slider limits it on delivery. With a range of 0 to 1, a
    // request for 1.5 is recorded as 1.500 and sets the slider to 1.
    engine.System<UiSystem>().PostSliderValue(*s, value);
    Record(engine, "speed", NumberText(value));
    return true;
}

float CurrentSpeedSetting(Engine&) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    Slider* s = ui ? ui->speedSlider.Get() : nullptr;
    return s ? s->value() : 0.0f;
}

// Builds on the value the slider has now, without changes still in the queue: at 3, two nudges of
// +1 before delivery both ask for 4.
bool NudgeSpeed(Engine& engine, float delta) {
    return SetSpeed(engine, CurrentSpeedSetting(engine) + delta);
}

bool SetBrake(Engine& engine, bool pressed) {
    if (pressed && DrivingBlocked()) {
        return false;
    }
    Button* b = ActiveButton(engine, content::names::kBrakeButton);
    if (b == nullptr) {
        return false;
    }
    if (pressed) {
        engine.System<UiSystem>().PostPointerDown(*b);
    } else {
        engine.System<UiSystem>().PostPointerUp(*b);
    }
    Record(engine, "brake", pressed ? "on" : "off");
    return true;
}

bool SetTurn(Engine& engine, int direction) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    const bool blocked = direction != 0 && DrivingBlocked();
    Slider* s = ui && !blocked ? ActiveSlider(ui->turnSlider) : nullptr;
    if (s == nullptr) {
        return false;
    }
    // Only the sign counts, so 5 is sent as 1 and -3 as -1. Zero is marked as a release, which
    // lets it pass the input gate at delivery.
    engine.System<UiSystem>().PostSliderValue(*s,
                                              float(direction < 0   ? -1
                                                    : direction > 0 ? 1
                                                                    : 0),
                                              direction == 0);
    Record(engine, "turn", direction < 0 ? "left" : direction > 0 ? "right" : "none");
    return true;
}

bool OpenDoors(Engine& engine) {
    if (DrivingBlocked()) {
        return false;
    }
    // Click is used instead of ClickByName so that the action is recorded once, under its own
    // verb. The hint is given only when no usable button was found, not when a screen blocks
    // driving.
    if (!Click(engine, content::names::kOpenDoorButton)) {
        DrivingHints::DoorsRefused();  // the player is told why nothing opened
        return false;
    }
    Record(engine, "open-doors");
    return true;
}

// The chain stops at the first false, so the record is made only after the click was queued; the
// comma expression then supplies the true that is returned.
bool CloseDoors(Engine& engine) {
    return !DrivingBlocked() && Click(engine, content::names::kCloseDoorButton) &&
           (Record(engine, "close-doors"), true);
}

bool ChangeCamera(Engine& engine) {
    return !DrivingBlocked() && Click(engine, content::names::kCameraButton) &&
           (Record(engine, "camera"), true);
}

bool TogglePause(Engine& engine) {
    // On the pause screen the key resumes, on the settings over it the key goes back to it; over
    // any other screen it belongs to that screen. The objective card is no screen of that kind:
    // the level can be paused under it.
    const LevelsUIManager* ui = LevelsUIManager::instance.Get();
    const bool ok =
        Click(engine, content::names::kResumeButton) ||
        (ui != nullptr && ui->getScreenObject(ScreenName::SettingsScreen) != nullptr &&
         ui->getScreenObject(ScreenName::SettingsScreen)->activeInHierarchy() &&
         Click(engine, content::names::kCloseSettings)) ||
        (!(ui != nullptr && ui->ScreenIsUp()) && Click(engine, content::names::kPauseButton));
    if (ok) {
        Record(engine, "pause");
    }
    return ok;
}

bool ClickByName(Engine& engine, std::string_view objectName) {
    if (!Click(engine, objectName)) {
        return false;
    }
    Record(engine, "click", std::string(objectName));
    return true;
}

bool SlideByName(Engine& engine, std::string_view objectName, float value) {
    GameObject* go = FindActive(engine, objectName);
    Slider* s = go ? go->GetComponent<Slider>() : nullptr;
    if (s == nullptr || !s->interactable) {
        return false;
    }
    engine.System<UiSystem>().PostSliderValue(*s, value);
    Record(engine, "slide", std::string(objectName) + " " + NumberText(value));
    return true;
}

bool SetAdBehaviour(Engine& engine, std::string_view kind) {
    AdScript& script = Ads(engine).script;
    using V = AdScript::Video;
    // This kind changes only the init setting and the others only the video setting, so each
    // leaves the other setting as it was.
    if (kind == "none") {
        script.init = AdScript::Init::Never;
    } else if (kind == "complete" || kind == "fail" || kind == "close" || kind == "twice") {
        script.video = kind == "complete" ? V::Complete
                       : kind == "fail"   ? V::Fail
                       : kind == "close"  ? V::Close
                                          : V::Twice;
    } else {
        return false;
    }
    Record(engine, "ads", std::string(kind));
    return true;
}

std::optional<StoredValue> ParseStored(std::string_view text) {
    const auto space = text.find(' ');
    if (space == 0 || space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = text.substr(0, space);
    std::string_view number = text.substr(space + 1);
    while (!number.empty() && number.front() == ' ') {
        number.remove_prefix(1);
    }
    const char* first = number.data();
    const char* last = first + number.size();
    if (number.find_first_of(".eE") == std::string_view::npos) {
        int32_t i = 0;
        const auto r = std::from_chars(first, last, i);
        if (r.ec != std::errc() || r.ptr != last) {
            return std::nullopt;
        }
        return StoredValue{std::string(key), i};
    }
    float f = 0.0f;
    const auto r = FromChars(first, last, f);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(f)) {
        return std::nullopt;
    }
    return StoredValue{std::string(key), f};
}

std::string FormatStored(const StoredValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v.value)) {
        return v.key + " " + std::to_string(*i);
    }
    char buf[48];
    // The decimal point is printed even for whole floats, so 2.0 becomes 2.000 and ParseStored
    // reads it back as a float and not as an integer.
    std::snprintf(buf, sizeof buf, "%.3f", double(std::get<float>(v.value)));
    return v.key + " " + buf;
}

bool StoreValue(Engine& engine, std::string_view text) {
    const auto v = ParseStored(text);
    if (!v) {
        return false;
    }
    auto& prefs = engine.System<PrefStore>();
    if (const auto* i = std::get_if<int32_t>(&v->value)) {
        prefs.SetInt(v->key, *i);
    } else {
        prefs.SetFloat(v->key, std::get<float>(v->value));
    }
    // Records the parsed value and not the typed text, so extra spaces disappear and 0.5 is
    // written as 0.500.
    Record(engine, "store", FormatStored(*v));
    return true;
}

namespace {
bool Click(Engine& engine, std::string_view objectName) {
    // A button that cannot be used is refused here, so the caller learns of it at once; UiSystem
    // checks again at delivery, since the button may change in between. Recording is left to the
    // callers.
    Button* b = ActiveButton(engine, objectName);
    if (b == nullptr || !b->interactable) {
        return false;
    }
    engine.System<UiSystem>().PostClick(*b);
    return true;
}
}  // namespace

}  // namespace cl::play
