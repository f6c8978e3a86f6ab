#pragma once
// The controls card: every driving control with its keys (as currently bound) and its controller
// buttons, drawn with Dear ImGui beside the pause screen and beside the first level's objective.
// The keys are changed on the game's own settings screen (SettingsBridge).

#include <optional>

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

    // Between ImGui::NewFrame and ImGui::Render.
    void Draw(Where where, const KeyBindings& bindings, const CanvasMapping& mapping,
              const Fonts& fonts, int controllers);
    // Before the game sees `e`: true when the card took it (a press on the card).
    [[nodiscard]] bool Consumes(const SDL_Event& e, bool imguiWantsMouse);

    // Where the card was drawn last, in reference-canvas units (the layout tests keep the level's
    // widgets clear of it); nothing while it is hidden.
    struct Place {
        glm::vec2 min, max;
    };
    [[nodiscard]] std::optional<Place> drawnPlace() const { return drawn_; }

private:
    void DrawControls(const KeyBindings& bindings, int controllers);

    std::optional<Place> drawn_;
    bool pressTaken_ = false;
};

}  // namespace cl::frontend
