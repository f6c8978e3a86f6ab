#pragma once
// The window's input: SDL events become what the game reads. Keys are the driving controls
// (play/Controls.h), mouse and fingers are pointers on the widgets (PointerInput) or on the ad
// overlay while it captures them; what the player does is recorded for --record. Focus loss
// releases everything held, since keys released elsewhere never arrive.

#include <cstdint>
#include <set>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "InputRecorder.h"
#include "platform/core/Engine.h"
#include "widgets/AdOverlay.h"
#include "widgets/PointerInput.h"
#include "widgets/WidgetLayout.h"

namespace cl::desktop {

class InputMapper {
public:
    // `recorder` is null when nothing is recorded.
    InputMapper(Engine& engine, PointerInput& pointers, AdOverlay& overlay, InputRecorder* recorder)
        : engine_(engine), pointers_(pointers), overlay_(overlay), recorder_(recorder) {}

    // `widgets` are the widgets as last painted (hit-tested by presses); `windowSize` in window
    // points maps positions onto the reference canvas.
    void Handle(const SDL_Event& e, const WidgetList& widgets, glm::vec2 windowSize);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    // True once after F12.
    [[nodiscard]] bool TakeScreenshotRequest();
    [[nodiscard]] glm::vec2 mouse() const { return mouse_; }
    [[nodiscard]] bool mouseInside() const { return mouseInside_; }

private:
    void OnKey(const SDL_KeyboardEvent& k, bool down);
    void ApplyTurn();
    void PointerDown(int64_t id, glm::vec2 windowPoint);
    void PointerUp(int64_t id, glm::vec2 windowPoint);
    void PointerMove(int64_t id, glm::vec2 windowPoint);
    void ReleaseEverything();
    [[nodiscard]] glm::vec2 ToReference(glm::vec2 windowPoint) const {
        return CanvasMapping::ForWindow(windowSize_.x, windowSize_.y).ToReference(windowPoint);
    }
    [[nodiscard]] double Now() const { return double(engine_.time().unscaledTime); }
    void Record(std::string verb, std::string argument = {}) {
        if (recorder_ != nullptr) {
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
    glm::vec2 mouse_{-1.0f};
    bool mouseInside_ = false;
    bool heldLeft_ = false, heldRight_ = false, heldBrake_ = false;
    int heldTurn_ = 0;
    bool quit_ = false;
    bool screenshotRequested_ = false;
};

}  // namespace cl::desktop
