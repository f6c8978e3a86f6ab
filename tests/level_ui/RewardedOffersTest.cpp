#include "ads/PluginsInitialization.h"
#include "ads/RewardedVideo.h"
#include "ads/RewardedVideoHandler.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;

class Offers : public testing::LevelSceneTest {
protected:
    // A level of 10 s; the ads are up unless a test says otherwise.
    LevelScene& Load(bool initializeAds = true) {
        // This has to come before LoadLevel: the manager asks for its first video when it is
        // created, and would find the ads not started.
        if (initializeAds) {
            InitializeAds();
        }
        LevelSceneSpec spec;
        spec.levelTime = {10.0f, 10.0f, 10.0f};
        return LoadLevel(spec);
    }
    // Runs until the time offer has paused the game.
    void RunOutOfTime() {
        // 60 s is just an upper bound. The offer stops the level clock near 9.5 s, long before
        // that. A failed ASSERT here leaves this helper but not the test that called it.
        StepUntilLevelTime(60.0f);
        ASSERT_TRUE(level().Showing(ScreenName::TimeRewardedVideoScreen));
        ASSERT_EQ(engine.time().timeScale, 0.0f);
    }
    // A pause changes the time scale, the flag and the muting of the effects together, so a proper
    // resume has to restore the three of them.
    void ExpectRunning() {
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        EXPECT_FALSE(level().ui->isPausePressed());
        EXPECT_FALSE(level().brakeSource->mute);
    }
    [[nodiscard]] int Grants() const { return log.Count("time reward granted"); }
};

TEST_F(Offers, TheTimeOfferComesHalfASecondAfterTheTimeRanOut) {
    LevelScene& s = Load();
    EXPECT_EQ(ads().CountCalls("load-video"), 1) << "preloaded when the manager was created";
    StepUntilLevelTime(9.1f);
    ASSERT_TRUE(s.timer->TimesUp);
    StepUntilLevelTime(9.5f);
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    RunOutOfTime();
    // The timer reports time's up about a second before the limit of 10 s, so near 9.0, and the
    // half-second delay puts the offer at 9.5.
    EXPECT_NEAR(engine.time().timeSinceLevelLoad, 9.5f, 0.02f);
    EXPECT_TRUE(s.ui->isPausePressed());
    EXPECT_TRUE(s.brakeSource->mute);
    EXPECT_TRUE(s.hud->activeSelf()) << "the driving view stays under the offer";
}

TEST_F(Offers, DecliningShowsTimesUpWithTheGameRunning) {
    LevelScene& s = Load();
    RunOutOfTime();
    const int fails = s.soundSource->oneShotCount;
    s.ui->DismissRewardedVideoScreen();
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_EQ(s.soundSource->oneShotCount, fails + 1);
    ExpectRunning();
    EXPECT_TRUE(s.timer->TimesUp);
    // Declining leaves TimesUp set, and while it stays set no new offer may be scheduled, even
    // with 20 s more on the clock.
    StepSeconds(20.0f, 0.1f);
    EXPECT_FALSE(s.ui->IsInvoking("ShowTimeRewardedScreen")) << "no second offer";
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
}

TEST_F(Offers, AWatchedVideoGivesSeventyFiveSecondsFromThatMomentAndReArms) {
    LevelScene& s = Load();
    RunOutOfTime();
    const float rewardedAt = engine.time().timeSinceLevelLoad;  // frozen while paused
    s.ui->WatchVideo();
    EXPECT_EQ(ads().CountCalls("show-video"), 1);
    EXPECT_EQ(RewardedVideoHandler::Instance().m_rewardedVideoType, RewardedVideoType::TimeReward);
    EXPECT_TRUE(s.Showing(ScreenName::TimeRewardedVideoScreen)) << "stays up while it plays";

    StepSeconds(ads().script.videoSeconds + 0.2f);
    EXPECT_EQ(Grants(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Debug, "time reward granted")) << "a trace, no warning";
    EXPECT_FLOAT_EQ(s.timer->LevelTime, rewardedAt + 75.0f);
    EXPECT_FALSE(s.timer->TimesUp);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    ExpectRunning();
    StepFrames(1);
    EXPECT_EQ(s.countdownText->text, "1:14");

    // The next running out offers again.
    StepUntilLevelTime(rewardedAt + 80.0f, 0.1f);
    EXPECT_TRUE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_NEAR(engine.time().timeSinceLevelLoad, rewardedAt + 74.5f, 0.11f);
}

TEST_F(Offers, TwoCompletionReportsGrantOnce) {
    LevelScene& s = Load();
    // Twice makes the service report the same video as completed two times, on top of the doubled
    // press below.
    ads().script.video = AdScript::Video::Twice;
    RunOutOfTime();
    s.ui->WatchVideo();
    s.ui->WatchVideo();  // pressed twice while the video plays
    StepSeconds(ads().script.videoSeconds + 0.2f);
    EXPECT_EQ(Grants(), 1);
    EXPECT_EQ(log.Count("RewardedVideoHandler.Instance.m_rewardedVideoType:TimeReward"), 1);
}

TEST_F(Offers, ALevelCompletedDuringTheDelayEndsTheOfferSilently) {
    LevelScene& s = Load();
    // 9.2 lies between time's up near 9.0 and the offer due near 9.5, so the delayed call is still
    // pending.
    StepUntilLevelTime(9.2f);
    ASSERT_TRUE(s.ui->IsInvoking("ShowTimeRewardedScreen"));
    s.levels->ChangeTask();  // the last stop reached in time after all
    s.levels->ChangeTask();
    ASSERT_TRUE(s.levels->m_level.areAllTasksComplete());
    // This passes the moment the offer was due. It has to notice the completed level and neither
    // show itself nor pause.
    StepSeconds(1.0f);
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(s.ui->isPausePressed());
}

TEST_F(Offers, ATimeVideoThenAContinueVideoGrantsTheContinue) {
    LevelScene& s = Load();
    // With Manual the video stays open until FinishVideo is called, which leaves room for the
    // second request.
    ads().script.video = AdScript::Video::Manual;
    RunOutOfTime();
    const float levelTime = s.timer->LevelTime;
    s.ui->WatchVideo();
    StepFrames(1);  // a second press in the same frame does nothing
    // This overwrites the recorded type. The completion is answered by the type in force when it
    // arrives, so the time reward is lost and the continue is granted.
    s.ui->WatchHealthVideo();
    EXPECT_EQ(RewardedVideoHandler::Instance().m_rewardedVideoType,
              RewardedVideoType::HealthReward);
    ads().FinishVideo(true);
    StepFrames(1);
    EXPECT_EQ(Grants(), 0);
    EXPECT_FLOAT_EQ(s.timer->LevelTime, levelTime);
    EXPECT_TRUE(s.timer->TimesUp);
    EXPECT_TRUE(log.Contains("RewardedVideoHandler.Instance.m_rewardedVideoType:HealthReward"));
    ExpectRunning();
}

TEST_F(Offers, AnEarlierRewardedVideoComponentConsumesTheCompletion) {
    LevelScene& s = Load();
    engine.CreateObject("GenericVideo")->AddComponent<RewardedVideo>()->index = 5;
    // The manager subscribes again after it, as after its object was switched off and on.
    s.ui->EnableCanvases(false);
    // Switching the manager off and on moves its subscription behind the other component's. That
    // one now hears the completion first and uses it up, so the manager grants nothing and the
    // offer stays up with the game frozen.
    s.ui->EnableCanvases(true);
    RunOutOfTime();
    s.ui->WatchVideo();
    StepSeconds(ads().script.videoSeconds + 0.2f);
    EXPECT_EQ(Grants(), 0);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_TRUE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_EQ(engine.time().timeScale, 0.0f);
}

TEST_F(Offers, ACompletionForAnotherScreensPurposeGrantsNothingButIsConsumed) {
    LevelScene& s = Load();
    RunOutOfTime();
    // The type is changed by hand, so the completion arrives for a purpose this manager does not
    // serve. It is still marked as rewarded, but the pause stands.
    RewardedVideoHandler::Instance().m_rewardedVideoType = RewardedVideoType::VSCashReward;
    ads().onRewardedVideoCompleted.Invoke();
    EXPECT_EQ(Grants(), 0);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_TRUE(s.ui->isPausePressed());
}

TEST_F(Offers, NoRewardForUserKeepsThePause) {
    LevelScene& s = Load();
    RunOutOfTime();
    // Shows the same screen as declining does, but without resuming: the time scale, the flag and
    // the muting stay as the offer set them.
    s.ui->NoRewardForUser();
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(s.ui->isPausePressed());
    EXPECT_TRUE(s.brakeSource->mute);
}

TEST_F(Offers, WatchDoesNothingWithoutTheAdObjectAndRequestsNothingBeforeStartUp) {
    {
        LevelScene& s = Load();
        ads().script.instanceExists = false;
        RunOutOfTime();
        // Set to true as a marker, to tell a call that leaves the flag alone from one that clears
        // it before asking for a video.
        PluginsInitialization::isRewarded = true;
        s.ui->WatchVideo();
        EXPECT_EQ(ads().CountCalls("show-video"), 0);
        EXPECT_TRUE(PluginsInitialization::isRewarded) << "the flag is not touched";
    }
    // These flags are static and outlive the scene, so the start-up done in the first part would
    // otherwise carry over into the second.
    PluginsInitialization::ResetFlags();
    LevelScene& s = Load(false);
    ads().script.instanceExists = true;
    RunOutOfTime();
    PluginsInitialization::isRewarded = true;
    s.ui->WatchHealthVideo();
    EXPECT_EQ(ads().CountCalls("show-video"), 0);
    EXPECT_FALSE(PluginsInitialization::isRewarded) << "cleared whether or not a video was asked";
    EXPECT_TRUE(s.Showing(ScreenName::VideoNotAvailableScreen)) << "the player is told";
    EXPECT_EQ(engine.time().timeScale, 0.0f);
}

TEST_F(Offers, TheContinueOffer) {
    LevelScene& s = Load();
    s.ui->ShowHealthRewardedVideoScreen();
    StepSeconds(0.9f);
    EXPECT_FALSE(s.Showing(ScreenName::BulletRewardedVideoScreen));
    // 0.9 s and 0.2 s make 1.1 s, which brackets the continue offer's delay of about one second;
    // the time offer waits half as long.
    StepSeconds(0.2f);
    ASSERT_TRUE(s.Showing(ScreenName::BulletRewardedVideoScreen));
    EXPECT_EQ(engine.time().timeScale, 0.0f);

    s.ui->WatchHealthVideo();
    StepSeconds(ads().script.videoSeconds + 0.2f);
    ExpectRunning();
    EXPECT_FALSE(s.Showing(ScreenName::BulletRewardedVideoScreen));
    EXPECT_EQ(Grants(), 0);

    // Declining the continue shows time's up, not game over; the failure screen is game over.
    s.ui->ShowHealthRewardedVideoScreen();
    StepSeconds(1.1f);
    s.ui->DismissHealthRewardedVideoScreen();
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
    ExpectRunning();
    // The level has ended on time's up; the failure screen does not end it a second time.
    s.ui->NoHealthRewardForUser();
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
}

TEST_F(Offers, AMissingLevelCompleteEntryIsLoggedAndTheOfferStillComes) {
    // Load takes no extend callback, so this test does its steps itself, in the same order.
    InitializeAds();
    LevelSceneSpec spec;
    spec.levelTime = {10.0f, 10.0f, 10.0f};
    spec.extend = [](LevelScene& s) {
        std::erase_if(s.ui->Screens, [](const DialogScreen& d) {
            return d._ScreenName == ScreenName::LevelCompleteScreen;
        });
    };
    LoadLevel(spec);
    // RunOutOfTime itself asserts that the offer came up. The missing entry is looked up on the
    // way there and must count as a level not completed, not as a reason to stop.
    RunOutOfTime();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Screens has no object for LevelCompleteScreen"));
}

}  // namespace
}  // namespace cl
