#include "run/ClockText.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using LevelTimer = testing::LevelSceneTest;

LevelSceneSpec TimedLevel(float seconds, int level = 1) {
    LevelSceneSpec spec;
    spec.levels.assign(4, {"DrivingTask1"});
    spec.levelTime.assign(4, seconds);
    spec.currentLevel = level;
    return spec;
}

TEST_F(LevelTimer, SetTimeWritesMinutesAndTwoDigitSecondsAndStopsAtZero) {
    LevelScene& s = LoadLevel();
    struct Case {
        int seconds;
        const char* text;
        int minutes, secs;
    };
    for (const Case c : {Case{75, "1:15", 1, 15}, Case{65, "1:05", 1, 5}, Case{60, "1:00", 1, 0},
                         Case{9, "0:09", 0, 9}, Case{0, "0:00", 0, 0}, Case{-5, "0:00", 0, -5},
                         Case{-65, "0:00", -1, -5}, Case{3600, "60:00", 60, 0}}) {
        Text text;
        s.timer->SetTime(&text, c.seconds);
        EXPECT_EQ(text.text, c.text) << c.seconds;
        EXPECT_EQ(s.timer->_timeMinutes, c.minutes);
        EXPECT_EQ(s.timer->_timeSeconds, c.secs);
    }
}

TEST_F(LevelTimer, TheCountdownIsRewrittenWhenSomethingElseWroteItsText) {
    // The clock skips rebuilding an unchanged second; a text changed behind its back still
    // reads the countdown again on the next frame.
    LevelScene& s = LoadLevel(TimedLevel(120.0f));
    StepUntilLevelTime(0.4f);
    ASSERT_EQ(s.countdownText->text, "1:59");
    s.countdownText->text = "stale";
    StepFrames(1);
    EXPECT_EQ(s.countdownText->text, "1:59");
    EXPECT_EQ(s.timer->_timeMinutes, 1);
    EXPECT_EQ(s.timer->_timeSeconds, 59);
    StepUntilLevelTime(1.4f);
    EXPECT_EQ(s.countdownText->text, "1:58");
}

TEST_F(LevelTimer, CountsDownAndAsksForTheOfferOncePerRunningOut) {
    LevelScene& s = LoadLevel(TimedLevel(120.0f));
    EXPECT_FLOAT_EQ(s.timer->LevelTime, 120.0f);
    StepUntilLevelTime(0.4f);
    EXPECT_EQ(s.countdownText->text, "1:59");

    // Less than a whole second left already reads 0:00 and asks for the offer.
    StepUntilLevelTime(119.05f);
    EXPECT_EQ(s.countdownText->text, "0:00");
    EXPECT_TRUE(s.timer->TimesUp);
    EXPECT_TRUE(s.ui->IsInvoking("ShowTimeRewardedScreen"));
    StepUntilLevelTime(119.6f);
    EXPECT_EQ(s.countdownText->text, "0:00");
    ASSERT_TRUE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_EQ(engine.time().timeScale, 0.0f);

    // Declining lets the time run on below zero, with no second offer; the countdown stays at
    // 0:00.
    s.ui->DismissRewardedVideoScreen();
    StepUntilLevelTime(125.5f);
    EXPECT_EQ(s.countdownText->text, "0:00");
    EXPECT_EQ(s.timer->_timeSeconds, -5);
    StepUntilLevelTime(185.5f, 0.25f);
    EXPECT_EQ(s.countdownText->text, "0:00");
    EXPECT_FALSE(s.ui->IsInvoking("ShowTimeRewardedScreen"));
    EXPECT_FALSE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
}

TEST_F(LevelTimer, TheBestTimeIsKeptAcrossRunsAndShownOnTheEndScreens) {
    // Run 1: time's up at 95.7 s with no recorded time.
    // Runs out once 95.2 s have passed; the offer pauses the game half a second later.
    LevelScene& s = LoadLevel(TimedLevel(96.2f, 4));
    StepUntilLevelTime(96.0f);
    ASSERT_TRUE(s.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_NEAR(engine.time().timeSinceLevelLoad, 95.7f, 0.02f);
    s.ui->DismissRewardedVideoScreen();
    EXPECT_EQ(prefs().GetInt("levelTimeValue4"), 0) << "time's up is no time driven";
    EXPECT_EQ(s.endScreenTimeTexts[2]->text, kNoTimeText);  // the time's-up screen: no best yet

    // Run 2: completed at 120 s (after a reward): the first driven time is stored and shown.
    LevelScene& again = ReloadLevel();
    again.timer->LevelTime = 1000.0f;
    StepUntilLevelTime(120.2f, 0.1f);
    again.levels->ChangeTask();
    EXPECT_EQ(prefs().GetInt("levelTimeValue4"), 120);
    EXPECT_EQ(again.endScreenTimeTexts[0]->text, "2:00");  // the level-complete screen
    EXPECT_EQ(log.Count("WHY YOU DOING THIS"), 2) << "twice at completion, never for time's up";
}

TEST_F(LevelTimer, AGameOverRecordsNoTime) {
    LevelScene& s = LoadLevel(TimedLevel(100.0f, 2));
    StepUntilLevelTime(40.3f, 0.1f);
    s.ui->LockScreens(ScreenName::GameOverScreen, false);
    EXPECT_EQ(prefs().GetInt("levelTimeValue2"), 0);
    EXPECT_EQ(s.endScreenTimeTexts[3]->text, kNoTimeText);
}

TEST_F(LevelTimer, AFasterRunReplacesTheRecordedTime) {
    prefs().SetInt("levelTimeValue1", 83);
    LevelScene& s = LoadLevel(TimedLevel(100.0f, 1));
    StepUntilLevelTime(61.5f, 0.1f);
    s.levels->ChangeTask();
    EXPECT_EQ(prefs().GetInt("levelTimeValue1"), 61);
    EXPECT_EQ(s.endScreenTimeTexts[0]->text, "1:01");
}

TEST_F(LevelTimer, TheTimeRewardReArmsTheRunningOutTest) {
    LevelScene& s = LoadLevel(TimedLevel(120.0f));
    // As if the reward came at 130 s.
    StepUntilLevelTime(130.0f, 0.1f);
    s.timer->TimesUp = false;
    s.timer->LevelTime = engine.time().timeSinceLevelLoad + 75.0f;
    engine.SetTimeScale(1.0f);
    StepFrames(1, 0.0f);
    EXPECT_EQ(s.countdownText->text, "1:15");
    const float due = s.timer->LevelTime - 1.0f;
    StepUntilLevelTime(due - 0.05f, 0.01f);
    EXPECT_FALSE(s.timer->TimesUp);
    StepUntilLevelTime(due + 0.05f, 0.01f);
    EXPECT_TRUE(s.timer->TimesUp);
}

TEST_F(LevelTimer, AMissingCountdownTextIsLoggedOnce) {
    LevelSceneSpec spec = TimedLevel(30.0f);
    spec.extend = [](LevelScene& s) { s.countdownText->gameObject().SetParent(nullptr); };
    LevelScene& s = LoadLevel(spec);
    StepUntilLevelTime(31.0f, 0.1f);
    EXPECT_EQ(log.Count("has no Text for the countdown"), 1);
    EXPECT_TRUE(s.timer->TimesUp) << "the running out is still noticed";
}

}  // namespace
}  // namespace cl
