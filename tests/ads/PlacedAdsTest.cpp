/*
 * Runs the placed ad components against a scripted ad service that records each call with its kind
 * and placeholder. The tests switch objects on and off, step the engine and then count the
 * recorded calls and log lines. What they share is PluginsInitialization::isPluginInitialized:
 * while it is false, the components may log but must not reach the service. Most of the cases
 * therefore depend on whether a component is enabled before or after that flag is set.
 */
#include <gtest/gtest.h>

#include "ads/PlacedAds.h"
#include "ads/PluginsInitialization.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using PlacedAdsTest = testing::MenuTest;

// The object is inactive while the component is added, so index is already 4 at the first
// activation. Of the three activations only the two after initialisation count, which also shows
// that the early one is dropped and not kept for later.
TEST_F(PlacedAdsTest, ShowAdsShowsOneInterstitialPerActivationOnceInitialised) {
    GameObject* screen = engine.CreateObject("LevelComplete");
    screen->SetActive(false);
    screen->AddComponent<ShowAds>()->index = 4;

    // Before the service has reported success an activation shows nothing.
    screen->SetActive(true);
    screen->SetActive(false);
    EXPECT_EQ(ads().CountCalls("interstitial"), 0);

    InitialiseAds();
    screen->SetActive(true);
    StepFrames(1);
    screen->SetActive(false);
    screen->SetActive(true);
    ASSERT_EQ(ads().CountCalls("interstitial"), 2);
    for (const auto& call : ads().calls()) {
        if (call.what == "interstitial") {
            EXPECT_EQ(call.placeholder, 4);
        }
    }
}

// Without initialisation one line is logged and no ad is shown; with it the other line appears
// too. Adding the component to an active object happens before initialisation, so the single
// interstitial comes from the second TestingAd call.
TEST_F(PlacedAdsTest, TestingAdLogsBothLinesOnlyWhenInitialised) {
    auto* ad = engine.CreateObject("Tester")->AddComponent<ShowAds>();
    ad->index = 7;
    ad->TestingAd();
    EXPECT_TRUE(log.Contains("222222222222222222222222222222222222222222222222222"));
    EXPECT_FALSE(log.Contains("11111111111111111111111111111111"));
    EXPECT_EQ(ads().CountCalls("interstitial"), 0);

    InitialiseAds();
    ad->TestingAd();
    EXPECT_TRUE(log.Contains("11111111111111111111111111111111"));
    EXPECT_EQ(ads().CountCalls("interstitial"), 1);
}

// A banner component acts at the moment it is enabled and does not catch up when the service
// becomes ready later.
TEST_F(PlacedAdsTest, BannerEnabledBeforeInitialisationDoesNothingThenOrLater) {
    for (bool isBanner : {true, false}) {
        SCOPED_TRACE(isBanner ? "show" : "hide");
        auto* banner = engine.CreateObject("Menu")->AddComponent<Banner>();
        banner->isBanner = isBanner;
    }
    InitialiseAds();
    StepFrames(5);
    EXPECT_EQ(ads().CountCalls("show-banner"), 0);
    EXPECT_EQ(ads().CountCalls("hide-banner"), 0);
    EXPECT_FALSE(ads().bannerVisible());

    // Enabled after initialisation, the same components act.
    auto* show = engine.CreateObject("Shown")->AddComponent<Banner>();
    EXPECT_TRUE(ads().bannerVisible());
    // Switching the shower off must not hide the banner by itself. If it did, the hide count at
    // the end would be 2, one from here and one from the hider.
    show->gameObject().SetActive(false);
    GameObject* hider = engine.CreateObject("Hidden");
    // Kept inactive until isBanner is false, because enabling acts at once and would otherwise use
    // the default, which shows the banner.
    hider->SetActive(false);
    hider->AddComponent<Banner>()->isBanner = false;
    hider->SetActive(true);
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_EQ(ads().CountCalls("show-banner"), 1);
    EXPECT_EQ(ads().CountCalls("hide-banner"), 1);
}

// One row of the table below. The log line is expected whether or not the service is ready, while
// a null call means that nothing may reach the service.
struct ZoCase {
    const char* name;
    ZoAdUnitType type;
    int index;
    bool initialised;
    const char* line;
    const char* call;  // the service call it makes, or nullptr
};

TEST_F(PlacedAdsTest, ZoAdsSimplifierLogsAfterItsDelayAndShowsByType) {
    const ZoCase cases[] = {
        {"banner", ZoAdUnitType::Banner, 0, true, " ZoD Trying to Load Banner Ad.", "show-banner"},
        {"banner, not initialised", ZoAdUnitType::Banner, 0, false,
         " ZoD Trying to Load Banner Ad.", nullptr},
        {"rewarded", ZoAdUnitType::RewardedVideo, 3, true, " ZoD Trying to Load RewardedVideo Ad.",
         nullptr},
        {"interstitial", ZoAdUnitType::Interstitial, 6, true,
         " ZoD Trying to Load Interstitial Ad for scene index 6", "interstitial"},
        {"interstitial, not initialised", ZoAdUnitType::Interstitial, 6, false,
         " ZoD Trying to Load Interstitial Ad for scene index 6", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written directly, since the rows need the flag to go back to false after a row that had
        // it true.
        PluginsInitialization::isPluginInitialized = c.initialised;
        log.Clear();
        // The service's record grows over all rows, so each row looks only at what it added.
        const size_t callsBefore = ads().calls().size();

        GameObject* go = engine.CreateObject(c.name);
        go->SetActive(false);
        auto* zo = go->AddComponent<ZoAdsSimplifier>();
        zo->type = c.type;
        zo->index = c.index;
        zo->showDelay = 1.5f;
        go->SetActive(true);

        // With a delay of 1.5 s, nothing may be logged at 1.3 s, and the line must be there at 1.6
        // s.
        StepSeconds(1.3f);
        EXPECT_EQ(log.Count(c.line), 0) << "shown before its delay";
        StepSeconds(0.3f);
        EXPECT_EQ(log.Count(c.line), 1);
        const auto& calls = ads().calls();
        // This has to stop the test on a mismatch, because calls.back() below is only this row's
        // call when exactly one was added.
        ASSERT_EQ(calls.size() - callsBefore, c.call ? 1u : 0u);
        if (c.call) {
            EXPECT_EQ(calls.back().what, c.call);
            EXPECT_EQ(calls.back().placeholder, c.type == ZoAdUnitType::Interstitial ? c.index : 0);
        }
        engine.Destroy(go);
    }
}

// AddComponent on an active object is the first enabling and the off and on again is the second.
// Two lines show that switching the object off does not cancel the call already scheduled.
TEST_F(PlacedAdsTest, ZoAdsSimplifierSchedulesOneCallPerEnabling) {
    GameObject* go = engine.CreateObject("Placed");
    auto* zo = go->AddComponent<ZoAdsSimplifier>();
    zo->type = ZoAdUnitType::RewardedVideo;
    zo->showDelay = 0.5f;
    go->SetActive(false);
    go->SetActive(true);
    StepSeconds(1.0f);
    EXPECT_EQ(log.Count(" ZoD Trying to Load RewardedVideo Ad."), 2);
}

TEST_F(PlacedAdsTest, PluginsInitializationSetsTheFlagAndLogsOnSuccess) {
    engine.CreateObject("Ads")->AddComponent<PluginsInitialization>();
    ads().script.initDelay = 0.2f;
    // These frames let the component start listening before the service is asked to initialise.
    StepFrames(3);
    EXPECT_FALSE(PluginsInitialization::isPluginInitialized);

    ads().Initialize(true);
    // Five frames, about 0.08 s at 60 frames per second, are well inside the 0.2 s delay; the 0.3
    // s further down goes past it.
    StepFrames(5);
    EXPECT_FALSE(PluginsInitialization::isPluginInitialized) << "set before the service reported";
    StepSeconds(0.3f);
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    EXPECT_EQ(log.Count("Plugins Initialized Successfully.....!!!"), 1);
}

// A slow service may report success only after the start-up scene that carries the component
// has been replaced by the main menu; the game must still learn of it.
TEST_F(PlacedAdsTest, SuccessAfterTheStartUpSceneIsGoneStillSetsTheFlag) {
    LoadAndSettle(kStartUp);
    // Long enough for the success to be still pending when the main menu replaces the scene; the
    // 1.2 s stepped afterwards exceeds it even if loading takes no time.
    ads().script.initDelay = 1.0f;
    ads().Initialize(true);
    LoadAndSettle(kMainMenu);
    StepSeconds(1.2f);
    EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
    EXPECT_TRUE(log.Contains("Plugins Initialized Successfully.....!!!"));
}

}  // namespace
}  // namespace cl
