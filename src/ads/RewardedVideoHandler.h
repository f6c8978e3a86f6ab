#pragma once
// The rewarded-video hub: the purpose of the video last requested, shared by every screen that
// offers one, which screen asked for it, and an optional list of request callbacks. One
// process-wide instance.
//
// A finished video rewards the screen that asked for it and no other: the purpose alone cannot
// tell the level's time offer from a menu's cash video still finishing after the menu has gone.

#include <cstdint>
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

    // A screen (a component's instance id) is about to ask the service for a video.
    void RequestedBy(uint64_t screen) { requester_ = screen; }
    // Whether the video last requested was asked for by this screen. Nothing asked: no one.
    [[nodiscard]] bool IsFor(uint64_t screen) const {
        return requester_ != 0 && requester_ == screen;
    }

    RewardedVideoType m_rewardedVideoType = RewardedVideoType::TimeReward;
    RewardedVideoDelegates ShowRewardedVideo;

private:
    RewardedVideoHandler() = default;

    uint64_t requester_ = 0;
};

}  // namespace cl
