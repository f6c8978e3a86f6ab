#pragma once
// The window's side of the game's settings screen (menus/HostSettings.h): it names every
// control's keys for the screen, catches the next key pressed for a key button the player chose
// (Esc keeps the old key), gives it to that control in place of that key alone, saves the keys to
// bindings.json at once, and carries out the fullscreen and default-keys requests.

#include <filesystem>
#include <functional>
#include <optional>

#include <SDL.h>

#include "menus/HostSettings.h"
#include "sdl/KeyBindings.h"

namespace cl::frontend {

class SettingsBridge {
public:
    // `bindingsFile` empty: changes are kept for this run only. `keys`: the player has keys to
    // remap; `fullscreen`: the window can switch fullscreen itself.
    SettingsBridge(std::filesystem::path bindingsFile, bool keys, bool fullscreen)
        : bindingsFile_(std::move(bindingsFile)), keys_(keys), fullscreen_(fullscreen) {}

    // Before the events of each frame: the keys (when they changed) and the window's state now.
    void Publish(HostSettings& host, const KeyBindings& bindings, bool fullscreenOn);
    // Before the game sees `e`: true when it was the key for a remap, or that key's repeats and
    // release.
    [[nodiscard]] bool Consumes(const SDL_Event& e, HostSettings& host, KeyBindings& bindings);
    // After the events: the screen's requests carried out, fullscreen through `setFullscreen`.
    void Serve(HostSettings& host, KeyBindings& bindings,
               const std::function<void(bool)>& setFullscreen);

private:
    void Changed(HostSettings& host, const KeyBindings& bindings);

    std::filesystem::path bindingsFile_;
    bool keys_, fullscreen_;
    bool published_ = false;
    std::optional<SDL_Keycode> swallowRelease_;
};

}  // namespace cl::frontend
