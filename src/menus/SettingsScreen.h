#pragma once
// The settings screen, the same from the main menu and from a level's pause: sound and music
// (the scene's SoundManager keeps them), and where the host has them (HostSettings) the driving
// controls, one button per key, and fullscreen. A key button asks the host to wait for the next
// key; the host gives it to that control in place of that key alone and names the keys anew.
//
// Without keys or fullscreen the screen keeps its small card with the volumes; with them it
// widens, the volumes on the left and the controls on the right (Arrange).

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {

class SettingsScreen : public Component {
public:
    std::string_view TypeName() const override { return "SettingsScreen"; }
    // Lays the screen out for the host and shows what it holds now.
    void OnEnable() override;
    // A wait for a key ends with the screen (a key pressed later belongs to the game), and so
    // does its status line.
    void OnDisable() override;
    // Shows the host's view again when it changed.
    void Update() override;

    // The key buttons, the fullscreen button and the default-keys button.
    void PressKey(int control, int slot);
    void ToggleFullscreen();
    void DefaultKeys();

    static constexpr int kSlots = 3;  // key buttons per control
    struct KeyRow {
        Ref<GameObject> row;  // hidden for a control the host does not have
        Ref<Text> label;
        std::vector<Ref<GameObject>> keys;  // kSlots buttons, each with a Text below it
    };
    std::vector<KeyRow> rows;
    Ref<GameObject> ControlsPart;  // the controls column, shown where the host has keys
    Ref<GameObject> FullscreenButton;
    Ref<Text> StatusText;

    // Where a part of the screen goes in each layout. The object's own rect takes the place;
    // the widgets below it move with its centre.
    struct Place {
        glm::vec2 centre, size;
    };
    struct Placed {
        Ref<GameObject> object;
        Place compact, wide;
    };
    std::vector<Placed> layout;
    [[nodiscard]] bool wide() const { return wide_; }

private:
    void Arrange(bool wide);
    void Show();

    bool wide_ = false;
    int shownRevision_ = -1;
};

}  // namespace cl
