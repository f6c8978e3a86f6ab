/*
 * Turns the enabling of a screen object into a request to the ad service. Each request first
 * checks the shared isPluginInitialized flag and is dropped, not queued, while that is false. An
 * object enabled too early therefore asks again only when it is next enabled.
 */
#include "ads/PlacedAds.h"

#include "ads/PluginsInitialization.h"

namespace cl {

namespace {
constexpr int kBannerPlaceholder = 0;
}

void ShowAds::OnEnable() {
    if (PluginsInitialization::isPluginInitialized) {
        Ads(engine()).ShowInterstitial(index);
    }
}

void ShowAds::TestingAd() {
    Log::Debug("222222222222222222222222222222222222222222222222222");
    if (PluginsInitialization::isPluginInitialized) {
        Log::Debug("11111111111111111111111111111111");
        Ads(engine()).ShowInterstitial(index);
    }
}

void Banner::OnEnable() {
    if (!PluginsInitialization::isPluginInitialized) {
        return;
    }
    if (isBanner) {
        Ads(engine()).ShowBanner(kBannerPlaceholder);
    } else {
        Ads(engine()).HideBanner();
    }
}

const char* ToLogText(ZoAdUnitType type) {
    switch (type) {
        case ZoAdUnitType::Banner:
            return "Banner";
        case ZoAdUnitType::Interstitial:
            return "Interstitial";
        case ZoAdUnitType::RewardedVideo:
            return "RewardedVideo";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "Banner";
}

void ZoAdsSimplifier::OnEnable() {
    // Each enabling schedules one more call; none is ever cancelled.
    Invoke("showAd", showDelay, [this] { showAd(); });
}

void ZoAdsSimplifier::showAd() {
    if (type == ZoAdUnitType::Interstitial) {
        Log::Debug(" ZoD Trying to Load ", ToLogText(type), " Ad", " for scene index ", index);
    } else {
        Log::Debug(" ZoD Trying to Load ", ToLogText(type), " Ad", ".");
    }
    // The flag is read when the delay has ended, so initialisation during the delay still counts.
    // RewardedVideo matches neither branch and is only logged.
    if (type == ZoAdUnitType::Interstitial && PluginsInitialization::isPluginInitialized) {
        Ads(engine()).ShowInterstitial(index);
    } else if (type == ZoAdUnitType::Banner && PluginsInitialization::isPluginInitialized) {
        Ads(engine()).ShowBanner(kBannerPlaceholder);
    }
}

}  // namespace cl
