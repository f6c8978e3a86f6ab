#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideo.h"
#include "ads/RewardedVideoHandler.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/Timer.h"
#include "menus/VehicleSelection.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "play/Controls.h"
#include "play/MenuKeys.h"
#include "play/Session.h"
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

// A video asked for on the vehicle screen that finishes after the player has gone on (menu keys
// and taps are not held up by the service: only the window's overlay holds them) rewards nobody:
// not the level with 75 s of time, and not the vehicle screen, which is gone.
TEST(RewardedVideoRequester, AVideoFinishingAfterItsScreenWentRewardsNobody) {
    testing::TempDir dir;
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.ads.initDelay = 0.0f;
    so.ads.videoSeconds = 20.0f;
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& engine = session.engine();
    auto stepUntil = [&](const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += 1.0f / 60.0f) {
            engine.Step(1.0f / 60.0f);
        }
        return done();
    };
    auto on = [&](std::string_view scene) {
        return stepUntil([&] { return engine.ActiveScene().name() == scene; }, 10.0f);
    };
    // Enter on the consent screen and on the main menu, as a new player does.
    ASSERT_TRUE(stepUntil([&] { return play::Confirm(engine); }, 10.0f));
    ASSERT_TRUE(on("MainMenu"));
    ASSERT_TRUE(stepUntil([&] { return play::Confirm(engine); }, 10.0f));
    ASSERT_TRUE(on("VehicleSelection"));
    ASSERT_TRUE(stepUntil([&] { return play::ClickByName(engine, "VideoCashButton"); }, 2.0f));
    ASSERT_TRUE(stepUntil([&] { return Ads(engine).videoPlaying(); }, 2.0f));

    // On through the level list into level 1 while the video still plays.
    ASSERT_TRUE(stepUntil([&] { return play::Confirm(engine); }, 2.0f));
    ASSERT_TRUE(on("LevelSelection"));
    ASSERT_TRUE(stepUntil([&] { return play::Confirm(engine); }, 2.0f));
    ASSERT_TRUE(on("Level"));
    ASSERT_TRUE(Ads(engine).videoPlaying());
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    ASSERT_NE(ui, nullptr);
    const float allowed = ui->_timerScript->LevelTime;

    ASSERT_TRUE(stepUntil([&] { return !Ads(engine).videoPlaying(); }, 30.0f));
    engine.Step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ui->_timerScript->LevelTime, allowed) << "no time for the vehicle's video";
    EXPECT_FALSE(ui->isPausePressed());
    EXPECT_EQ(engine.System<PrefStore>().GetInt(PrefKeys::PlayerCash), 0);
    EXPECT_EQ(engine.System<PrefStore>().GetInt(PrefKeys::LevelsUnlocked), 1);
}

}  // namespace
}  // namespace cl
