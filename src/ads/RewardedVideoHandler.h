#pragma once
// The rewarded-video hub: the purpose of the video last requested, shared by every screen that
// offers one, and an optional list of request callbacks. One process-wide instance.

#include <string>

#include "platform/core/Event.h"

namespace cl {

enum class RewardedVideoType : int32_t {
    TimeReward = 0,
    HealthReward = 1,
    VSCashReward = 2,
    LevelReward = 3,
    FreeModeReward = 4,
    none = 5,
};

[[nodiscard]] const char* ToLogText(RewardedVideoType type);

class RewardedVideoHandler {
public:
    using RewardedVideoDelegates = Event<>;

    [[nodiscard]] static RewardedVideoHandler& Instance();

    // Records the purpose, then runs every request callback in the order they were added.
    void ShowVideo(RewardedVideoType RVT);

    RewardedVideoType m_rewardedVideoType = RewardedVideoType::TimeReward;
    RewardedVideoDelegates ShowRewardedVideo;

private:
    RewardedVideoHandler() = default;
};

}  // namespace cl
