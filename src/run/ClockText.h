#pragma once
// How the game writes a number of whole seconds for a player to read: minutes, a colon and two
// digits of seconds ("4:06", "1:00", "0:00"). A time below zero reads "0:00", so a countdown
// that has run out stops there. Shared by the level's clock, its end screens, its read-outs and
// the menus; what is stored stays whole seconds.

#include <string>

namespace cl {

[[nodiscard]] std::string ClockText(int seconds);

// What a best time reads as while there is none.
inline constexpr const char* kNoTimeText = "\u2014";

}  // namespace cl
