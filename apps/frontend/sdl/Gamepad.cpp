#include "sdl/Gamepad.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace cl::frontend {

namespace {

// Applies the press/release thresholds to one direction of an axis.
void Latch(bool& on, float amount) {
    if (amount >= GamepadMapper::kPress) {
        on = true;
    } else if (amount < GamepadMapper::kRelease) {
        on = false;
    }
}

}  // namespace

GamepadMapper::~GamepadMapper() {
    for (auto& [id, controller] : opened_) {
        SDL_GameControllerClose(controller);
    }
}

void GamepadMapper::Axis(Pad& pad, SDL_GameControllerAxis axis, float value) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            Latch(pad.stickLeft, -value);
            Latch(pad.stickRight, value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // up is negative
            Latch(pad.stickUp, -value);
            Latch(pad.stickDown, value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            Latch(pad.leftTrigger, value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Latch(pad.rightTrigger, value);
            break;
        default:
            break;
    }
}

bool GamepadMapper::Handle(const SDL_Event& e, std::vector<Action>& pressed) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; every later event names the instance id.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c == nullptr) {
                Log::Warning("Gamepad: cannot open controller ", e.cdevice.which, ": ",
                             SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (opened_.count(id) > 0) {
                SDL_GameControllerClose(c);  // reported twice (at start-up and as a new device)
                return true;
            }
            opened_[id] = c;
            const char* name = SDL_GameControllerName(c);
            Log::Info("Gamepad: ", name != nullptr ? name : "controller", " connected");
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            pads_.erase(e.cdevice.which);
            if (auto it = opened_.find(e.cdevice.which); it != opened_.end()) {
                SDL_GameControllerClose(it->second);
                opened_.erase(it);
                Log::Info("Gamepad: controller disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const float value = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            Axis(pads_[e.caxis.which], SDL_GameControllerAxis(e.caxis.axis), value);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) {
                return true;
            }
            Pad& pad = pads_[e.cbutton.which];
            const bool was = pad.buttons[e.cbutton.button];
            pad.buttons[e.cbutton.button] = down;
            if (down && !was) {
                switch (e.cbutton.button) {
                    case SDL_CONTROLLER_BUTTON_X:
                        pressed.push_back(Action::OpenDoors);
                        break;
                    case SDL_CONTROLLER_BUTTON_Y:
                        pressed.push_back(Action::CloseDoors);
                        break;
                    case SDL_CONTROLLER_BUTTON_BACK:
                        pressed.push_back(Action::Camera);
                        break;
                    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
                        pressed.push_back(Action::CabView);
                        break;
                    case SDL_CONTROLLER_BUTTON_START:
                        pressed.push_back(Action::Pause);
                        break;
                    default:
                        break;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

bool GamepadMapper::Held(Action a) const {
    return std::any_of(pads_.begin(), pads_.end(), [a](const auto& entry) {
        const Pad& p = entry.second;
        const auto& b = p.buttons;
        switch (a) {
            case Action::Faster:
                return p.rightTrigger || p.stickUp || b[SDL_CONTROLLER_BUTTON_DPAD_UP];
            case Action::Slower:
                return p.stickDown || b[SDL_CONTROLLER_BUTTON_DPAD_DOWN];
            case Action::Brake:
                return p.leftTrigger || b[SDL_CONTROLLER_BUTTON_B];
            case Action::TurnLeft:
                return p.stickLeft || b[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] ||
                       b[SDL_CONTROLLER_BUTTON_DPAD_LEFT];
            case Action::TurnRight:
                return p.stickRight || b[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] ||
                       b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT];
            default:
                return false;
        }
    });
}

void GamepadMapper::ReleaseAll() {
    pads_.clear();
}

std::string_view GamepadMapper::ButtonsText(Action a) {
    switch (a) {
        case Action::Faster:
            return "RT / stick up";
        case Action::Slower:
            return "Stick down";
        case Action::TurnLeft:
            return "Stick left / LB";
        case Action::TurnRight:
            return "Stick right / RB";
        case Action::Brake:
            return "LT / B";
        case Action::OpenDoors:
            return "X";
        case Action::CloseDoors:
            return "Y";
        case Action::Camera:
            return "Back";
        case Action::CabView:
            return "Right stick press";
        case Action::Pause:
            return "Start";
        case Action::Screenshot:
            return "";
    }
    return "";
}

}  // namespace cl::frontend
