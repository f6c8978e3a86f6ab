#include "play/Controls.h"

#include <cstdio>

#include "content/SceneBuilders.h"
#include "level_ui/DrivingHints.h"
#include "level_ui/LevelsUIManager.h"
#include "platform/ui/Ui.h"
#include "play/Script.h"

namespace cl::play {

namespace {

ScriptRecorder* g_recorder = nullptr;

void Record(Engine& engine, std::string verb, std::string argument = {}) {
    if (g_recorder != nullptr) {
        g_recorder->Record(engine.time().unscaledTime, std::move(verb), std::move(argument));
    }
}

std::string NumberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

bool Click(Engine& engine, std::string_view objectName);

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

Slider* ActiveSlider(const Ref<Slider>& s) {
    Slider* slider = s.Get();
    return slider && slider->gameObject().activeInHierarchy() ? slider : nullptr;
}

}  // namespace

void SetRecorder(ScriptRecorder* recorder) {
    g_recorder = recorder;
}

bool SetSpeed(Engine& engine, float value) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    Slider* s = ui && !DrivingBlocked() ? ActiveSlider(ui->speedSlider) : nullptr;
    if (s == nullptr) {
        return false;
    }
    engine.System<UiSystem>().PostSliderValue(*s, value);
    Record(engine, "speed", NumberText(value));
    return true;
}

float CurrentSpeedSetting(Engine&) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    Slider* s = ui ? ui->speedSlider.Get() : nullptr;
    return s ? s->value() : 0.0f;
}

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
    engine.System<UiSystem>().PostSliderValue(*s, float(direction < 0   ? -1
                                                        : direction > 0 ? 1
                                                                        : 0));
    Record(engine, "turn", direction < 0 ? "left" : direction > 0 ? "right" : "none");
    return true;
}

bool OpenDoors(Engine& engine) {
    if (DrivingBlocked()) {
        return false;
    }
    if (!Click(engine, content::names::kOpenDoorButton)) {
        DrivingHints::DoorsRefused();  // the player is told why nothing opened
        return false;
    }
    Record(engine, "open-doors");
    return true;
}

bool CloseDoors(Engine& engine) {
    return !DrivingBlocked() && Click(engine, content::names::kCloseDoorButton) &&
           (Record(engine, "close-doors"), true);
}

bool ChangeCamera(Engine& engine) {
    return !DrivingBlocked() && Click(engine, content::names::kCameraButton) &&
           (Record(engine, "camera"), true);
}

bool TogglePause(Engine& engine) {
    // On the pause screen the key resumes; over any other screen it belongs to that screen.
    const bool ok = Click(engine, content::names::kResumeButton) ||
                    (!DrivingBlocked() && Click(engine, content::names::kPauseButton));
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

namespace {
bool Click(Engine& engine, std::string_view objectName) {
    Button* b = ActiveButton(engine, objectName);
    if (b == nullptr || !b->interactable) {
        return false;
    }
    engine.System<UiSystem>().PostClick(*b);
    return true;
}
}  // namespace

}  // namespace cl::play
