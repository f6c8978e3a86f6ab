#pragma once
// Which keys give which driving control. The window reads keys through this table, the controls
// card lists it and the settings card changes it; it is kept in bindings.json in the data folder
// (beside prefs.json), written through a temporary file and a rename so a crash never leaves half
// a file. Keys are stored by SDL's key names ("Up", "W", "Space").

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

namespace cl::frontend {

enum class Action {
    Faster,
    Slower,
    TurnLeft,
    TurnRight,
    Brake,
    OpenDoors,
    CloseDoors,
    Camera,
    CabView,
    Pause,
    Screenshot,
};
inline constexpr int kActionCount = int(Action::Screenshot) + 1;

// The name stored in the file ("open-doors") and the one shown to the player ("Open doors").
[[nodiscard]] std::string_view ActionKey(Action a);
[[nodiscard]] std::string_view ActionLabel(Action a);

class KeyBindings {
public:
    // The keys the game ships with.
    [[nodiscard]] static KeyBindings Defaults();

    [[nodiscard]] std::optional<Action> ActionFor(SDL_Keycode key) const;
    [[nodiscard]] const std::vector<SDL_Keycode>& KeysFor(Action a) const {
        return keys_[size_t(a)];
    }
    // "Up / W": the keys of an action as the player reads them.
    [[nodiscard]] std::string KeysText(Action a) const;
    // Puts `key` in place of the `slot`th key of `a` (after its last key when `a` has fewer); the
    // action's other keys stay. The key is taken away from any other action, which keeps its
    // other keys (an action left with none falls back to its default keys where they are free,
    // and has no key when they are not).
    void Bind(Action a, size_t slot, SDL_Keycode key);

    // Reads the file; a missing file gives the defaults, a damaged one the defaults with a
    // message in `warning`. Actions the file does not name keep their default keys.
    [[nodiscard]] static KeyBindings Load(const std::filesystem::path& file, std::string& warning);
    // Writes `file` through `file`.tmp and a rename; false with a message on failure.
    [[nodiscard]] bool Save(const std::filesystem::path& file, std::string& error) const;

    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

private:
    void Unbind(SDL_Keycode key);
    void RefillEmpty();
    std::array<std::vector<SDL_Keycode>, kActionCount> keys_;
};

}  // namespace cl::frontend
