#include "sdl/SettingsBridge.h"

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace cl::frontend {

namespace {

std::vector<HostSettings::Control> ControlsOf(const KeyBindings& bindings) {
    std::vector<HostSettings::Control> controls;
    for (int i = 0; i < kActionCount; ++i) {
        HostSettings::Control c;
        c.label = std::string(ActionLabel(Action(i)));
        for (SDL_Keycode key : bindings.KeysFor(Action(i))) {
            c.keys.emplace_back(SDL_GetKeyName(key));
        }
        controls.push_back(std::move(c));
    }
    return controls;
}

}  // namespace

void SettingsBridge::Publish(HostSettings& host, const KeyBindings& bindings, bool fullscreenOn) {
    if (keys_ && !published_) {
        host.SetControls(ControlsOf(bindings));
        published_ = true;
    }
    host.SetFullscreen(fullscreen_, fullscreenOn);
}

bool SettingsBridge::Consumes(const SDL_Event& e, HostSettings& host, KeyBindings& bindings) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) {
        return false;
    }
    // The key given to a control is the remap's until it is let go: its repeats and its release
    // must not reach the game as the new control's (a release without its press would be harmless,
    // a repeat without its release would hold the control down).
    if (swallowRelease_ == e.key.keysym.sym && (e.type == SDL_KEYUP || e.key.repeat != 0)) {
        if (e.type == SDL_KEYUP) {
            swallowRelease_.reset();
        }
        return true;
    }
    const std::optional<HostSettings::KeySlot> waiting = host.waitingForKey();
    if (!waiting || !keys_) {
        return false;
    }
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        swallowRelease_ = e.key.keysym.sym;
        host.EndWait();
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            host.SetStatus("");
        } else if (waiting->control < kActionCount) {
            bindings.Bind(Action(waiting->control), size_t(waiting->slot), e.key.keysym.sym);
            Changed(host, bindings);
        }
    }
    return true;
}

void SettingsBridge::Serve(HostSettings& host, KeyBindings& bindings,
                           const std::function<void(bool)>& setFullscreen) {
    if (const std::optional<bool> full = host.TakeFullscreenRequest(); full && fullscreen_) {
        setFullscreen(*full);
    }
    if (host.TakeDefaultKeysRequest() && keys_) {
        bindings = KeyBindings::Defaults();
        Changed(host, bindings);
    }
}

void SettingsBridge::Changed(HostSettings& host, const KeyBindings& bindings) {
    host.SetControls(ControlsOf(bindings));
    if (bindingsFile_.empty()) {
        host.SetStatus("Kept for this run (no data folder)");
        return;
    }
    std::string error;
    if (bindings.Save(bindingsFile_, error)) {
        host.SetStatus("Saved");
    } else {
        host.SetStatus("Not saved: " + error);
        Log::Warning("Key bindings: ", error);
    }
}

}  // namespace cl::frontend
