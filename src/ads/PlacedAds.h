#pragma once
// Placed ads: components a designer attaches to screens. Each acts when its object is enabled
// and only once the advertising service has reported initialisation.
//
//   ShowAds          an interstitial each time its object is enabled
//   Banner           shows or hides the banner each time its object is enabled
//   ZoAdsSimplifier  either of them, after a delay

#include "platform/core/Engine.h"

namespace cl {

class ShowAds : public Component {
public:
    std::string_view TypeName() const override { return "ShowAds"; }
    void OnEnable() override;
    void TestingAd();

    int index = 0;
};

class Banner : public Component {
public:
    std::string_view TypeName() const override { return "Banner"; }
    void OnEnable() override;

    bool isBanner = true;
};

enum class ZoAdUnitType : int32_t { Banner = 0, Interstitial = 1, RewardedVideo = 2 };

[[nodiscard]] const char* ToLogText(ZoAdUnitType type);

class ZoAdsSimplifier : public Component {
public:
    std::string_view TypeName() const override { return "ZoAdsSimplifier"; }
    void OnEnable() override;
    void showAd();

    ZoAdUnitType type = ZoAdUnitType::Banner;
    int index = 0;
    float showDelay = 0.0f;
};

}  // namespace cl
