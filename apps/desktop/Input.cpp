#include "Input.h"

#include <utility>

#include "play/Controls.h"

namespace cl::desktop {

namespace {

constexpr int64_t kMousePointer = 0;

}  // namespace

void InputMapper::ApplyTurn() {
    const int dir = heldLeft_ == heldRight_ ? 0 : (heldLeft_ ? -1 : 1);
    if (dir == heldTurn_) {
        return;
    }
    heldTurn_ = dir;
    if (play::SetTurn(engine_, dir)) {
        Record("turn", dir < 0 ? "left" : dir > 0 ? "right" : "none");
    }
}

void InputMapper::OnKey(const SDL_KeyboardEvent& k, bool down) {
    const SDL_Keycode key = k.keysym.sym;
    const bool repeat = k.repeat != 0;
    switch (key) {
        case SDLK_UP:
        case SDLK_w:
        case SDLK_DOWN:
        case SDLK_s:
            if (down && play::NudgeSpeed(engine_, key == SDLK_UP || key == SDLK_w ? 1.0f : -1.0f) &&
                recorder_ != nullptr) {
                recorder_->SpeedChanged(Now());
            }
            break;
        case SDLK_LEFT:
        case SDLK_a:
            if (!repeat) {
                heldLeft_ = down;
                ApplyTurn();
            }
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            if (!repeat) {
                heldRight_ = down;
                ApplyTurn();
            }
            break;
        case SDLK_SPACE:
            if (!repeat && down != heldBrake_) {
                heldBrake_ = down;
                if (play::SetBrake(engine_, down)) {
                    Record("brake", down ? "on" : "off");
                }
            }
            break;
        default:
            if (!down || repeat) {
                break;
            }
            if (key == SDLK_o && play::OpenDoors(engine_)) {
                Record("open-doors");
            } else if (key == SDLK_c && play::CloseDoors(engine_)) {
                Record("close-doors");
            } else if (key == SDLK_v && play::ChangeCamera(engine_)) {
                Record("camera");
            } else if (key == SDLK_ESCAPE && play::TogglePause(engine_)) {
                Record("pause");
            } else if (key == SDLK_F12) {
                screenshotRequested_ = true;
            }
            break;
    }
}

// The overlay is asked first, so a press it captures never reaches the widgets beneath. The id is
// remembered so that the release goes to the overlay too, even if it no longer captures that
// point.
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
    // The erase both tests whether the overlay owned this pointer and forgets it, leaving the id
    // free for a new press.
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
    heldLeft_ = heldRight_ = false;
    ApplyTurn();
    if (heldBrake_) {
        heldBrake_ = false;
        if (play::SetBrake(engine_, false)) {
            Record("brake", "off");
        }
    }
}

bool InputMapper::TakeScreenshotRequest() {
    const bool requested = screenshotRequested_;
    screenshotRequested_ = false;
    return requested;
}

void InputMapper::Handle(const SDL_Event& e, const WidgetList& widgets, glm::vec2 windowSize) {
    widgets_ = &widgets;
    windowSize_ = windowSize;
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

}  // namespace cl::desktop
