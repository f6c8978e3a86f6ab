/*
 * Listens for video completions while enabled and records one in the shared isRewarded flag, which
 * showRewardedVideo clears for the next request.
 */
#include "ads/RewardedVideo.h"

#include "ads/PluginsInitialization.h"

namespace cl {

void RewardedVideo::OnEnable() {
    if (PluginsInitialization::isPluginInitialized) {
        Ads(engine()).LoadRewardedVideo(index);
    }
    subscription_ = Ads(engine()).onRewardedVideoCompleted.Subscribe([this] { GiveReward(); });
}

void RewardedVideo::OnDisable() {
    // The handler captures this component, so it must not stay subscribed once the component is
    // disabled.
    Ads(engine()).onRewardedVideoCompleted.Unsubscribe(subscription_);
}

void RewardedVideo::showRewardedVideo() {
    if (!PluginsInitialization::isPluginInitialized) {
        return;
    }
    Ads(engine()).ShowRewardedVideo(index);
    PluginsInitialization::isRewarded = false;
}

void RewardedVideo::GiveReward() {
    if (!PluginsInitialization::isRewarded) {
        PluginsInitialization::isRewarded = true;
    }
}

}  // namespace cl
