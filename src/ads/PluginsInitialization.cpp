#include "ads/PluginsInitialization.h"

#include "ads/RewardedVideoHandler.h"

namespace cl {

void PluginsInitialization::Awake() {
    RegisterEvents();
}

void PluginsInitialization::RegisterEvents() {
    // Never removed: the service may report success only after the start-up scene that carries
    // this component has been replaced, and the flag must be set all the same. The handler
    // captures nothing, so it is safe for as long as the service lives.
    Ads(engine()).onInitialized.Subscribe(&PluginsInitialization::onAdsSdkInitialization);
}

void PluginsInitialization::onAdsSdkInitialization() {
    isPluginInitialized = true;
    Log::Debug("Plugins Initialized Successfully.....!!!");
}

void PluginsInitialization::ResetFlags() {
    isPluginInitialized = false;
    isRewarded = false;
    isConsent = false;
    RewardedVideoHandler::Instance().m_rewardedVideoType = RewardedVideoType::TimeReward;
    RewardedVideoHandler::Instance().RequestedBy(0);
    RewardedVideoHandler::Instance().ShowRewardedVideo.Clear();
}

}  // namespace cl
