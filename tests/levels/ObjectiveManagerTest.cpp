// The objective card on the shipped levels, as a player meets it: reading it costs no time and no
// stars (the level's clock starts at GO), the level can be paused under it, and a screen that
// comes up while it waits is never under it.

#include <gtest/gtest.h>

#include "content/SceneBuilders.h"
#include "level_ui/HudLookup.h"
#include "level_ui/ShippedLevel.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "run/ClockText.h"

namespace cl {
namespace {

using testing::ShippedLevel;

Timer& LevelTimer(ShippedLevel& game) {
    return *game.ui()->_timerScript.Get();
}

const std::string& Countdown(ShippedLevel& game) {
    return LevelTimer(game).gameObject().GetChild(0)->GetComponent<Text>()->text;
}

ObjectiveManager* Card(ShippedLevel& game) {
    Scene& scene = game.engine().ActiveScene();
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (auto* card = scene.GetRoot(i)->GetComponent<ObjectiveManager>()) {
            return card;
        }
    }
    return nullptr;
}

TEST(ObjectiveCard, ReadingItCostsNoTimeAndNoStars) {
    ShippedLevel game(1);
    const float allowed = game.levels()->levelTime[0];
    ASSERT_NE(Card(game), nullptr);
    ASSERT_TRUE(Card(game)->isObjectiveShowing());

    // A slow reader: the card stays up for a minute, and the clock with it.
    game.Seconds(60.0f);
    EXPECT_EQ(Countdown(game), ClockText(int(allowed)));
    EXPECT_FLOAT_EQ(LevelTimer(game).LevelClock(), 0.0f);
    ASSERT_NE(hud::Stars(), nullptr);
    EXPECT_EQ(hud::Stars()->StarCount, 3);

    GameObject* hint = game.engine().ActiveScene().Find(std::string("HudCanvas/DrivingHintUI"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeSelf()) << "no \"raise the speed\" while the card holds the controls";

    game.StartDriving();
    game.Frames(2);
    EXPECT_TRUE(hint->activeSelf()) << "after GO the standing train is told to move";
    game.Seconds(10.0f);
    const float clock = LevelTimer(game).LevelClock();
    EXPECT_NEAR(clock, 10.0f, 0.05f) << "the clock runs from GO";
    EXPECT_EQ(Countdown(game), ClockText(int(allowed - clock)));

    // The third star goes a quarter of the allowed time after GO, not after the load.
    game.Seconds(allowed * 0.25f - clock - 0.5f);
    EXPECT_GT(game.engine().time().timeSinceLevelLoad, allowed * 0.25f);
    EXPECT_EQ(hud::Stars()->StarCount, 3);
    game.Seconds(1.0f);
    EXPECT_EQ(hud::Stars()->StarCount, 2);
}

TEST(ObjectiveCard, EscPausesUnderItAndThePauseScreenIsOnTop) {
    ShippedLevel game(1);
    Engine& e = game.engine();
    ASSERT_TRUE(play::TogglePause(e)) << "Esc pauses under the card as anywhere else";
    game.Frames(2);
    EXPECT_TRUE(game.Showing(ScreenName::PauseScreen));
    EXPECT_EQ(e.time().timeScale, 0.0f);
    EXPECT_TRUE(Card(game)->isObjectiveShowing()) << "still waiting for GO";
    EXPECT_FALSE(Card(game)->CardCanvas->activeInHierarchy()) << "the card is not over the pause";
    EXPECT_FALSE(game.Click(content::names::kObjectiveOk));

    ASSERT_TRUE(play::TogglePause(e)) << "and resumes";
    game.Frames(2);
    EXPECT_FALSE(game.Showing(ScreenName::PauseScreen));
    EXPECT_TRUE(Card(game)->CardCanvas->activeInHierarchy()) << "the card is back";
    EXPECT_FLOAT_EQ(LevelTimer(game).LevelClock(), 0.0f);
    game.StartDriving();
    EXPECT_FALSE(Card(game)->isObjectiveShowing());
    game.Seconds(1.0f);
    EXPECT_GT(LevelTimer(game).LevelClock(), 0.9f);
}

TEST(ObjectiveCard, AnOfferOrAnEndScreenThatComesWhileItWaitsIsOnTop) {
    ShippedLevel game(1);
    game.RunOutIn(0.5f);  // as if the time ran out while the card was up
    game.Seconds(1.5f);
    ASSERT_TRUE(game.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_FALSE(Card(game)->CardCanvas->activeInHierarchy());
    EXPECT_FALSE(game.Click(content::names::kObjectiveOk));
    ASSERT_TRUE(game.Click(content::names::kDeclineTimeVideo)) << "the offer's buttons are free";
    game.Frames(2);
    EXPECT_TRUE(game.Showing(ScreenName::TimesUpScreen));
    EXPECT_FALSE(Card(game)->CardCanvas->activeInHierarchy()) << "nor over the end screen";
    EXPECT_TRUE(game.Click("MenuButton"));
}

}  // namespace
}  // namespace cl
