#pragma once
// The level's clock as text, shared by the HUD and the level cards of the menus, which sit below
// it.

#include <string>

namespace cl {

// Whole seconds as the level's clock shows them: minutes:seconds without leading zeros
// (75 -> "1:15", 65 -> "1:5"), truncated toward zero.
[[nodiscard]] std::string ClockText(float seconds);

}  // namespace cl
