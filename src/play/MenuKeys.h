#pragma once
// The keyboard's way through the menus: Esc or Backspace goes back, Enter presses the default
// button. Each press finds the menu screen on top in the active scene (a message over a screen
// comes first) and clicks its back or default button through ClickByName, so it is queued,
// recorded and ruled exactly like a tap on that button: a button that is hidden or not
// interactable is not pressed, and the screens' one-press rules hold.

#include <string>

#include "platform/core/Engine.h"

namespace cl::play {

// Presses the back, close or cancel button of the menu screen on top. False when the screen on
// top has none (the consent screen, the loading screen, a level) or it cannot be pressed now.
bool Back(Engine& engine);
// Presses the default button of the menu screen on top (PLAY, OK, Done, AGREE ...). False when
// there is none or it cannot be pressed now (PLAY for a locked train or level).
bool Confirm(Engine& engine);

// The object path of the button Back or Confirm would press now, empty when there is none; for
// tests and for showing the keys on screen.
[[nodiscard]] std::string BackTarget(Engine& engine);
[[nodiscard]] std::string ConfirmTarget(Engine& engine);

}  // namespace cl::play
