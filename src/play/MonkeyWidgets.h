#pragma once
// The widgets a player can reach with the pointer, found as the window finds them: the active
// canvases in sorting order, their widgets in paint order, and the topmost painted widget at a
// control's centre must be that control (an image lies over what is painted before it; text lets
// the pointer through).

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl::play {

struct ReachableWidget {
    GameObject* object = nullptr;
    Button* button = nullptr;  // one of these two
    Slider* slider = nullptr;
    std::string name;  // what a script names it by: the object's name or its path
};

// Every interactable button and slider whose centre the pointer reaches, in paint order. Widgets
// a script could not name without ambiguity are left out.
[[nodiscard]] std::vector<ReachableWidget> ReachableWidgets(Engine& engine);

}  // namespace cl::play
