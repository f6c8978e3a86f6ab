#pragma once
// What the train's track checks tell the in-level interface: the game-over reasons (stored with a
// double quote at each end, as the run reports them; the screen shows them without) and the one
// way they are shown.

#include <string_view>

namespace cl {

inline constexpr std::string_view kForgotToTurnText = "\"YOU FORGOT TO TURN\"";
inline constexpr std::string_view kDidNotStopText = "\"YOU DID NOT STOP AT THE BUS STOP\"";

// The game-over screen over whatever is showing (it pauses the game), then its reason. Logged and
// skipped when the level has no interface manager.
void ShowGameOver(std::string_view reason, std::string_view reporter);

}  // namespace cl
