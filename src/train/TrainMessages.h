#pragma once
// What the train's track checks tell the level's screens: the game-over reasons (stored with a
// double quote at each end, as the run reports them; the screen shows them without) and the one
// way they are shown.

#include <string_view>

namespace cl {

class LevelScreens;

inline constexpr std::string_view kForgotToTurnText = "\"YOU FORGOT TO TURN\"";
inline constexpr std::string_view kDidNotStopText = "\"YOU DID NOT STOP AT THE BUS STOP\"";

// The game-over screen over whatever is showing (it pauses the game), then its reason; nothing once
// the level has ended. Logged and skipped without screens.
void ShowGameOver(LevelScreens* screens, std::string_view reason, std::string_view reporter);

}  // namespace cl
