#include "widgets/AdOverlay.h"

#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

class AdOverlayTest : public testing::EngineTest {
protected:
    void SetUp() override {
        ads().script.video = AdScript::Video::Manual;
        ads().script.initDelay = 0.0f;
        ads().onRewardedVideoCompleted.Subscribe([this] { ++completed; });
        ads().Initialize(true);
        StepFrames(2);
    }
    SimulatedAdService& ads() { return Ads(engine); }
    void Tap(glm::vec2 at) {
        overlay.PointerDown(ads(), at);
        overlay.PointerUp(ads(), at);
        StepFrames(1);
    }
    AdOverlay overlay;
    int completed = 0;
};

TEST_F(AdOverlayTest, TheRewardIsOnlyCollectedAfterTheCountdown) {
    ads().ShowRewardedVideo(5);
    overlay.Update(ads(), 10.0);
    ASSERT_TRUE(ads().videoPlaying());
    EXPECT_TRUE(overlay.Captures(ads(), {100, 700})) << "the whole window belongs to the video";
    EXPECT_DOUBLE_EQ(overlay.secondsUntilReward(), AdOverlay::kRewardCountdown);
    Tap(AdOverlay::kCollectCentre);
    EXPECT_TRUE(ads().videoPlaying()) << "no reward button before the countdown ends";
    overlay.Update(ads(), 10.0 + AdOverlay::kRewardCountdown);
    EXPECT_EQ(overlay.secondsUntilReward(), 0.0);
    // A press that starts on the button and ends off it does nothing.
    overlay.PointerDown(ads(), AdOverlay::kCollectCentre);
    EXPECT_EQ(overlay.PointerUp(ads(), {100, 100}), AdOverlay::Action::None);
    Tap(AdOverlay::kCollectCentre);
    EXPECT_FALSE(ads().videoPlaying());
    EXPECT_EQ(completed, 1);
}

TEST_F(AdOverlayTest, ClosingEarlyGivesNoReward) {
    ads().ShowRewardedVideo(5);
    overlay.Update(ads(), 1.0);
    Tap(AdOverlay::kCloseCentre);
    EXPECT_FALSE(ads().videoPlaying());
    EXPECT_EQ(completed, 0);
    // The next video starts its own countdown.
    ads().ShowRewardedVideo(5);
    overlay.Update(ads(), 30.0);
    EXPECT_DOUBLE_EQ(overlay.secondsUntilReward(), AdOverlay::kRewardCountdown);
}

TEST_F(AdOverlayTest, InterstitialClosesAndTheBannerTakesOnlyItsStrip) {
    ads().ShowInterstitial(1);
    overlay.Update(ads(), 0.0);
    ASSERT_TRUE(ads().interstitialShowing());
    Tap(AdOverlay::kCollectCentre);
    EXPECT_TRUE(ads().interstitialShowing());
    Tap(AdOverlay::kCloseCentre);
    EXPECT_FALSE(ads().interstitialShowing());

    ads().ShowBanner(0);
    EXPECT_TRUE(overlay.Captures(ads(), AdOverlay::kBannerCentre));
    EXPECT_FALSE(overlay.Captures(ads(), {640, 360}));
    ads().HideBanner();
    EXPECT_FALSE(overlay.Captures(ads(), AdOverlay::kBannerCentre));
}

}  // namespace
}  // namespace cl::frontend
