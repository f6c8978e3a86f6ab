#include "ads/PluginsInitialization.h"

#include "ads/RewardedVideoHandler.h"

namespace cl {

void PluginsInitialization::Awake() {
    RegisterEvents();
}

void PluginsInitialization::RegisterEvents() {
    // Never removed while the component lives: a later success sets the flag again.
    subscription_ = Ads(engine()).onInitialized.Subscribe([this] { onAdsSdkInitialization(); });
}

void PluginsInitialization::OnDestroy() {
    // The handler captures this component, so it must not outlive it.
    Ads(engine()).onInitialized.Unsubscribe(subscription_);
}

void PluginsInitialization::onAdsSdkInitialization() {
    isPluginInitialized = true;
    Log::Info("Plugins Initialized Successfully.....!!!");
}

void PluginsInitialization::ResetFlags() {
    isPluginInitialized = false;
    isRewarded = false;
    isConsent = false;
    RewardedVideoHandler::Instance().m_rewardedVideoType = RewardedVideoType::TimeReward;
    RewardedVideoHandler::Instance().ShowRewardedVideo.Clear();
}

}  // namespace cl
