#pragma once
// The dialog screens of a level and the scene's list entries that name them.

#include <cstdint>

#include "platform/core/Engine.h"

namespace cl {

enum class ScreenName : int32_t {
    PauseScreen = 0,
    LevelCompleteScreen = 1,
    LastLevelCompleteScreen = 2,
    RateUsScreen = 3,
    TimesUpScreen = 4,
    GameOverScreen = 5,
    TimeRewardedVideoScreen = 6,
    BulletRewardedVideoScreen = 7,
    VideoNotAvailableScreen = 8,
    SettingsScreen = 9,  // over the pause, which it stands in for
    none = 10,           // names no screen: showing none while hiding the others hides every screen
};

[[nodiscard]] const char* ToLogText(ScreenName name);

// Every screen a name can give, for a caller that looks at each (the run's reports, its checks).
inline constexpr int kScreenNameCount = int(ScreenName::none);

// The screens a level ends on: level complete, last level complete, time's up and game over.
inline constexpr ScreenName kEndScreens[] = {ScreenName::LevelCompleteScreen,
                                             ScreenName::LastLevelCompleteScreen,
                                             ScreenName::TimesUpScreen, ScreenName::GameOverScreen};
[[nodiscard]] bool IsEndScreen(ScreenName name);

// A plain record filled in the scene. Several entries may carry the same name: showing and hiding
// act on all of them.
struct DialogScreen {
    ScreenName _ScreenName = ScreenName::none;
    Ref<GameObject> ScreenObject;  // activated to show the screen, deactivated to hide it
    bool shouldShowAd = false;     // set in the scene; nothing reads it
};

}  // namespace cl
