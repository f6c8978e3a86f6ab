/*
 * Holds the purpose of the requested video in one shared instance and tells its subscribers about
 * the request.
 */
#include "ads/RewardedVideoHandler.h"

namespace cl {

const char* ToLogText(RewardedVideoType type) {
    switch (type) {
        case RewardedVideoType::TimeReward:
            return "TimeReward";
        case RewardedVideoType::HealthReward:
            return "HealthReward";
        case RewardedVideoType::VSCashReward:
            return "VSCashReward";
        case RewardedVideoType::LevelReward:
            return "LevelReward";
        case RewardedVideoType::FreeModeReward:
            return "FreeModeReward";
        case RewardedVideoType::none:
            return "none";
    }
    // Reached only by a value outside the enum.
    return "none";
}

RewardedVideoHandler& RewardedVideoHandler::Instance() {
    static RewardedVideoHandler instance;
    return instance;
}

void RewardedVideoHandler::ShowVideo(RewardedVideoType RVT) {
    // Stored before the callbacks run, so one that reads the purpose sees this request, not the
    // previous one.
    m_rewardedVideoType = RVT;
    ShowRewardedVideo.Invoke();
}

}  // namespace cl
