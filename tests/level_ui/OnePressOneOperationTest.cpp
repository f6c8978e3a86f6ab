// The buttons that leave the level, open the next one or ask for a video act once per press: a
// second press in the same frame does nothing, and the first press decides where the player goes.
// Next level never goes past the content's last level.

#include <gtest/gtest.h>

#include <vector>

#include "content/SceneBuilders.h"
#include "level_ui/ShippedLevel.h"
#include "levels/LevelsController.h"
#include "run/SceneController.h"

namespace cl {
namespace {

using testing::ShippedLevel;

void Complete(ShippedLevel& g) {
    play::AutopilotOptions pilot;
    pilot.nextLevel = false;
    ASSERT_TRUE(g.DriveUntil(pilot, [&] { return g.Showing(ScreenName::LevelCompleteScreen); }));
    g.Frames(2);
}

void Paused(ShippedLevel& g) {
    g.StartDriving();
    g.Click("PauseButton");
    g.Frames(2);
    ASSERT_TRUE(g.Showing(ScreenName::PauseScreen));
}

struct PressCase {
    const char* name;
    void (*reach)(ShippedLevel&);
    // Clicked in this order, all in one frame: the screen's own buttons, by object name.
    std::vector<const char*> presses;
    int scene;  // where the player ends up
    int level;  // the level being played there (when it is the level scene)
};

const PressCase kPresses[] = {
    {"next level twice", Complete, {"NextLevelButton", "NextLevelButton"}, content::kLevelScene, 2},
    {"next level five times",
     Complete,
     {"NextLevelButton", "NextLevelButton", "NextLevelButton", "NextLevelButton",
      "NextLevelButton"},
     content::kLevelScene,
     2},
    {"next level, then restart",
     Complete,
     {"NextLevelButton", "RestartButton"},
     content::kLevelScene,
     2},
    {"restart, then next level",
     Complete,
     {"RestartButton", "NextLevelButton"},
     content::kLevelScene,
     1},
    {"menu, then next level",
     Complete,
     {"MenuButton", "NextLevelButton"},
     content::kMainMenuScene,
     0},
    {"restart twice from the pause screen",
     Paused,
     {"RestartButton", "RestartButton"},
     content::kLevelScene,
     1},
    {"restart, then menu, from the pause screen",
     Paused,
     {"RestartButton", "MenuButton"},
     content::kLevelScene,
     1},
};

TEST(OnePressOneOperation, TheFirstPressOfAFrameDecidesAndActsOnce) {
    for (const PressCase& c : kPresses) {
        SCOPED_TRACE(c.name);
        ShippedLevel game(1);
        c.reach(game);
        for (const char* button : c.presses) {
            EXPECT_TRUE(game.Click(button)) << button;
        }
        game.Seconds(3.0f);  // through the loading scene, if the way leads there
        EXPECT_EQ(game.engine().ActiveSceneIndex(), c.scene);
        EXPECT_EQ(game.engine().time().timeScale, 1.0f) << "the next scene runs";
        if (c.scene == content::kLevelScene) {
            ASSERT_NE(game.levels(), nullptr);
            EXPECT_EQ(SceneController::instance->currentLevel, c.level);
            EXPECT_EQ(game.levels()->currentLevel, c.level);
            EXPECT_TRUE(game.EndScreensShowing().empty()) << "a fresh level";
            EXPECT_FALSE(game.ui()->isPausePressed());
        }
    }
}

TEST(OnePressOneOperation, TwoWatchPressesInAFrameAskForOneVideo) {
    ShippedLevel game(1);
    game.StartDriving();
    game.RunOutIn(1.0f);
    game.Seconds(2.0f);
    ASSERT_TRUE(game.Showing(ScreenName::TimeRewardedVideoScreen));
    EXPECT_TRUE(game.Click("WatchTimeVideoButton"));
    EXPECT_TRUE(game.Click("WatchTimeVideoButton"));
    game.Frames(1);
    EXPECT_EQ(Ads(game.engine()).CountCalls("show-video"), 1);
    game.Seconds(Ads(game.engine()).script.videoSeconds + 0.5f);
    EXPECT_EQ(game.log.Count("time reward granted"), 1);
    EXPECT_FALSE(game.ui()->BlocksDrivingInput()) << "back to driving with more time";
}

TEST(OnePressOneOperation, NextLevelNeverGoesPastTheLastLevel) {
    ShippedLevel game(12);
    game.ui()->GotoNextLevel();
    game.Seconds(1.0f);
    EXPECT_EQ(game.engine().ActiveSceneIndex(), content::kLevelScene);
    EXPECT_EQ(SceneController::instance->currentLevel, 12);
    ASSERT_NE(game.levels(), nullptr);
    EXPECT_EQ(game.levels()->currentLevel, 12);
}

}  // namespace
}  // namespace cl
