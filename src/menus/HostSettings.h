#pragma once
// What the settings screen may change beyond sound and music, as the host running the game sees
// it, and what the player asked of it. The host (the window) fills in its view: the driving
// controls with the names of their keys, and whether the window can go fullscreen. The settings
// screen shows those parts only where the host has them, and queues the player's requests; the
// host takes them each frame, catches the next key for a remap, and writes the outcome back.
// A host without keys or windows (the simulator, a phone) leaves it empty.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class HostSettings : public EngineSystem {
public:
    explicit HostSettings(Engine&) {}

    // --- The host's view ------------------------------------------------------------------------
    struct Control {
        std::string label;              // "Open doors"
        std::vector<std::string> keys;  // the key names, in slot order ("Up", "W")
        friend bool operator==(const Control&, const Control&) = default;
    };
    // The controls the keys give, from now on shown and remappable.
    void SetControls(std::vector<Control> controls);
    [[nodiscard]] bool keysSupported() const { return keysSupported_; }
    [[nodiscard]] const std::vector<Control>& controls() const { return controls_; }
    // Whether the host can switch fullscreen, and whether it is on now.
    void SetFullscreen(bool supported, bool on);
    [[nodiscard]] bool fullscreenSupported() const { return fullscreenSupported_; }
    [[nodiscard]] bool fullscreen() const { return fullscreen_; }
    // A line for the player: what a remap is waiting for, whether the keys were saved.
    void SetStatus(std::string status);
    [[nodiscard]] const std::string& status() const { return status_; }
    // Changes with every change of the above, so a screen redraws only then.
    [[nodiscard]] int revision() const { return revision_; }

    // --- The player's requests ------------------------------------------------------------------
    struct KeySlot {
        int control = 0;
        int slot = 0;  // a slot past the control's last key adds a key
        friend bool operator==(const KeySlot&, const KeySlot&) = default;
    };
    // The next key pressed is to take the place of that slot's key. Nothing without keys or for
    // a control the host does not have.
    void WaitForKey(KeySlot slot);
    // The wait is over: the key was given (the host has updated the controls) or not.
    void EndWait();
    [[nodiscard]] std::optional<KeySlot> waitingForKey() const { return waiting_; }
    // The fullscreen choice since the last take; nothing where the host cannot switch.
    void RequestFullscreen(bool on);
    [[nodiscard]] std::optional<bool> TakeFullscreenRequest();
    // Every control back to the keys the game ships with.
    void RequestDefaultKeys();
    [[nodiscard]] bool TakeDefaultKeysRequest();

private:
    bool keysSupported_ = false;
    std::vector<Control> controls_;
    bool fullscreenSupported_ = false;
    bool fullscreen_ = false;
    std::string status_;
    int revision_ = 0;
    std::optional<KeySlot> waiting_;
    std::optional<bool> fullscreenRequest_;
    bool defaultKeysRequest_ = false;
};

}  // namespace cl
