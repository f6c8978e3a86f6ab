// Only a completion pays: the cash, the next level and a best time are stored when the level is
// completed before its time is up, and never for a lost level, whatever happens after it was lost.

#include <gtest/gtest.h>

#include "level_ui/ShippedLevel.h"
#include "levels/LevelsController.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"

namespace cl {
namespace {

using testing::ShippedLevel;
using testing::ShippedLevelOptions;

// The extra-time offer is not one of the end screens, so a level waiting for its answer has not
// ended and a drive goes on through it.
bool Ended(ShippedLevel& g) {
    return !g.EndScreensShowing().empty();
}

// Lets the time run out on a standing train and gives the offer's answer.
void RunOutOfTime(ShippedLevel& g, const char* answer) {
    g.StartDriving();
    g.RunOutIn(1.0f);
    g.Seconds(2.0f);
    ASSERT_TRUE(g.Showing(ScreenName::TimeRewardedVideoScreen));
    ASSERT_TRUE(g.Click(answer));
    g.Frames(2);
}

// One way for a level to end. The play function must leave exactly one end screen up. An ASSERT
// that fails inside it returns from that function only, so the test still goes on to its own
// checks.
struct PayCase {
    const char* name;
    ShippedLevelOptions options;
    void (*play)(ShippedLevel&);
    bool pays;
};

const PayCase kCases[] = {
    {"completed",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         play::AutopilotOptions pilot;
         // Keeps the autopilot on the finished level, whose end screen and clock are read
         // afterwards.
         pilot.nextLevel = false;
         ASSERT_TRUE(g.DriveUntil(pilot, [&] { return Ended(g); }));
     },
     true},
    {"completed after a watched video gave more time",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         g.StartDriving();
         // The check below expects the drive to take more than 60 s, so 20 s cannot be enough and
         // the level is completed only with the added time.
         g.RunOutIn(20.0f);
         play::AutopilotOptions pilot;
         pilot.nextLevel = false;
         ASSERT_TRUE(g.DriveUntil(pilot, [&] { return Ended(g); }));
     },
     true},
    {"game over",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         play::AutopilotOptions pilot;
         pilot.skipStop = true;
         ASSERT_TRUE(g.DriveUntil(pilot, [&] { return Ended(g); }));
     },
     false},
    {"time's up, the offer declined",
     {1, true, {}, {}},
     [](ShippedLevel& g) { RunOutOfTime(g, "DeclineTimeVideoButton"); },
     false},
    {"time's up, then every remaining step ended as stops and doors end them",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         RunOutOfTime(g, "DeclineTimeVideoButton");
         for (int i = 0; i < 8; ++i) {
             // Called directly, as no stop or door would do it on a standing train. The checks
             // need the tasks to remain incomplete, so each call must be ignored once the level is
             // lost.
             g.levels()->ChangeTask();
             g.Frames(2);
         }
     },
     false},
    {"no video to watch, then OK",
     {1, false, {}, {}},
     [](ShippedLevel& g) {
         // Consent is off in this case, so asking to watch brings up the no-video notice, and
         // closing it ends the level.
         RunOutOfTime(g, "WatchTimeVideoButton");
         ASSERT_TRUE(g.Click("CloseNoVideo"));
         g.Frames(2);
     },
     false},
};

TEST(CompletionPays, OnlyACompletedLevelStoresCashTheNextLevelAndABestTime) {
    for (const PayCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ShippedLevel game(c.options);
        c.play(game);
        // Leaves time for a second end screen or a late payment to turn up before anything is
        // read.
        game.Seconds(3.0f);
        // Checked before the list is indexed below. A plain failure with continue lets the
        // remaining cases run, where an ASSERT would end the test.
        if (game.EndScreensShowing().size() != 1u) {
            ADD_FAILURE() << game.EndScreensShowing().size() << " end screens showing";
            continue;
        }
        // Read some seconds after the level ended, so it is an upper bound for the stored time and
        // not its exact value.
        const float seconds = game.engine().time().timeSinceLevelLoad;
        PrefStore& p = game.prefs();
        if (c.pays) {
            EXPECT_EQ(game.EndScreensShowing()[0], ScreenName::LevelCompleteScreen);
            EXPECT_EQ(p.GetInt(PrefKeys::PlayerCash), 5000);
            EXPECT_EQ(p.GetInt(PrefKeys::LevelsUnlocked), 2);
            ASSERT_TRUE(p.HasKey(PrefKeys::LevelTimeKey(1)));
            EXPECT_GT(p.GetInt(PrefKeys::LevelTimeKey(1)), 60);
            EXPECT_LE(p.GetInt(PrefKeys::LevelTimeKey(1)), int(seconds));
        } else {
            EXPECT_NE(game.EndScreensShowing()[0], ScreenName::LevelCompleteScreen);
            EXPECT_EQ(p.GetInt(PrefKeys::PlayerCash), 0);
            EXPECT_FALSE(p.HasKey(PrefKeys::LevelsUnlocked));
            EXPECT_FALSE(p.HasKey(PrefKeys::LevelTimeKey(1))) << "a time that was never driven";
            EXPECT_FALSE(game.levels()->m_level.areAllTasksComplete());
        }
    }
}

TEST(CompletionPays, ABestTimeIsReplacedOnlyByALowerOne) {
    struct Case {
        const char* name;
        int before;
        bool complete;
        bool replaced;
    };
    // The drive takes over 60 s, so a stored 50 beats it and a stored 500 does not. The last row
    // keeps 500 because the level is lost, not because of the time.
    const Case cases[] = {
        {"a slower completion keeps the best", 50, true, false},
        {"a faster completion replaces it", 500, true, true},
        {"a game over keeps it, however slow the best", 500, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.before;
        ShippedLevelOptions o{
            1, true, {}, [before](PrefStore& p) { p.SetInt(PrefKeys::LevelTimeKey(1), before); }};
        ShippedLevel game(o);
        play::AutopilotOptions pilot;
        pilot.nextLevel = false;
        pilot.skipStop = !c.complete;
        ASSERT_TRUE(game.DriveUntil(pilot, [&] { return Ended(game); }));
        // Read before the two extra frames, which could carry the clock into the next whole
        // second: 83.98 s is stored as 83 but would read as 84 two frames later.
        const int at = int(game.engine().time().timeSinceLevelLoad);
        game.Frames(2);
        const int stored = game.prefs().GetInt(PrefKeys::LevelTimeKey(1));
        EXPECT_EQ(stored, c.replaced ? at : before);
    }
}

}  // namespace
}  // namespace cl
