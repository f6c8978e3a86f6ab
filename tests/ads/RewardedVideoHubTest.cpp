/*
 * Follows a rewarded video from the request, through the ad service, to whoever takes the
 * completion. The hub stores the purpose and then calls its subscribers, and it outlives scene
 * changes. PluginsInitialization::isRewarded tells whether a reward is still owed: showing a video
 * clears it, and the subscriber that takes the completion sets it again. The order in which
 * components are enabled therefore decides who gets the reward.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideo.h"
#include "ads/RewardedVideoHandler.h"
#include "menus/VehicleSelection.h"
#include "run/PrefKeys.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using RewardedVideoHubTest = testing::MenuTest;

// Each callback records the purpose it sees, so the test fails if the hub calls its subscribers
// before storing the purpose, or calls them out of order.
TEST_F(RewardedVideoHubTest, ShowVideoRecordsThePurposeThenRunsCallbacksInOrder) {
    auto& hub = RewardedVideoHandler::Instance();
    EXPECT_EQ(hub.m_rewardedVideoType, RewardedVideoType::TimeReward);
    std::vector<std::pair<int, RewardedVideoType>> seen;
    hub.ShowRewardedVideo.Subscribe([&] { seen.emplace_back(1, hub.m_rewardedVideoType); });
    hub.ShowRewardedVideo.Subscribe([&] { seen.emplace_back(2, hub.m_rewardedVideoType); });

    hub.ShowVideo(RewardedVideoType::HealthReward);

    const std::vector<std::pair<int, RewardedVideoType>> expected = {
        {1, RewardedVideoType::HealthReward}, {2, RewardedVideoType::HealthReward}};
    EXPECT_EQ(seen, expected);
}

TEST_F(RewardedVideoHubTest, PurposeWrittenInOneSceneIsStillSetInTheNext) {
    AddRunState();
    LoadAndSettle(kLevel);
    RewardedVideoHandler::Instance().m_rewardedVideoType = RewardedVideoType::HealthReward;
    LoadAndSettle(kLoading);
    LoadAndSettle(kLevel);
    EXPECT_EQ(RewardedVideoHandler::Instance().m_rewardedVideoType,
              RewardedVideoType::HealthReward);
}

TEST_F(RewardedVideoHubTest, RewardedVideoLoadsShowsAndConsumesOnlyOnceInitialised) {
    GameObject* go = engine.CreateObject("Generic");
    go->SetActive(false);
    auto* video = go->AddComponent<RewardedVideo>();
    video->index = 4;

    // Not initialised: no load, no show, and the flag is left alone.
    go->SetActive(true);
    // Set to true first, because a show that went ahead would clear it and so give itself away.
    PluginsInitialization::isRewarded = true;
    video->showRewardedVideo();
    EXPECT_TRUE(ads().calls().empty());
    EXPECT_TRUE(PluginsInitialization::isRewarded);

    InitialiseAds();
    // The video is loaded on enabling, so the object is switched off and on again now that the
    // service is ready.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(ads().CountCalls("load-video"), 1);
    video->showRewardedVideo();
    EXPECT_EQ(ads().CountCalls("show-video"), 1);
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    StepSeconds(ads().script.videoSeconds + 0.5f);
    EXPECT_TRUE(PluginsInitialization::isRewarded);

    // Disabled, it no longer consumes completions.
    go->SetActive(false);
    // Cleared by hand to look like a reward still owed; a component that was still subscribed
    // would set it to true when the completion is reported.
    PluginsInitialization::isRewarded = false;
    ads().onRewardedVideoCompleted.Invoke();
    EXPECT_FALSE(PluginsInitialization::isRewarded);
}

// The first subscriber that finds the flag clear takes the completion: a generic RewardedVideo
// enabled before a screen leaves the screen nothing, while a screen enabled first is paid once,
// even when the service reports the completion twice.
TEST_F(RewardedVideoHubTest, EarlierSubscriberTakesTheCompletionOnce) {
    struct Case {
        const char* name;
        bool genericFirst;
        int cash;
    };
    for (const Case c : {Case{"generic first", true, 0}, Case{"screen first", false, 500}}) {
        SCOPED_TRACE(c.name);
        // Stored cash carries over from one pass to the next, so each pass starts from 0 and the
        // expected 500 is what this pass alone paid.
        prefs().SetInt(PrefKeys::PlayerCash, 0);
        AddRunState();
        if (!PluginsInitialization::isPluginInitialized) {
            InitialiseAds();
        }
        // The second report finds the flag already set by the first, so the cash must be 500 and
        // not 1000.
        ads().script.video = AdScript::Video::Twice;
        Ref<GameObject> generic;
        auto addGeneric = [&] {
            GameObject* go = engine.CreateObject("Generic");
            go->AddComponent<RewardedVideo>()->index = 3;
            generic = go;
        };
        if (c.genericFirst) {
            addGeneric();
            // Has to survive the scene load below to stay subscribed ahead of the showroom.
            engine.DontDestroyOnLoad(*generic);
        }
        LoadAndSettle(kVehicleSelection);  // the showroom subscribes when it is enabled
        if (!c.genericFirst) {
            addGeneric();
        }
        StepFrames(2);
        VehicleSelection* screen = Find<VehicleSelection>();
        ASSERT_NE(screen, nullptr);

        screen->btnEvents("videoCash");
        StepSeconds(ads().script.videoSeconds + 0.5f);
        EXPECT_EQ(prefs().GetInt(PrefKeys::PlayerCash), c.cash);
        EXPECT_TRUE(PluginsInitialization::isRewarded);
        // Removed before the next pass, where a surviving generic component would be subscribed
        // before the screen and take its reward.
        engine.Destroy(generic.Get());
        StepFrames(1);
    }
}

}  // namespace
}  // namespace cl
