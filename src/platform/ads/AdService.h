#pragma once
// The advertising service: initialisation with consent, rewarded videos by placeholder index,
// interstitials, the banner, and the rate-us and more-games links.
//
// Its events (initialisation success, rewarded video completed) reach the game as engine messages,
// on the main thread, in the frame after the service raised them. The game reaches the service
// through Ads(engine); the simulated service below is what runs headless and in the window, where
// its "videos" are shown as overlays.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace cl {

class AdService {
public:
    virtual ~AdService() = default;

    virtual void Initialize(bool consent) = 0;
    virtual void LoadRewardedVideo(int placeholder) = 0;
    virtual void ShowRewardedVideo(int placeholder) = 0;
    virtual void ShowInterstitial(int placeholder) = 0;
    virtual void ShowBanner(int placeholder) = 0;
    virtual void HideBanner() = 0;
    // Whether the service's own object is present in the loaded scenes.
    [[nodiscard]] virtual bool InstanceExists() const = 0;
    [[nodiscard]] virtual std::string RateUsLink() const = 0;
    [[nodiscard]] virtual std::string MoreGamesLink() const = 0;

    Event<> onInitialized;
    Event<> onRewardedVideoCompleted;
};

// How the simulated service behaves; tests, the simulator and the window set it.
struct AdScript {
    enum class Init { AfterDelay, Never };
    // Complete: the video plays to its end and reports completion once.
    // Fail: the video cannot be shown; nothing is reported.
    // Close: the viewer closes it early; nothing is reported.
    // Twice: completion is reported twice for one video.
    // Manual: the video waits until FinishVideo is called (the window's overlay).
    enum class Video { Complete, Fail, Close, Twice, Manual };

    Init init = Init::AfterDelay;
    float initDelay = 0.5f;  // seconds of unscaled time
    Video video = Video::Complete;
    float videoSeconds = 3.0f;  // unscaled
    float interstitialSeconds = 2.0f;
    bool instanceExists = true;
    std::string rateUsLink = "market://details?id=com.commuterline.game";
    std::string moreGamesLink = "market://search?q=pub:Commuter+Line+Studio";
};

class SimulatedAdService : public AdService {
public:
    explicit SimulatedAdService(Engine& engine) : engine_(engine) {}

    void Initialize(bool consent) override;
    void LoadRewardedVideo(int placeholder) override;
    void ShowRewardedVideo(int placeholder) override;
    void ShowInterstitial(int placeholder) override;
    void ShowBanner(int placeholder) override;
    void HideBanner() override;
    [[nodiscard]] bool InstanceExists() const override { return script.instanceExists; }
    [[nodiscard]] std::string RateUsLink() const override { return script.rateUsLink; }
    [[nodiscard]] std::string MoreGamesLink() const override { return script.moreGamesLink; }

    // Advances the simulated clocks; called once per frame with unscaled time.
    void Tick(float dt);
    // Ends the playing video now: watched to the end reports completion (twice under Twice).
    void FinishVideo(bool watchedToEnd);
    void DismissInterstitial() { interstitialLeft_ = 0.0f; }

    [[nodiscard]] bool initialized() const { return initialized_; }
    [[nodiscard]] bool consent() const { return consent_; }
    [[nodiscard]] bool videoPlaying() const { return videoPlaying_; }
    [[nodiscard]] float videoTimeLeft() const { return videoLeft_; }
    [[nodiscard]] bool interstitialShowing() const { return interstitialLeft_ > 0.0f; }
    [[nodiscard]] bool bannerVisible() const { return bannerVisible_; }

    // Every call the game made, for tests and the event log.
    struct Call {
        std::string what;  // "initialize", "load-video", "show-video", "interstitial", ...
        int placeholder;
    };
    [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }
    [[nodiscard]] int CountCalls(std::string_view what) const;

    AdScript script;

private:
    void RaiseCompleted();

    Engine& engine_;
    std::vector<Call> calls_;
    bool initializeAsked_ = false;
    bool initialized_ = false;
    bool consent_ = false;
    float initLeft_ = 0.0f;
    bool videoPlaying_ = false;
    float videoLeft_ = 0.0f;
    float interstitialLeft_ = 0.0f;
    bool bannerVisible_ = false;
};

// Holds the game's advertising service and ticks it. Created on first use.
class AdSystem : public EngineSystem {
public:
    explicit AdSystem(Engine& engine) : engine_(engine), service_(engine) {}
    void OnFrameEnd() override;
    [[nodiscard]] SimulatedAdService& service() { return service_; }

private:
    Engine& engine_;
    SimulatedAdService service_;
};

// The advertising service of this engine.
inline SimulatedAdService& Ads(Engine& engine) {
    return engine.System<AdSystem>().service();
}

}  // namespace cl
