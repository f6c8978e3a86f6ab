/*
 * Simulates advertising without real ads: each request is logged in calls_ first, even when it is
 * then ignored, and takes effect through a few flags and countdowns. AdSystem calls Tick at the
 * end of a frame with unscaled time, which runs the countdowns and ends what has expired. Results
 * are posted as engine messages, so a listener never runs inside the call that raised them.
 */
#include "platform/ads/AdService.h"

#include <algorithm>

namespace cl {

void SimulatedAdService::Initialize(bool consent) {
    calls_.push_back({"initialize", consent ? 1 : 0});
    consent_ = consent;
    // Under Never, initializeAsked_ stays unset, so Tick starts no countdown. A repeat during the
    // delay neither restarts it nor posts a second success.
    if (initializeAsked_ || script.init == AdScript::Init::Never) {
        // A second initialise still reports success again once the first has succeeded.
        if (initialized_) {
            engine_.Post([this] { onInitialized.Invoke(); });
        }
        return;
    }
    initializeAsked_ = true;
    initLeft_ = std::max(0.0f, script.initDelay);
}

void SimulatedAdService::LoadRewardedVideo(int placeholder) {
    calls_.push_back({"load-video", placeholder});
}

void SimulatedAdService::ShowRewardedVideo(int placeholder) {
    calls_.push_back({"show-video", placeholder});
    if (!initialized_ || videoPlaying_) {
        return;
    }
    if (script.video == AdScript::Video::Fail) {
        Log::Info("Ads: rewarded video ", placeholder, " failed to show");
        return;
    }
    videoPlaying_ = true;
    // A closed video ends halfway: with 3 seconds scripted, Tick finishes it after 1.5 and passes
    // false, so no completion is posted.
    videoLeft_ =
        script.video == AdScript::Video::Close ? script.videoSeconds * 0.5f : script.videoSeconds;
}

void SimulatedAdService::ShowInterstitial(int placeholder) {
    calls_.push_back({"interstitial", placeholder});
    if (initialized_) {
        interstitialLeft_ = script.interstitialSeconds;
    }
}

void SimulatedAdService::ShowBanner(int placeholder) {
    calls_.push_back({"show-banner", placeholder});
    if (initialized_) {
        bannerVisible_ = true;
    }
}

void SimulatedAdService::HideBanner() {
    calls_.push_back({"hide-banner", 0});
    bannerVisible_ = false;
}

int SimulatedAdService::CountCalls(std::string_view what) const {
    return int(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.what == what; }));
}

void SimulatedAdService::RaiseCompleted() {
    engine_.Post([this] { onRewardedVideoCompleted.Invoke(); });
}

void SimulatedAdService::FinishVideo(bool watchedToEnd) {
    // Tick and an outside caller can both end a video; whichever comes second stops here, so one
    // video is not reported again.
    if (!videoPlaying_) {
        return;
    }
    videoPlaying_ = false;
    videoLeft_ = 0.0f;
    if (!watchedToEnd) {
        return;
    }
    RaiseCompleted();
    if (script.video == AdScript::Video::Twice) {
        RaiseCompleted();
    }
}

void SimulatedAdService::Tick(float dt) {
    if (initializeAsked_ && !initialized_) {
        initLeft_ -= dt;
        if (initLeft_ <= 0.0f) {
            initialized_ = true;
            engine_.Post([this] { onInitialized.Invoke(); });
        }
    }
    if (videoPlaying_ && script.video != AdScript::Video::Manual) {
        videoLeft_ -= dt;
        if (videoLeft_ <= 0.0f) {
            FinishVideo(script.video != AdScript::Video::Close);
        }
    }
    if (interstitialLeft_ > 0.0f) {
        interstitialLeft_ = std::max(0.0f, interstitialLeft_ - dt);
    }
}

void AdSystem::OnFrameEnd() {
    service_.Tick(engine_.time().unscaledDeltaTime);
}

}  // namespace cl
