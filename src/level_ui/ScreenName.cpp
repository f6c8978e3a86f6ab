#include "level_ui/ScreenName.h"

namespace cl {

const char* ToLogText(ScreenName name) {
    switch (name) {
        case ScreenName::PauseScreen:
            return "PauseScreen";
        case ScreenName::LevelCompleteScreen:
            return "LevelCompleteScreen";
        case ScreenName::LastLevelCompleteScreen:
            return "LastLevelCompleteScreen";
        case ScreenName::RateUsScreen:
            return "RateUsScreen";
        case ScreenName::TimesUpScreen:
            return "TimesUpScreen";
        case ScreenName::GameOverScreen:
            return "GameOverScreen";
        case ScreenName::TimeRewardedVideoScreen:
            return "TimeRewardedVideoScreen";
        case ScreenName::BulletRewardedVideoScreen:
            return "BulletRewardedVideoScreen";
        case ScreenName::VideoNotAvailableScreen:
            return "VideoNotAvailableScreen";
        case ScreenName::SettingsScreen:
            return "SettingsScreen";
        case ScreenName::none:
            return "none";
    }
    return "none";
}

bool IsEndScreen(ScreenName name) {
    for (ScreenName end : kEndScreens) {
        if (name == end) {
            return true;
        }
    }
    return false;
}

}  // namespace cl
