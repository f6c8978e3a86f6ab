#pragma once
// The widgets on screen as data, for tests that drive the game from outside (the browser tests
// place their taps and drags from these rectangles, as a player aims at what is painted).

#include <nlohmann/json.hpp>

#include "widgets/WidgetLayout.h"

namespace cl::frontend {

// One entry per painted widget, in paint order: its object's name, what it is ("button",
// "slider", "text", "image"), its rectangle in window points ({x, y, w, h}, top left origin),
// whether it takes input, and its text or slider value where it has one. `widgets` must be the
// list as last painted (its pointers are live until the next engine step).
[[nodiscard]] nlohmann::json ExportWidgets(const WidgetList& widgets, const CanvasMapping& mapping);

}  // namespace cl::frontend
