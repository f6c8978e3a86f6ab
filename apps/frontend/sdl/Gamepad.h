#pragma once
// Game controllers through SDL's game controller API, turned into the same driving controls the
// keys give (KeyBindings.h's actions):
//
//   right trigger, left stick up, d-pad up     speed up (held)
//   left stick down, d-pad down                slow down (held)
//   left trigger, B                            brake (held)
//   left stick, bumpers, d-pad left/right      turn left / right
//   X / Y                                      open / close the doors
//   Back                                       change camera
//   right stick press                          cab view on / off
//   Start                                      pause / resume
//
// Controllers come and go at any time (hot-plug): one is opened when SDL reports it, and what it
// held is let go when it is pulled out. The mapper reads only the events, so it can be driven by
// made-up events without any hardware.

#include <array>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

#include "sdl/KeyBindings.h"

namespace cl::frontend {

class GamepadMapper {
public:
    GamepadMapper() = default;
    ~GamepadMapper();
    GamepadMapper(const GamepadMapper&) = delete;
    GamepadMapper& operator=(const GamepadMapper&) = delete;

    // Takes a controller event; false for any other event. Single presses (doors, camera, pause)
    // are appended to `pressed`.
    bool Handle(const SDL_Event& e, std::vector<Action>& pressed);
    // Whether any controller holds the action (speed, turn and brake actions).
    [[nodiscard]] bool Held(Action a) const;
    // Lets go of everything held (the window lost focus).
    void ReleaseAll();
    [[nodiscard]] int connected() const { return int(opened_.size()); }
    // The controls as the controls card lists them.
    [[nodiscard]] static std::string_view ButtonsText(Action a);

    // Past this share of its travel an axis counts as pressed; back below the lower one it is
    // released again, so a stick resting near the edge does not chatter.
    static constexpr float kPress = 0.5f;
    static constexpr float kRelease = 0.35f;

private:
    struct Pad {
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
        bool stickLeft = false, stickRight = false, stickUp = false, stickDown = false;
        bool leftTrigger = false, rightTrigger = false;
    };
    void Axis(Pad& pad, SDL_GameControllerAxis axis, float value);

    std::map<SDL_JoystickID, Pad> pads_;
    std::map<SDL_JoystickID, SDL_GameController*> opened_;
};

}  // namespace cl::frontend
