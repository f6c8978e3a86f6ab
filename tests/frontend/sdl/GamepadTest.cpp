#include "sdl/Gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cl::frontend {
namespace {

SDL_Event Axis(SDL_GameControllerAxis axis, float share, SDL_JoystickID pad = 1) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = uint8_t(axis);
    e.caxis.value = int16_t(share * 32767.0f);
    return e;
}

SDL_Event Button(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 1) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = uint8_t(button);
    return e;
}

constexpr Action kHeldActions[] = {Action::Faster, Action::Slower, Action::Brake, Action::TurnLeft,
                                   Action::TurnRight};

TEST(GamepadTest, SticksTriggersAndButtonsHoldTheDrivingControls) {
    struct Case {
        const char* name;
        SDL_Event press, release;
        Action held;
    };
    const Case cases[] = {
        {"right trigger", Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f),
         Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f), Action::Faster},
        {"stick up", Axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f), Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f),
         Action::Faster},
        {"stick down", Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.9f), Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f),
         Action::Slower},
        {"left trigger", Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f),
         Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f), Action::Brake},
        {"B", Button(SDL_CONTROLLER_BUTTON_B, true), Button(SDL_CONTROLLER_BUTTON_B, false),
         Action::Brake},
        {"stick left", Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.7f),
         Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f), Action::TurnLeft},
        {"stick right", Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.7f),
         Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), Action::TurnRight},
        {"LB", Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
         Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false), Action::TurnLeft},
        {"RB", Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
         Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), Action::TurnRight},
    };
    for (const Case& c : cases) {
        GamepadMapper pad;
        std::vector<Action> pressed;
        ASSERT_TRUE(pad.Handle(c.press, pressed));
        for (Action a : kHeldActions) {
            EXPECT_EQ(pad.Held(a), a == c.held) << c.name << " / " << ActionKey(a);
        }
        EXPECT_TRUE(pressed.empty()) << c.name;
        ASSERT_TRUE(pad.Handle(c.release, pressed));
        EXPECT_FALSE(pad.Held(c.held)) << c.name << " released";
    }
}

TEST(GamepadTest, FaceButtonsGiveOnePressEach) {
    struct Case {
        SDL_GameControllerButton button;
        std::vector<Action> pressed;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_X, {Action::OpenDoors}},
        {SDL_CONTROLLER_BUTTON_Y, {Action::CloseDoors}},
        {SDL_CONTROLLER_BUTTON_BACK, {Action::Camera}},
        {SDL_CONTROLLER_BUTTON_START, {Action::Pause}},
        {SDL_CONTROLLER_BUTTON_A, {}},
    };
    for (const Case& c : cases) {
        GamepadMapper pad;
        std::vector<Action> pressed;
        pad.Handle(Button(c.button, true), pressed);
        pad.Handle(Button(c.button, true), pressed);  // no second press without a release
        pad.Handle(Button(c.button, false), pressed);
        EXPECT_EQ(pressed, c.pressed) << int(c.button);
    }
}

// A stick resting near the press point does not chatter; two controllers hold independently; a
// controller pulled out lets go of what it held.
TEST(GamepadTest, StickThresholdsSeveralControllersAndUnplugging) {
    GamepadMapper pad;
    std::vector<Action> pressed;
    const std::pair<float, bool> travel[] = {{0.3f, false}, {0.49f, false}, {0.55f, true},
                                             {0.4f, true},  {0.36f, true},  {0.3f, false}};
    for (auto [share, held] : travel) {
        pad.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, share), pressed);
        EXPECT_EQ(pad.Held(Action::TurnRight), held) << share;
    }

    pad.Handle(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f, 1), pressed);
    pad.Handle(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f, 2), pressed);
    pad.Handle(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f, 1), pressed);
    EXPECT_TRUE(pad.Held(Action::Brake)) << "the second controller still holds it";
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    pad.Handle(removed, pressed);
    EXPECT_FALSE(pad.Held(Action::Brake));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(pad.Handle(key, pressed));
    EXPECT_TRUE(pressed.empty());
}

}  // namespace
}  // namespace cl::frontend
