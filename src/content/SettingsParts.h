#pragma once
// The settings screen, built the same for the main menu and for a level's pause: "SettingScreen"
// with the sound and music sliders, the close button, the fullscreen button and the controls
// column (SettingsScreen shows each part where the host has it).

#include <functional>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace cl {
class SoundManager;
class SettingsScreen;
}  // namespace cl

namespace cl::content {

namespace names {
inline constexpr const char* kSettingScreen = "SettingScreen";
inline constexpr const char* kSettingsButton = "SettingsButton";  // opens it
inline constexpr const char* kCloseSettings = "CloseSettings";
inline constexpr const char* kSoundSlider = "SoundSlider";
inline constexpr const char* kMusicSlider = "MusicSlider";
inline constexpr const char* kFullscreenButton = "FullscreenButton";
inline constexpr const char* kDefaultKeysButton = "DefaultKeysButton";
}  // namespace names

struct SettingsBuild {
    GameObject* screen = nullptr;
    SettingsScreen* settings = nullptr;
    Slider* sound = nullptr;
    Slider* music = nullptr;
};

// The screen on `canvas`, active; `closeLabel` on the button that runs `onClose` ("Done" in the
// main menu, "Back" to the pause screen).
SettingsBuild BuildSettingsScreen(GameObject& canvas, const char* closeLabel,
                                  std::function<void()> onClose);
// The sliders drive the scene's sound: the stored volumes, shown when the scene starts and
// saved as they move.
void ConnectSettingsSound(const SettingsBuild& build, SoundManager* sound);
// The same, for the settings screen found on `canvas` (nothing when it has none).
void ConnectSettingsSound(GameObject& canvas, SoundManager* sound);

}  // namespace cl::content
