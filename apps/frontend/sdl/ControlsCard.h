#pragma once
// The controls card: every driving control with its keys (as currently bound) and its controller
// buttons, drawn with Dear ImGui beside the pause screen and beside the first level's objective.
// Its Settings button turns it into the settings card, where each control can be given another
// key (saved at once to bindings.json) and the window can go fullscreen.

#include <filesystem>
#include <optional>
#include <string>

#include <SDL.h>

#include "sdl/KeyBindings.h"
#include "widgets/WidgetLayout.h"
#include "widgets/WidgetPainter.h"

namespace cl::frontend {

class ControlsCard {
public:
    enum class Where { Hidden, BesidePause, WithObjective };
    // Where the card goes for the widgets on screen: beside the pause screen while it shows, with
    // the objective card of level 1 while that shows, nowhere otherwise.
    [[nodiscard]] static Where Placement(const WidgetList& widgets, int currentLevel);

    // `bindingsFile` empty: changes are kept for this run only.
    explicit ControlsCard(std::filesystem::path bindingsFile)
        : bindingsFile_(std::move(bindingsFile)) {}

    // Between ImGui::NewFrame and ImGui::Render. `fullscreen` is the window's state now.
    void Draw(Where where, KeyBindings& bindings, const CanvasMapping& mapping, const Fonts& fonts,
              int controllers, bool fullscreen);
    // Before the game sees `e`: true when the card took it (the key being bound, a press on the
    // card).
    [[nodiscard]] bool Consumes(const SDL_Event& e, KeyBindings& bindings, bool imguiWantsMouse);
    // The fullscreen choice made on the settings card since the last call.
    [[nodiscard]] std::optional<bool> TakeFullscreenRequest();

    // What the card's Settings and key buttons do.
    void OpenSettings() {
        settings_ = true;
        status_.clear();
    }
    // The next key pressed takes the place of the `slot`th key of `a` (a slot past its last key
    // adds one).
    void WaitForKey(Action a, size_t slot);

    // Where the card was drawn last, in reference-canvas units (the layout tests keep the level's
    // widgets clear of it); nothing while it is hidden.
    struct Place {
        glm::vec2 min, max;
    };
    [[nodiscard]] std::optional<Place> drawnPlace() const { return drawn_; }

    [[nodiscard]] bool settingsOpen() const { return settings_; }
    [[nodiscard]] const std::string& status() const { return status_; }
    struct KeySlot {
        Action action;
        size_t slot;
        friend bool operator==(const KeySlot&, const KeySlot&) = default;
    };
    [[nodiscard]] std::optional<KeySlot> waitingForKey() const { return waiting_; }

private:
    void DrawControls(const KeyBindings& bindings, int controllers);
    void DrawSettings(KeyBindings& bindings, bool fullscreen);
    void Save(const KeyBindings& bindings);

    std::filesystem::path bindingsFile_;
    bool settings_ = false;
    std::optional<KeySlot> waiting_;
    std::optional<Place> drawn_;
    std::optional<bool> fullscreenRequest_;
    std::string status_;
    bool pressTaken_ = false;
};

}  // namespace cl::frontend
