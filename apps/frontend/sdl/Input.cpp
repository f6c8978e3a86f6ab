#include "sdl/Input.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "play/Controls.h"
#include "play/MenuKeys.h"

namespace cl::frontend {

namespace {

constexpr int64_t kMousePointer = 0;
// The level selection's scroll buttons.
constexpr const char* kScrollLeft = "ScrollLeft";
constexpr const char* kScrollRight = "ScrollRight";

}  // namespace

void InputMapper::NudgeSpeed(int direction) {
    if (play::NudgeSpeed(engine_, float(direction)) && recorder_ != nullptr &&
        !play::IsRecording(engine_)) {
        recorder_->SpeedChanged(Now());
    }
}

bool InputMapper::StepTurn(int direction) {
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    const Slider* s = ui ? ui->turnSlider.Get() : nullptr;
    if (s == nullptr || !s->gameObject().activeInHierarchy()) {
        return false;
    }
    const int now = s->value() < -0.5f ? -1 : s->value() > 0.5f ? 1 : 0;
    const int next = std::clamp(now + direction, -1, 1);
    if (next != now && play::SetTurn(engine_, next)) {
        Record("turn", next < 0 ? "left" : next > 0 ? "right" : "none");
    }
    return true;
}

void InputMapper::ScrollLevels(int direction) {
    const char* name = direction < 0 ? kScrollLeft : kScrollRight;
    if (play::ClickByName(engine_, name)) {
        Record("click", name);
    }
}

void InputMapper::ApplyHeld() {
    const bool brake = Holds(Action::Brake);
    if (brake != brake_) {
        brake_ = brake;
        if (play::SetBrake(engine_, brake)) {
            Record("brake", brake ? "on" : "off");
        }
    }
    const bool left = Holds(Action::TurnLeft), right = Holds(Action::TurnRight);
    // Without a turn slider (the level selection) the same controls scroll the level strip.
    if (left && !left_ && !StepTurn(-1)) {
        ScrollLevels(-1);
    }
    if (right && !right_ && !StepTurn(1)) {
        ScrollLevels(1);
    }
    left_ = left;
    right_ = right;
    const bool faster = Holds(Action::Faster), slower = Holds(Action::Slower);
    const int direction = faster == slower ? 0 : (faster ? 1 : -1);
    if (direction != speedDirection_) {
        speedDirection_ = direction;
        speedHeldFor_ = 0.0;
        if (direction != 0) {
            NudgeSpeed(direction);  // a tap moves one unit at once
        }
    }
}

void InputMapper::BeforeStep(double dt) {
    if (AdOverlay::Holds(Ads(engine_))) {
        if (!overlayHeld_) {
            overlayHeld_ = true;
            ReleaseEverything();  // what was held when the ad came up lets go
        }
        return;
    }
    overlayHeld_ = false;
    if (speedDirection_ == 0) {
        return;
    }
    speedHeldFor_ += dt;
    const double interval = 1.0 / kSpeedUnitsPerSecond;
    // A small allowance so float steps of 1/60 s add up to the interval when they should.
    while (speedHeldFor_ >= interval - 1e-9) {
        speedHeldFor_ -= interval;
        NudgeSpeed(speedDirection_);
    }
}

void InputMapper::BeforeDraw(const WidgetList& widgets) {
    Button* held = nullptr;
    if (brake_) {
        for (const WidgetEntry& e : widgets.entries()) {
            if (e.button != nullptr && e.object->name() == content::names::kBrakeButton) {
                held = e.button;
                break;
            }
        }
    }
    pointers_.SetHeldElsewhere(held);
}

void InputMapper::Press(Action a) {
    switch (a) {
        case Action::OpenDoors:
            if (play::OpenDoors(engine_)) {
                Record("open-doors");
            }
            break;
        case Action::CloseDoors:
            if (play::CloseDoors(engine_)) {
                Record("close-doors");
            }
            break;
        case Action::Camera:
            cabView_ = false;
            if (play::ChangeCamera(engine_)) {
                Record("camera");
            }
            break;
        case Action::CabView:
            cabView_ = !cabView_;  // the window's own view: nothing for the game to replay
            break;
        case Action::Pause:
            if (play::TogglePause(engine_)) {
                Record("pause");
            }
            break;
        case Action::Screenshot:
            screenshotRequested_ = true;
            break;
        default:
            break;
    }
}

// Esc and Backspace go back on a menu screen, Enter presses its main button. The press goes
// through the button, so it is gated and recorded like a tap and replays as the same click.
bool InputMapper::MenuKey(SDL_Keycode key) {
    const bool back = key == SDLK_ESCAPE || key == SDLK_BACKSPACE;
    const bool confirm = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (!back && !confirm) {
        return false;
    }
    const std::string target = back ? play::BackTarget(engine_) : play::ConfirmTarget(engine_);
    if (target.empty() || !(back ? play::Back(engine_) : play::Confirm(engine_))) {
        return false;
    }
    Record("click", target);
    return true;
}

void InputMapper::OnKey(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat != 0) {
        return;  // held keys act at their own rate (BeforeStep)
    }
    if (down && MenuKey(k.keysym.sym)) {
        return;  // a menu took the key; in a level Esc goes on to the pause
    }
    const std::optional<Action> action = bindings_.ActionFor(k.keysym.sym);
    if (!action) {
        return;
    }
    switch (*action) {
        case Action::Faster:
        case Action::Slower:
        case Action::TurnLeft:
        case Action::TurnRight:
        case Action::Brake:
            keyHeld_[size_t(*action)] = down;
            ApplyHeld();
            break;
        default:
            if (down) {
                Press(*action);
            }
            break;
    }
}

void InputMapper::PointerDown(int64_t id, glm::vec2 windowPoint) {
    const glm::vec2 ref = ToReference(windowPoint);
    const SimulatedAdService& ads = Ads(engine_);
    if (overlay_.Captures(ads, ref)) {
        overlay_.PointerDown(ads, ref);
        overlayPointers_.insert(id);
        return;
    }
    pointers_.Down(engine_, *widgets_, id, ref);
}

void InputMapper::PointerUp(int64_t id, glm::vec2 windowPoint) {
    const glm::vec2 ref = ToReference(windowPoint);
    if (overlayPointers_.erase(id) > 0) {
        overlay_.PointerUp(Ads(engine_), ref);
        return;
    }
    pointers_.Up(engine_, id, ref);
}

void InputMapper::PointerMove(int64_t id, glm::vec2 windowPoint) {
    pointers_.Move(engine_, id, ToReference(windowPoint));
}

void InputMapper::ReleaseEverything() {
    pointers_.ReleaseAll(engine_);
    overlayPointers_.clear();
    keyHeld_.fill(false);
    gamepad_.ReleaseAll();
    ApplyHeld();
}

bool InputMapper::TakeScreenshotRequest() {
    const bool requested = screenshotRequested_;
    screenshotRequested_ = false;
    return requested;
}

bool InputMapper::ToOverlay(const SDL_Event& e) {
    SimulatedAdService& ads = Ads(engine_);
    if (!AdOverlay::Holds(ads)) {
        overlayHeld_ = false;
        return false;
    }
    if (!overlayHeld_) {
        overlayHeld_ = true;
        ReleaseEverything();
    }
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.repeat == 0) {
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    overlay_.Key(ads, true);
                } else if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE) {
                    overlay_.Key(ads, false);
                } else if (bindings_.ActionFor(key) == Action::Screenshot) {
                    screenshotRequested_ = true;  // the window's own, nothing for the game
                }
            }
            return true;
        case SDL_KEYUP:
        case SDL_MOUSEWHEEL:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return true;  // nothing under the overlay hears them
        default:
            return false;  // pointers go to the overlay below; window and device events as ever
    }
}

void InputMapper::Handle(const SDL_Event& e, const WidgetList& widgets, glm::vec2 windowSize) {
    widgets_ = &widgets;
    windowSize_ = windowSize;
    if (ToOverlay(e)) {
        return;
    }
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ReleaseEverything();  // keys released elsewhere never reach us
            } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                mouseInside_ = false;
            } else if (e.window.event == SDL_WINDOWEVENT_ENTER) {
                mouseInside_ = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                mouse_ = {float(e.motion.x), float(e.motion.y)};
                mouseInside_ = true;
                PointerMove(kMousePointer, mouse_);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // Up or left shows the levels before, down or right the ones after.
            const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            const int amount = (e.wheel.x - e.wheel.y) * flip;
            if (amount != 0) {
                ScrollLevels(amount < 0 ? -1 : 1);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                const glm::vec2 p{float(e.button.x), float(e.button.y)};
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    PointerDown(kMousePointer, p);
                } else {
                    PointerUp(kMousePointer, p);
                }
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::vector<Action> pressed;
            gamepad_.Handle(e, pressed);
            ApplyHeld();
            for (Action a : pressed) {
                Press(a);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Every finger is a pointer of its own; ids stay clear of the mouse's.
            const int64_t id = int64_t(e.tfinger.fingerId) + 1;
            const glm::vec2 p = glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize_;
            if (e.type == SDL_FINGERDOWN) {
                PointerDown(id, p);
            } else if (e.type == SDL_FINGERUP) {
                PointerUp(id, p);
            } else {
                PointerMove(id, p);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace cl::frontend
