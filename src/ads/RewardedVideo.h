#pragma once
// A generic rewarded video for a placeholder index set in the scene. It grants nothing itself:
// it only consumes the completion (sets isRewarded).

#include "platform/core/Engine.h"

namespace cl {

class RewardedVideo : public Component {
public:
    std::string_view TypeName() const override { return "RewardedVideo"; }
    void OnEnable() override;
    void OnDisable() override;

    void showRewardedVideo();
    void GiveReward();

    int index = 0;

private:
    uint64_t subscription_ = 0;
};

}  // namespace cl
