/*
 * Checks how a level's star rating falls with the time since loading, and how the earned stars
 * appear on the level-complete screen. The tests share a level with 100 allowed seconds, so
 * seconds read directly as percentages. They move the clock first, then end the level's single
 * step with ChangeTask, which fixes the moment of completion, and finally step on while the star
 * row fills.
 */
#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using Stars = testing::LevelSceneTest;

// Levels count from 1, so level 2 uses index 1. Its neighbours have 50 seconds, which exposes a
// lookup that is off by one.
LevelSceneSpec HundredSecondLevel() {
    LevelSceneSpec spec;
    spec.levels = {{"DrivingTask1"}, {"DrivingTask1"}, {"DrivingTask1"}};
    spec.levelTime = {50.0f, 100.0f, 50.0f};
    spec.currentLevel = 2;
    return spec;
}

TEST_F(Stars, TakesTheRunningLevelsAllowedTimeAndHidesTheStars) {
    LevelScene& s = LoadLevel(HundredSecondLevel());
    EXPECT_EQ(s.stars->levelNumber, 1);
    EXPECT_FLOAT_EQ(s.stars->levelBestTime, 100.0f);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(s.starRow->GetChild(slot)->GetChild(0)->activeSelf());
    }
}

TEST_F(Stars, TheRatingFallsAtEachQuarterOfTheAllowedTime) {
    struct Case {
        float t;
        int stars;
    };
    // Reaching a limit already costs the star: 24.9 keeps three, 25.0 leaves two.
    for (const Case c : {Case{24.9f, 3}, Case{25.0f, 2}, Case{49.9f, 2}, Case{50.0f, 1},
                         Case{75.0f, 0}, Case{300.0f, 0}}) {
        SCOPED_TRACE(c.t);
        // Loading again for each case restarts the level clock at zero.
        LevelScene& s = LoadLevel(HundredSecondLevel());
        engine.Step(c.t);  // one frame lands exactly on t
        ASSERT_FLOAT_EQ(engine.time().timeSinceLevelLoad, c.t);
        EXPECT_EQ(s.stars->StarCount, c.stars);
    }
}

TEST_F(Stars, OneLongFrameCanDropEveryStar) {
    LevelScene& s = LoadLevel(HundredSecondLevel());
    engine.Step(10.0f);
    EXPECT_EQ(s.stars->StarCount, 3);
    // This frame jumps from 10 to 80 seconds, past the limits at 25, 50 and 75 together.
    engine.Step(70.0f);
    EXPECT_EQ(s.stars->StarCount, 0);
}

TEST_F(Stars, TheLevelCompleteScreenShowsTheEarnedStarsOneAfterAnother) {
    struct Case {
        float t;
        int stars;
    };
    for (const Case c : {Case{10.0f, 3}, Case{30.0f, 2}, Case{60.0f, 1}, Case{90.0f, 0}}) {
        SCOPED_TRACE(c.stars);
        LevelScene& s = LoadLevel(HundredSecondLevel());
        engine.Step(c.t);
        ASSERT_EQ(s.stars->StarCount, c.stars);
        s.levels->ChangeTask();
        ASSERT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
        StepSeconds(0.5f);
        // The first star is out, the others follow.
        EXPECT_EQ(s.starRow->GetChild(0)->GetChild(0)->activeSelf(), c.stars >= 1);
        // Even with three stars earned, the last slot is still empty after half a second.
        EXPECT_FALSE(s.starRow->GetChild(2)->GetChild(0)->activeSelf());
        StepSeconds(1.5f);
        for (int slot = 0; slot < 3; ++slot) {
            GameObject* star = s.starRow->GetChild(slot)->GetChild(0);
            EXPECT_EQ(star->activeSelf(), slot < c.stars) << "slot " << slot;
            if (slot < c.stars) {
                EXPECT_EQ(star->GetComponent<Animator>()->currentState(), "StarAnim");
            }
        }
    }
}

TEST_F(Stars, AStarRowWithoutItsSlotsIsLoggedNotFollowed) {
    LevelSceneSpec spec = HundredSecondLevel();
    // Two slots remain while the immediate finish earns three stars, so the third star has no
    // place to go.
    spec.extend = [](LevelScene& s) { s.starRow->GetChild(2)->SetParent(nullptr); };
    LevelScene& s = LoadLevel(spec);
    s.levels->ChangeTask();
    StepSeconds(2.0f);
    EXPECT_TRUE(s.starRow->GetChild(1)->GetChild(0)->activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LevelCompleteStarUI has no star image in slot 2"));
}

}  // namespace
}  // namespace cl
