/*
 * Runs the level sequencer in small scenes built from lists of step names, and checks what it does
 * to step objects, screens, sounds and stored preferences. Loading a scene also runs its start-up,
 * which begins the first real step, so tests that need stored values write them before LoadLevel.
 * After that each ChangeTask call ends the current step, as a stop or a closing door would. The
 * call that runs out of steps completes the level, and that is where cash is paid and the next
 * level opened.
 */
#include <climits>

#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using Sequencer = testing::LevelSceneTest;

LevelSceneSpec OneLevel(std::vector<std::string> steps) {
    LevelSceneSpec spec;
    spec.levels = {std::move(steps)};
    return spec;
}

// Each level has a single step, so one ChangeTask completes it. The current level counts from 1
// and may lie past the count: LevelsOf(3, 4) asks for a level that has no object.
LevelSceneSpec LevelsOf(int count, int currentLevel) {
    LevelSceneSpec spec;
    spec.levels.assign(size_t(count), {"DrivingTask1"});
    spec.currentLevel = currentLevel;
    return spec;
}

TEST_F(Sequencer, StartsTheFirstStepOfTheRunningLevelDuringItsFirstFrame) {
    LevelSceneSpec spec;
    spec.levels = {{"DrivingTask1"}, {"DrivingTask1", "PickingTask1"}, {"DrivingTask1"}};
    // Looked up by level number less one: level 2 takes entry 1, which is environment 3. The three
    // values differ, so an index off by one would show as 1 or 2.
    spec.envNoForEachLevel = {1, 3, 2};
    spec.currentLevel = 2;
    LevelScene& s = LoadLevel(spec);

    EXPECT_EQ(s.levels->currentLevel, 2);
    EXPECT_FALSE(s.levelObjects[0]->activeSelf());
    EXPECT_TRUE(s.levelObjects[1]->activeSelf());
    EXPECT_FALSE(s.levelObjects[2]->activeSelf());
    // Levels count from 1 and steps from 0. Being active in the hierarchy also needs the level
    // object above the step to be on.
    EXPECT_TRUE(s.Step(2, 0)->activeInHierarchy());
    EXPECT_FALSE(s.Step(2, 1)->activeSelf());
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0);
    EXPECT_EQ(s.game->envNumber, 3);
    EXPECT_EQ(prefs().GetInt("ShouldShowAd"), 1);
    EXPECT_TRUE(log.Contains("currentLEvel:2"));
    EXPECT_TRUE(log.Contains("m_level.m_Tasks [1]:PickingTask"));
}

TEST_F(Sequencer, StepKindsComeFromTheStepObjectNames) {
    struct Case {
        const char* name;
        Task kind;
    };
    // Digits after the kind do not matter, but case does. A name containing none gets no kind,
    // whichever side of PickingTask it stands on, and where two kinds are named DrivingTask wins.
    const Case cases[] = {
        {"DrivingTask3", Task::DrivingTask},  {"PickingTask12", Task::PickingTask},
        {"DroppingTask", Task::DroppingTask}, {"Passenger (walker)", Task::none},
        {"nonePickingTask", Task::none},      {"PickingTask_none", Task::none},
        {"drivingtask", Task::none},          {"DrivingTaskPickingTask", Task::DrivingTask},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        names.push_back(c.name);
    }
    names.push_back("DrivingTaskLast");  // keeps the level running after start-up
    LevelScene& s = LoadLevel(OneLevel(names));
    // The first slot is run at start-up; the kinds are what SetTasks derived.
    const auto& tasks = s.levels->m_level.m_Tasks;
    // Eight cases and the extra driving step make nine names, and the end marker makes ten
    // entries.
    ASSERT_EQ(tasks.size(), names.size() + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(tasks[i], cases[i].kind) << cases[i].name;
    }
    EXPECT_EQ(tasks.back(), Task::none);  // the end marker
    EXPECT_EQ(s.levels->m_level.m_TaskObjects.size(), names.size() + 1);
    // The marker has no object behind it, so code that walks the list must not use the last entry
    // unchecked.
    EXPECT_FALSE(s.levels->m_level.m_TaskObjects.back());
}

TEST_F(Sequencer, ALevelWithoutStepsCompletesDuringStartUp) {
    // With no steps the list holds only the end marker, so start-up runs straight into completion
    // without any ChangeTask call.
    LevelScene& s = LoadLevel(OneLevel({}));
    EXPECT_TRUE(s.levels->m_level.areAllTasksComplete());
    EXPECT_TRUE(s.Showing(ScreenName::LastLevelCompleteScreen));  // the only level is the last
    EXPECT_EQ(prefs().GetInt("PlayerCash"), 5000);
    EXPECT_EQ(s.soundSource->oneShotCount, 1);  // the level-complete clip, no achievement
}

TEST_F(Sequencer, CharacterSlotsAreSkippedWithoutSound) {
    // All characters: completes at once with no achievement sound.
    {
        // Kept in a block so that this reference cannot be used after the second LoadLevel below.
        LevelScene& s = LoadLevel(OneLevel({"Conductor", "Dog"}));
        EXPECT_TRUE(s.levels->m_level.areAllTasksComplete());
        EXPECT_FALSE(s.Step(1, 0)->activeSelf());
        EXPECT_FALSE(s.Step(1, 1)->activeSelf());
        EXPECT_EQ(s.soundSource->oneShotCount, 1);  // only the level-complete clip
    }
    // Driving, a character, picking, a trailing character.
    LevelScene& s = LoadLevel(OneLevel({"DrivingTask1", "Conductor", "PickingTask1", "Dog"}));
    const auto& tasks = s.levels->m_level.m_Tasks;
    // The last two entries are equal but come from different places: one is the Dog slot, the
    // other the end marker.
    EXPECT_EQ(tasks, (std::vector<Task>{Task::DrivingTask, Task::none, Task::PickingTask,
                                        Task::none, Task::none}));
    // Counted from here, so that sounds played during start-up do not matter.
    const int before = s.soundSource->oneShotCount;
    s.levels->ChangeTask();                              // the train stopped at the stop
    EXPECT_EQ(s.soundSource->oneShotCount, before + 1);  // one achievement, none for the slot
    EXPECT_FALSE(s.Step(1, 0)->activeSelf());
    EXPECT_FALSE(s.Step(1, 1)->activeSelf());
    EXPECT_TRUE(s.Step(1, 2)->activeInHierarchy());
    // Slot 1 keeps its place in the list and is passed over within the same call, so the index
    // goes from 0 to 2.
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 2);

    s.levels->ChangeTask();  // doors closed after the last task: the trailing slot is skipped
    EXPECT_TRUE(s.levels->m_level.areAllTasksComplete());
    EXPECT_TRUE(s.Showing(ScreenName::LastLevelCompleteScreen));
}

struct UnlockCase {
    int level;
    int total;
    int stored;  // -1: absent
    // Here -1 means that the key must still be absent afterwards.
    int expected;
};

class SequencerUnlock : public testing::LevelSceneTest,
                        public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(SequencerUnlock, CompletionOpensTheNextLevelOnlyForward) {
    const UnlockCase& c = GetParam();
    if (c.stored >= 0) {
        prefs().SetInt("LevelsUnlocked", c.stored);
    }
    LevelScene& s = LoadLevel(LevelsOf(c.total, c.level));
    s.levels->ChangeTask();
    if (c.expected >= 0) {
        EXPECT_EQ(prefs().GetInt("LevelsUnlocked"), c.expected);
    } else {
        EXPECT_FALSE(prefs().HasKey("LevelsUnlocked"));
    }
    // The last level takes the other path: it has no next level to open, and no stars are asked
    // for.
    EXPECT_EQ(s.levels->shouldShowLevelCompleteStars, c.level != c.total);
    EXPECT_EQ(prefs().GetInt("PlayerCash"), 5000);
}

// Completing level 5 raises a stored 3 to 6 but leaves a 9 alone. Completing level 12 of 12 never
// writes 13: a stored 3 stays, and an absent key stays absent.
INSTANTIATE_TEST_SUITE_P(Levels, SequencerUnlock,
                         ::testing::Values(UnlockCase{5, 12, 3, 6}, UnlockCase{5, 12, 9, 9},
                                           UnlockCase{5, 12, -1, 6}, UnlockCase{2, 3, 2, 3},
                                           UnlockCase{12, 12, 3, 3}, UnlockCase{12, 12, -1, -1}));

TEST_F(Sequencer, TheLastLevelShowsItsScreenAloneAndStillPays) {
    prefs().SetInt("PlayerCash", 250);
    LevelScene& s = LoadLevel(LevelsOf(12, 12));
    // Passing false shows the prompt without hiding anything else, so only the completion can have
    // removed it by the time of the loop.
    s.ui->LockScreens(ScreenName::RateUsScreen, false);  // anything already up
    s.levels->ChangeTask();
    // The none value closes the enumeration, so the loop covers each real screen.
    for (int v = 0; v < int(ScreenName::none); ++v) {
        EXPECT_EQ(s.Showing(ScreenName(v)), ScreenName(v) == ScreenName::LastLevelCompleteScreen)
            << ToLogText(ScreenName(v));
    }
    EXPECT_FALSE(prefs().HasKey("LevelsUnlocked"));
    EXPECT_EQ(prefs().GetInt("PlayerCash"), 5250);
}

struct RatingCase {
    int level;
    bool rated;
    bool asks;
};

class SequencerRating : public testing::LevelSceneTest,
                        public ::testing::WithParamInterface<RatingCase> {};

TEST_P(SequencerRating, RatingIsAskedAtLevelThreeAlwaysAndAtSevenUntilRated) {
    const RatingCase& c = GetParam();
    if (c.rated) {
        prefs().SetInt("RateUs", 1);
    }
    LevelScene& s = LoadLevel(LevelsOf(12, c.level));
    s.levels->ChangeTask();
    EXPECT_EQ(s.Showing(ScreenName::RateUsScreen), c.asks);
    // The level-complete screen is laid over the prompt, not instead of it.
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
}

// Levels 3 and 7 are each tried with and without a stored rating, which changes the answer only at
// 7. Level 5 is one that does not ask.
INSTANTIATE_TEST_SUITE_P(Levels, SequencerRating,
                         ::testing::Values(RatingCase{3, false, true}, RatingCase{3, true, true},
                                           RatingCase{7, false, true}, RatingCase{7, true, false},
                                           RatingCase{5, false, false}));

TEST_F(Sequencer, ChangeTaskAfterCompletionIsIgnored) {
    LevelScene& s = LoadLevel(LevelsOf(3, 1));
    s.levels->ChangeTask();
    ASSERT_TRUE(s.levels->m_level.areAllTasksComplete());
    // Taken after the first completion, so a second payment or another sound would show as a
    // difference.
    const int cash = prefs().GetInt("PlayerCash");
    const int sounds = s.soundSource->oneShotCount;
    s.levels->ChangeTask();  // e.g. a door closing after the last step
    EXPECT_EQ(prefs().GetInt("PlayerCash"), cash);
    EXPECT_EQ(s.soundSource->oneShotCount, sounds);
    // Index 1 is the end marker of a one-step level, and the ignored call must not move past it.
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ChangeTask after level 1 was completed"));
}

TEST_F(Sequencer, CashSaturatesInsteadOfOverflowing) {
    // The 5000 paid would pass the limit by 4900, and signed overflow is undefined in C++, so the
    // sum has to stop at INT_MAX.
    prefs().SetInt("PlayerCash", INT_MAX - 100);
    LevelScene& s = LoadLevel(LevelsOf(3, 1));
    s.levels->ChangeTask();
    EXPECT_EQ(prefs().GetInt("PlayerCash"), INT_MAX);
}

TEST_F(Sequencer, LevelNumbersOutsideTheSceneDataAreLoggedNotFollowed) {
    // Past the level objects: nothing starts, nothing is stored.
    {
        LevelScene& s = LoadLevel(LevelsOf(3, 4));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "level 4 has no level object"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "EnvNoForEachLevel"));
        // No step was ever started, which is what keeps the stray call below from counting as a
        // completion.
        EXPECT_EQ(s.levels->m_level.currentTaskNo, -1);
        s.levels->ChangeTask();  // a stray stop trigger
        EXPECT_FALSE(prefs().HasKey("PlayerCash"));
    }
    // Past EnvNoForEachLevel and levelTime only: the level runs in the environment it has.
    log.Clear();
    LevelSceneSpec spec = LevelsOf(3, 3);
    // Level 3 reads entry 2, which is past the end of both this list and the shorter levelTime.
    // Its level object exists, though, so the level must still start.
    spec.envNoForEachLevel = {2, 2};
    spec.levelTime = {60.0f};
    LevelScene& s = LoadLevel(spec);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "level 3 has no entry in EnvNoForEachLevel"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no entry in levelTime"));
    EXPECT_TRUE(s.Step(3, 0)->activeInHierarchy());
    EXPECT_FLOAT_EQ(s.timer->LevelTime, 100.0f);  // the timer's default
}

TEST_F(Sequencer, AMissingTimerIsLoggedAndTheLevelStillCompletes) {
    LevelSceneSpec spec = LevelsOf(3, 1);
    spec.extend = [](LevelScene& s) {
        // The sequencer and the UI manager each hold their own reference to the timer, so both are
        // cleared.
        s.levels->_timerScript.Reset();
        s.ui->_timerScript.Reset();
    };
    LevelScene& s = LoadLevel(spec);
    s.levels->ChangeTask();
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
    EXPECT_EQ(prefs().GetInt("PlayerCash"), 5000);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "_timerScript is missing"));
    // Without a timer there is no time to record, so the time key stays absent even though the
    // cash is paid.
    EXPECT_FALSE(prefs().HasKey("levelTimeValue1"));
}

}  // namespace
}  // namespace cl
