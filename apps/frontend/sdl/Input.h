#pragma once
// The window's input: SDL events become what the game reads. Keys (through KeyBindings) and game
// controllers (sdl/Gamepad.h) are the driving controls (play/Controls.h), mouse and fingers are
// pointers on the widgets (PointerInput) or on the ad overlay while it captures them; what the
// player does is recorded for --record. Focus loss releases everything held, since keys released
// elsewhere never arrive.
//
// Held controls act at a rate of their own, counted in engine steps, not at the system's key
// repeat (whose repeats are ignored): speed up / slow down move the speed slider one unit on the
// press and then kSpeedUnitsPerSecond while held. A turn press moves the turn slider one place
// towards its side, where it stays, as it does when dragged with the mouse; the game centres it
// again after the turn. On the level selection, where there is no turn slider, the turn controls
// and the mouse wheel scroll the level strip (through its < and > buttons).

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "InputRecorder.h"
#include "platform/core/Engine.h"
#include "play/Controls.h"
#include "sdl/Gamepad.h"
#include "sdl/KeyBindings.h"
#include "widgets/AdOverlay.h"
#include "widgets/PointerInput.h"
#include "widgets/WidgetLayout.h"

namespace cl::frontend {

class InputMapper {
public:
    // `recorder` is null when nothing is recorded.
    InputMapper(Engine& engine, PointerInput& pointers, AdOverlay& overlay, InputRecorder* recorder)
        : engine_(engine), pointers_(pointers), overlay_(overlay), recorder_(recorder) {}

    // `widgets` are the widgets as last painted (hit-tested by presses); `windowSize` in window
    // points maps positions onto the reference canvas.
    void Handle(const SDL_Event& e, const WidgetList& widgets, glm::vec2 windowSize);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    // Lets go of every key, button and pointer held (focus lost, page hidden): their releases
    // would never arrive.
    void ReleaseEverything();
    // True once after F12.
    [[nodiscard]] bool TakeScreenshotRequest();
    // Before each engine step of `dt` seconds: held speed controls act.
    void BeforeStep(double dt);
    // Before the widgets are painted: a button held by a key or a controller looks pressed.
    void BeforeDraw(const WidgetList& widgets);
    void SetBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }
    [[nodiscard]] const KeyBindings& bindings() const { return bindings_; }
    [[nodiscard]] KeyBindings& bindings() { return bindings_; }
    [[nodiscard]] const GamepadMapper& gamepad() const { return gamepad_; }
    // The brake as held by a key or a controller (the mouse's is PointerInput's).
    [[nodiscard]] bool brakeHeld() const { return brake_; }
    // The window's cab view: toggled by its control, left by a change of camera.
    [[nodiscard]] bool cabView() const { return cabView_; }
    [[nodiscard]] glm::vec2 mouse() const { return mouse_; }

    static constexpr double kSpeedUnitsPerSecond = 8.0;
    [[nodiscard]] bool mouseInside() const { return mouseInside_; }

private:
    void OnKey(const SDL_KeyboardEvent& k, bool down);
    bool MenuKey(SDL_Keycode key);
    void Press(Action a);
    // Brings the game in line with what keys and controllers hold now.
    void ApplyHeld();
    // False when there is no turn slider to move.
    bool StepTurn(int direction);
    void ScrollLevels(int direction);
    void NudgeSpeed(int direction);
    [[nodiscard]] bool Holds(Action a) const { return keyHeld_[size_t(a)] || gamepad_.Held(a); }
    void PointerDown(int64_t id, glm::vec2 windowPoint);
    void PointerUp(int64_t id, glm::vec2 windowPoint);
    void PointerMove(int64_t id, glm::vec2 windowPoint);
    // While an ad overlay holds the window: true, and the event went to the overlay or nowhere.
    bool ToOverlay(const SDL_Event& e);
    [[nodiscard]] glm::vec2 ToReference(glm::vec2 windowPoint) const {
        return CanvasMapping::ForWindow(windowSize_.x, windowSize_.y).ToReference(windowPoint);
    }
    [[nodiscard]] double Now() const { return double(engine_.time().unscaledTime); }
    // The controls record themselves while the engine records them (the autopilot's sessions):
    // then the mapper leaves it to them, so a key is written once.
    void Record(std::string verb, std::string argument = {}) {
        if (recorder_ != nullptr && !play::IsRecording(engine_)) {
            recorder_->Key(Now(), std::move(verb), std::move(argument));
        }
    }

    Engine& engine_;
    PointerInput& pointers_;
    AdOverlay& overlay_;
    InputRecorder* recorder_;
    const WidgetList* widgets_ = nullptr;
    glm::vec2 windowSize_{1.0f};
    std::set<int64_t> overlayPointers_;
    bool overlayHeld_ = false;  // an ad overlay held the input at the last event or step
    glm::vec2 mouse_{-1.0f};
    bool mouseInside_ = false;
    KeyBindings bindings_ = KeyBindings::Defaults();
    GamepadMapper gamepad_;
    std::array<bool, kActionCount> keyHeld_{};
    bool brake_ = false, left_ = false, right_ = false;
    int speedDirection_ = 0;     // what the held speed controls do: -1, 0 or +1
    double speedHeldFor_ = 0.0;  // engine time since the last held-speed unit
    bool quit_ = false;
    bool cabView_ = false;
    bool screenshotRequested_ = false;
};

}  // namespace cl::frontend
