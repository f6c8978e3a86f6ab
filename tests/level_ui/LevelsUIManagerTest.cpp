#include <functional>

#include "level_ui/FillSlider.h"
#include "platform/links/Links.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using Screens = testing::LevelSceneTest;

// Position i of the result stands for ScreenName(i). This relies on none coming after the real
// screens, so that its value doubles as their count; a screen placed after none would go
// unnoticed.
std::vector<bool> Shown(const LevelScene& s) {
    std::vector<bool> shown;
    for (int v = 0; v < int(ScreenName::none); ++v) {
        shown.push_back(s.Showing(ScreenName(v)));
    }
    return shown;
}

TEST_F(Screens, LockScreensLaysAScreenOverOthersOrShowsItAlone) {
    LevelScene& s = LoadLevel();
    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    s.ui->LockScreens(ScreenName::LevelCompleteScreen, false);
    EXPECT_TRUE(s.Showing(ScreenName::RateUsScreen));
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));

    // The level has ended on the first end screen: a second one does not replace it.
    s.ui->LockScreens(ScreenName::LastLevelCompleteScreen, true);
    // Passing true normally hides the other screens. Both still show, so the call was refused as a
    // whole, not just the part that brings up the new screen.
    EXPECT_TRUE(s.Showing(ScreenName::RateUsScreen));
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
    EXPECT_FALSE(s.Showing(ScreenName::LastLevelCompleteScreen));
}

TEST_F(Screens, EachOutcomeEndsTheLevelOnItsScreenOnce) {
    const struct {
        LevelOutcome outcome;
        ScreenName screen;
        bool rateUsStays;  // the others are left as they are rather than hidden
    } cases[] = {
        {LevelOutcome::Completed, ScreenName::LevelCompleteScreen, true},
        {LevelOutcome::LastCompleted, ScreenName::LastLevelCompleteScreen, false},
        {LevelOutcome::TimesUp, ScreenName::TimesUpScreen, false},
        {LevelOutcome::GameOver, ScreenName::GameOverScreen, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToLogText(c.screen));
        LevelScene& s = LoadLevel();
        LevelScreens& screens = *s.ui.Get();
        screens.AskForRating();
        ASSERT_FALSE(screens.hasLevelEnded());
        EXPECT_STREQ(screens.EndedOnText(), "none");
        screens.EndLevel(c.outcome, "\"WHY\"");
        EXPECT_TRUE(screens.hasLevelEnded());
        EXPECT_STREQ(screens.EndedOnText(), ToLogText(c.screen));
        // The level keeps its end; the screens show it.
        EXPECT_EQ(s.levels->levelEnd.outcome, c.outcome);
        EXPECT_EQ(s.levels->levelEnd.reason, s.ui->GameOverReason());
        EXPECT_TRUE(s.Showing(c.screen));
        EXPECT_EQ(s.Showing(ScreenName::RateUsScreen), c.rateUsStays);
        EXPECT_EQ(s.ui->GameOverReason(), c.outcome == LevelOutcome::GameOver ? "\"WHY\"" : "");
        // A later game over, with another reason, changes nothing.
        screens.EndLevel(LevelOutcome::GameOver, "\"LATER\"");
        EXPECT_STREQ(screens.EndedOnText(), ToLogText(c.screen));
        EXPECT_EQ(s.levels->levelEnd.outcome, c.outcome);
        EXPECT_NE(s.ui->GameOverReason(), "\"LATER\"");
        EXPECT_EQ(s.Showing(ScreenName::GameOverScreen), c.outcome == LevelOutcome::GameOver);
    }
}

TEST_F(Screens, LockScreensNoneHidesEverythingAndPlaysNothing) {
    LevelScene& s = LoadLevel();
    s.ui->LockScreens(ScreenName::PauseScreen, false);
    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    const auto before = Shown(s);
    // Counted after the two calls above, so that a sound they may play is not held against the
    // calls with none.
    const int sounds = s.soundSource->oneShotCount;

    // With false nothing is hidden, and none gives nothing to show, so this call leaves the
    // screens as they were. With true, below, the hiding part still runs and clears them.
    s.ui->LockScreens(ScreenName::none, false);
    EXPECT_EQ(Shown(s), before);

    s.ui->LockScreens(ScreenName::none, true);
    EXPECT_EQ(Shown(s), std::vector<bool>(size_t(ScreenName::none), false));
    EXPECT_EQ(s.soundSource->oneShotCount, sounds);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(s.musicSource->mute);
}

TEST_F(Screens, EntriesWithTheSameNameShowAndHideTogether) {
    // The extend callback fills this in while LoadLevel runs, so it is only valid after that call.
    Ref<GameObject> second;
    LevelSceneSpec spec;
    spec.extend = [&](LevelScene& s) {
        GameObject* extra = s.canvases.back()->AddChild("PausePanel2");
        extra->SetActive(false);
        s.ui->Screens.push_back({ScreenName::PauseScreen, extra, false});
        second = extra;
    };
    LevelScene& s = LoadLevel(spec);
    s.ui->LockScreens(ScreenName::PauseScreen, true);
    EXPECT_TRUE(s.Showing(ScreenName::PauseScreen));
    EXPECT_TRUE(second->activeSelf());
    // Showing and hiding act on both entries, but a look-up by name gives a single object, here
    // the scene's own panel.
    EXPECT_EQ(s.ui->getScreenObject(ScreenName::PauseScreen), s.Screen(ScreenName::PauseScreen));

    s.ui->DeactiveScreen(ScreenName::PauseScreen);
    EXPECT_FALSE(s.Showing(ScreenName::PauseScreen));
    EXPECT_FALSE(second->activeSelf());
}

// The simulator reads every screen each frame in one pass: it must find what a look-up of each
// screen finds, whatever the scene's list holds.
TEST_F(Screens, AllScreensAtOnceMatchTheirOneByOneLookUps) {
    struct Case {
        const char* what;
        std::function<void(LevelScene&)> edit;
    };
    const std::vector<Case> cases = {
        {"as built", [](LevelScene&) {}},
        {"a second pause entry ahead of the first",
         [](LevelScene& s) {
             // The extra entry goes in front here and at the back in the next case. A one-pass
             // read that settles on a different duplicate than the look-up is caught by this pair.
             GameObject* extra = s.canvases.back()->AddChild("PausePanel2");
             s.ui->Screens.insert(s.ui->Screens.begin(), {ScreenName::PauseScreen, extra, false});
         }},
        {"a second pause entry after the first",
         [](LevelScene& s) {
             GameObject* extra = s.canvases.back()->AddChild("PausePanel2");
             s.ui->Screens.push_back({ScreenName::PauseScreen, extra, false});
         }},
        {"the game-over screen missing",
         [](LevelScene& s) {
             std::erase_if(s.ui->Screens, [](const DialogScreen& d) {
                 return d._ScreenName == ScreenName::GameOverScreen;
             });
         }},
        {"the first pause entry's object gone, a second one kept",
         [](LevelScene& s) {
             GameObject* extra = s.canvases.back()->AddChild("PausePanel2");
             s.ui->Screens.push_back({ScreenName::PauseScreen, extra, false});
             // Indexing by the screen's value works because the scene lists its screens in enum
             // order. The extra entry was added at the back, so it does not shift those positions.
             s.ui->Screens[size_t(ScreenName::PauseScreen)].ScreenObject.Reset();
         }},
        {"an entry naming no screen",
         [](LevelScene& s) {
             // none has no slot in the result, so the pass has to step over this entry without
             // writing anything for it.
             s.ui->Screens.insert(s.ui->Screens.begin(),
                                  {ScreenName::none, s.canvases.back(), false});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSceneSpec spec;
        spec.extend = c.edit;
        LevelScene& s = LoadLevel(spec);
        // Left uninitialised on purpose of the check: the loop below reads every slot, so
        // GetScreenObjects has to write them all, with null for a screen it does not find.
        GameObject* all[LevelsUIManager::kScreenCount];
        s.ui->GetScreenObjects(all);
        int found = 0;
        for (int v = 0; v < LevelsUIManager::kScreenCount; ++v) {
            EXPECT_EQ(all[v], s.ui->getScreenObject(ScreenName(v))) << ToLogText(ScreenName(v));
            found += all[v] != nullptr ? 1 : 0;
        }
        // Without this, the comparison would hold just as well if both ways of looking found
        // nothing at all.
        EXPECT_GE(found, LevelsUIManager::kScreenCount - 2);  // the scene has its screens
    }
}

TEST_F(Screens, AGameOverFreezesTheGameWithoutPausingIt) {
    LevelScene& s = LoadLevel();
    // The game over must add exactly one sound to this count, and the clip of the last one tells
    // that it is the failure sound.
    const int sounds = s.soundSource->oneShotCount;
    s.ui->LockScreens(ScreenName::GameOverScreen, false);
    s.ui->SetGameOverText("\"YOU FORGOT TO TURN\"");

    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_EQ(s.soundSource->oneShotCount, sounds + 1);
    EXPECT_EQ(s.soundSource->oneShots.back().clip, s.sound->LevelFailClip);
    EXPECT_TRUE(s.musicSource->mute);
    EXPECT_FALSE(s.brakeSource->mute) << "the effects are not muted";
    EXPECT_FALSE(s.ui->isPausePressed());
    // The quote marks around the reason are dropped for display, while GameOverReason still
    // returns the text as it was passed in.
    EXPECT_EQ(s.gameOverText->text, "YOU FORGOT TO TURN");
    EXPECT_EQ(s.ui->GameOverReason(), "\"YOU FORGOT TO TURN\"");

    // Resume goes by the pause flag, not by the time scale. A game over stops time without setting
    // the flag, so Resume must leave both the freeze and the screen alone.
    s.ui->Resume();  // nothing to resume
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(s.Showing(ScreenName::GameOverScreen));
}

TEST_F(Screens, PauseActsOnceAndResumeOnlyUndoesAPause) {
    LevelScene& s = LoadLevel();
    s.ui->Resume();  // not paused: nothing changes, screens included
    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    s.ui->Resume();
    EXPECT_TRUE(s.Showing(ScreenName::RateUsScreen));

    s.ui->Pause();
    EXPECT_TRUE(s.ui->isPausePressed());
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(s.brakeSource->mute);
    EXPECT_FALSE(s.Showing(ScreenName::RateUsScreen));
    EXPECT_TRUE(s.Showing(ScreenName::PauseScreen));

    // This screen is a marker. The first Pause hid it, so if the second Pause ran its steps again
    // it would disappear once more.
    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    s.ui->Pause();  // a second press: the first pause stands, nothing is hidden again
    EXPECT_TRUE(s.Showing(ScreenName::RateUsScreen));

    s.ui->Resume();
    EXPECT_FALSE(s.ui->isPausePressed());
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(s.brakeSource->mute);
    // Resume hides whatever is up, including the screen laid over the pause, not just the pause
    // screen.
    EXPECT_EQ(Shown(s), std::vector<bool>(size_t(ScreenName::none), false));
}

TEST_F(Screens, EnableCanvasesAlsoSwitchesTheManagersOwnObject) {
    LevelScene& s = LoadLevel();
    SimulatedAdService& service = ads();
    // The manager is the one subscriber at this point, so the count tells directly whether its
    // handler is attached.
    EXPECT_EQ(service.onRewardedVideoCompleted.Count(), 1u);

    // Switching off the manager's own object also detaches its handler from the ad service, which
    // the count of 0 below shows.
    s.ui->EnableCanvases(false);
    ASSERT_FALSE(s.canvases.empty());
    for (const auto& canvas : s.canvases) {
        EXPECT_FALSE(canvas->activeSelf()) << canvas->name();
    }
    EXPECT_FALSE(s.ui->gameObject().activeSelf());
    EXPECT_EQ(service.onRewardedVideoCompleted.Count(), 0u);

    // A finished video while the manager is off grants nothing.
    s.timer->TimesUp = true;
    // A granted time reward moves LevelTime, so an unchanged value shows that the completion
    // reached no handler that grants it.
    const float levelTime = s.timer->LevelTime;
    service.onRewardedVideoCompleted.Invoke();
    EXPECT_FLOAT_EQ(s.timer->LevelTime, levelTime);

    s.ui->EnableCanvases(true);
    EXPECT_TRUE(s.canvases[0]->activeSelf());
    EXPECT_TRUE(s.ui->gameObject().activeSelf());
    EXPECT_EQ(service.onRewardedVideoCompleted.Count(), 1u);
    // The objects are already active, so enabling them again must not attach the handler twice;
    // two handlers would answer one video.
    s.ui->EnableCanvases(true);
    EXPECT_EQ(service.onRewardedVideoCompleted.Count(), 1u) << "no second subscription";
}

TEST_F(Screens, TheTurnPromptShowsOneArrow) {
    LevelScene& s = LoadLevel();
    GameObject* prompt = s.ui->TurnAheadUI.Get();
    EXPECT_FALSE(prompt->activeSelf()) << "hidden when the manager is enabled";
    // True picks the left arrow and false the right one. The call sets both arrows, so one left
    // over from an earlier prompt is switched off.
    s.ui->ShowTurnAheadUI(true);
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_TRUE(s.ui->LeftTurnImage->activeSelf());
    EXPECT_FALSE(s.ui->RightTurnImage->activeSelf());
    // Hiding switches off just the prompt that holds the arrows. Their own active flags stay,
    // which is harmless as the next show sets both.
    s.ui->HideTurnAheadUI();
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_TRUE(s.ui->LeftTurnImage->activeSelf()) << "the arrows keep their state";
    s.ui->ShowTurnAheadUI(false);
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_FALSE(s.ui->LeftTurnImage->activeSelf());
    EXPECT_TRUE(s.ui->RightTurnImage->activeSelf());
}

TEST_F(Screens, LeavingTheLevel) {
    LevelSceneSpec spec;
    spec.currentLevel = 2;
    LevelScene& s = LoadLevel(spec);
    s.ui->RateUsScreen();  // freezes the game
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    // The level number goes from 2 to 3 at once, but the scene changes in the next frame, by way
    // of the loading scene.
    s.ui->GotoNextLevel();
    EXPECT_EQ(SceneController::instance->currentLevel, 3);
    EXPECT_EQ(engine.time().timeScale, 0.0f) << "the next-level button leaves the time scale";
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), testing::kLoadingSceneIndex);

    // The reference s belongs to the level that has been left. From here on level() is called
    // afresh, because a restart replaces the scene as well.
    LoadLevel(spec);
    level().ui->LockScreens(ScreenName::GameOverScreen, false);
    // Unlike the next-level button, a restart sets the time scale back to 1 itself and reloads the
    // level scene without passing through the loading scene.
    level().ui->Restart();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), testing::kLevelSceneIndex);
    EXPECT_EQ(SceneController::instance->currentLevel, 2) << "a restart keeps the level";
    EXPECT_TRUE(level().Step(2, 0)->activeInHierarchy()) << "the level starts afresh";

    // Paused first, so that the time scale is 0 and the menu button has something to restore.
    level().ui->Pause();
    level().ui->GotoMainMenu();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
}

TEST_F(Screens, RatingButtons) {
    LevelScene& s = LoadLevel();
    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    s.ui->isRateUsActive = true;
    // Dismissing stores nothing, whereas liking stores 1 under the key. Both hide the screen and
    // clear the active flag.
    s.ui->RateUsDismiss();
    EXPECT_FALSE(s.Showing(ScreenName::RateUsScreen));
    EXPECT_FALSE(s.ui->isRateUsActive);
    EXPECT_FALSE(prefs().HasKey("RateUs"));

    s.ui->LockScreens(ScreenName::RateUsScreen, false);
    s.ui->isRateUsActive = true;
    s.ui->RateUsLikeIt();
    EXPECT_FALSE(s.Showing(ScreenName::RateUsScreen));
    EXPECT_FALSE(s.ui->isRateUsActive);
    EXPECT_EQ(prefs().GetInt("RateUs"), 1);
    EXPECT_EQ(engine.time().timeScale, 1.0f);

    s.ui->MoreApp();
    const auto& opened = engine.System<LinkSystem>().opened();
    // The first link comes from RateUsLikeIt and the second from MoreApp, in that order.
    // Dismissing opened none, or there would be three.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], ads().RateUsLink());
    EXPECT_EQ(opened[1], ads().MoreGamesLink());
}

TEST_F(Screens, ScreenDataGoneWrongIsLoggedNotFollowed) {
    LevelSceneSpec spec;
    spec.extend = [](LevelScene& s) {
        // Reset empties the reference but keeps the list entry, so the error can name its index
        // and its screen.
        s.ui->Screens[size_t(ScreenName::PauseScreen)].ScreenObject.Reset();
        s.ui->_timerScript.Reset();
        s.ui->GameOverText.Reset();
    };
    LevelScene& s = LoadLevel(spec);
    // There is no pause screen to show, yet the game still has to freeze, and Resume has to undo
    // it.
    s.ui->Pause();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Screens[0] (PauseScreen) has no ScreenObject"));
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    s.ui->Resume();
    s.ui->LockScreens(ScreenName::TimesUpScreen, true);
    EXPECT_TRUE(s.Showing(ScreenName::TimesUpScreen));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "_timerScript is missing"));
    s.ui->SetGameOverText("\"YOU DID NOT STOP AT THE BUS STOP\"");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameOverText has no Text"));
}

TEST_F(Screens, FillSliderMirrorsTheSliderValue) {
    LevelScene& s = LoadLevel();
    GameObject* fill = s.speedSlider->gameObject().AddChild("Fill");
    fill->AddComponent<Image>("fill");
    auto* mirror = fill->AddComponent<FillSlider>();
    // 7.5 of 10 gives a fill of 0.75.
    s.speedSlider->SetValue(7.5f);  // of 10
    mirror->setFillValue();
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount, 0.75f);

    // A maximum of 0 would mean dividing by zero. The fill keeps its last value of 0.75 and the
    // error is logged instead.
    s.speedSlider->maxValue = 0.0f;
    mirror->setFillValue();
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount, 0.75f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "maxValue 0"));
}

}  // namespace
}  // namespace cl
