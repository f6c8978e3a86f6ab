// Once a level has ended, whatever the player presses, its one end screen stays, the train stays
// where it stopped and nothing ends the level a second time. Played on the shipped levels.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "level_ui/ShippedLevel.h"
#include "levels/LevelsController.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "run/PrefKeys.h"

namespace cl {
namespace {

using testing::ShippedLevel;

// The ways a level can end in these tests. Only Complete is a win; the checks treat the other two
// as lost levels.
enum class End { Complete, GameOver, TimesUp };

const char* Name(End e) {
    switch (e) {
        case End::Complete:
            return "level complete";
        case End::GameOver:
            return "game over";
        case End::TimesUp:
            return "time's up";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when an
    // end is added without a name.
    return "?";
}

// Plays level `level` to the given end and returns the screen it ended on.
ScreenName PlayTo(ShippedLevel& game, End end) {
    play::AutopilotOptions pilot;
    // Keeps the pilot on the end screen instead of going on to another level.
    pilot.nextLevel = false;
    switch (end) {
        case End::Complete:
            // Waits for whichever end screen comes and does not name one, so the same case serves
            // the last level too.
            EXPECT_TRUE(game.DriveUntil(pilot, [&] { return !game.EndScreensShowing().empty(); }))
                << "the autopilot did not finish the level";
            break;
        case End::GameOver:
            // Driving past a stop is the fault that loses the level here.
            pilot.skipStop = true;
            EXPECT_TRUE(
                game.DriveUntil(pilot, [&] { return game.Showing(ScreenName::GameOverScreen); }));
            break;
        case End::TimesUp:
            // Out of time while the train is rolling, then the offer declined.
            EXPECT_TRUE(game.DriveUntil(pilot, [&] {
                // There may be no leader yet in the first frames. The train has to be moving when
                // time runs out, or finding it still afterwards would prove little.
                const SplineFollower* f = game.leader();
                return f != nullptr && f->speed > 5.0f;
            }));
            // Leaves one second on the clock, so the offer should come well inside the five
            // seconds allowed for it below.
            game.RunOutIn(1.0f);
            EXPECT_TRUE(game.DriveUntil(
                pilot, [&] { return game.Showing(ScreenName::TimeRewardedVideoScreen); }, 5.0f));
            EXPECT_TRUE(game.Click("DeclineTimeVideoButton"));
            game.Frames(1);
            break;
    }
    const auto shown = game.EndScreensShowing();
    // A fatal assertion cannot be used in a function that returns a value, so a missing screen is
    // reported here and returned as none, on which the caller stops.
    EXPECT_EQ(shown.size(), 1u) << Name(end);
    return shown.empty() ? ScreenName::none : shown.front();
}

struct Sequence {
    const char* name;
    void (*play)(ShippedLevel&);
};

// What a player might press after the end. Results of the clicks are ignored, because a button may
// rightly be gone by then and only the effect on the game counts. The last-level test uses entry
// 0, so reordering the table changes what it plays.
const Sequence kSequences[] = {
    {"Esc twice",
     [](ShippedLevel& g) {
         play::TogglePause(g.engine());
         g.Frames(3);
         // The second toggle is the one that could set a stopped game going again.
         play::TogglePause(g.engine());
         g.Frames(3);
     }},
    {"pause button, then resume button",
     [](ShippedLevel& g) {
         g.Click("PauseButton");
         g.Frames(3);
         g.Click("ResumeButton");
         g.Frames(3);
     }},
    {"the driving keys",
     [](ShippedLevel& g) {
         play::SetSpeed(g.engine(), 11.0f);
         play::NudgeSpeed(g.engine(), 1.0f);
         play::SetTurn(g.engine(), 1);
         play::OpenDoors(g.engine());
         g.Frames(3);
         play::CloseDoors(g.engine());
         play::SetBrake(g.engine(), true);
         g.Frames(3);
         // The brake is let go last, so it cannot be what holds the train still during the wait
         // that follows.
         play::SetBrake(g.engine(), false);
     }},
    {"the door buttons clicked",
     [](ShippedLevel& g) {
         g.Click("OpenDoorButton");
         g.Frames(3);
         g.Click("CloseDoorButton");
         g.Frames(3);
         g.Click("OpenDoorButton");
     }},
    {"the speed slider dragged",
     [](ShippedLevel& g) {
         if (Slider* s = g.ui()->speedSlider.Get()) {
             // The slider's top value asks for the most speed, so a train still under control
             // would clearly move.
             g.engine().System<UiSystem>().PostSliderValue(*s, s->maxValue);
         }
     }},
};

// What a level may write when it ends. The defaulted comparison covers each field, including ones
// added later, and hasBest tells a missing best time from a stored 0.
struct Stored {
    int cash, unlocked, best;
    bool hasBest;
    bool operator==(const Stored&) const = default;
};

Stored Read(ShippedLevel& g, int level) {
    PrefStore& p = g.prefs();
    return {p.GetInt(PrefKeys::PlayerCash), p.GetInt(PrefKeys::LevelsUnlocked),
            p.GetInt(PrefKeys::LevelTimeKey(level)), p.HasKey(PrefKeys::LevelTimeKey(level))};
}

// Brings a fresh game to the given end, notes its state, plays the sequence, waits, and expects
// the state to be unchanged.
void ExpectTheEndHolds(End end, int level, const Sequence& sequence) {
    SCOPED_TRACE(std::string(Name(end)) + " on level " + std::to_string(level) + ", then " +
                 sequence.name);
    ShippedLevel game(level);
    const ScreenName screen = PlayTo(game, end);
    ASSERT_NE(screen, ScreenName::none);
    game.Frames(2);  // the level has paid, if it pays
    const glm::vec3 stoppedAt = game.TrainPosition();
    // Must be read after the two frames above, or the level's own first payment would look like a
    // second one.
    const Stored stored = Read(game, level);
    // Errors are compared with this count, so only those logged after the end make the test fail.
    const int errors = game.log.CountLevel(LogLevel::Error);

    sequence.play(game);
    // Time for a late effect to show, such as a train slowly gathering speed or a second screen
    // opening.
    game.Seconds(5.0f);

    // Equality with a list of one checks both that the same screen is up and that no other has
    // joined it.
    EXPECT_EQ(game.EndScreensShowing(), std::vector<ScreenName>{screen})
        << "the end screen must stay, alone";
    EXPECT_LT(glm::distance(game.TrainPosition(), stoppedAt), 0.01f) << "the train drove on";
    EXPECT_TRUE(Read(game, level) == stored) << "the level paid or stored again";
    EXPECT_FALSE(game.ui()->isPausePressed());
    if (end == End::GameOver) {
        EXPECT_EQ(game.engine().time().timeScale, 0.0f) << "a lost level never resumes";
    }
    const LevelsController* levels = game.levels();
    ASSERT_NE(levels, nullptr);
    if (end != End::Complete) {
        EXPECT_FALSE(levels->m_level.areAllTasksComplete()) << "a lost level was completed";
    }
    EXPECT_EQ(game.log.CountLevel(LogLevel::Error), errors);
}

// Three ends with five sequences make fifteen games on level 1, each built anew so that nothing
// carries over from one to the next.
TEST(EndScreens, StayAloneWithTheTrainStillWhateverThePlayerPresses) {
    for (End end : {End::Complete, End::GameOver, End::TimesUp}) {
        for (const Sequence& sequence : kSequences) {
            ExpectTheEndHolds(end, 1, sequence);
        }
    }
}

TEST(EndScreens, TheLastLevelsScreenHoldsToo) {
    ExpectTheEndHolds(End::Complete, 12, kSequences[0]);
}

TEST(EndScreens, TheDoorButtonsGoWithTheEnd) {
    // The last close of the doors used to bring OPEN DOORS back over the level-complete screen.
    ShippedLevel game(1);
    PlayTo(game, End::Complete);
    game.Frames(2);
    // A button also counts as inactive when a parent is hidden, so hiding the panel around it is
    // enough.
    EXPECT_FALSE(game.ui()->OpenDoorButton->activeInHierarchy());
    EXPECT_FALSE(game.ui()->CloseDoorButton->activeInHierarchy());
}

}  // namespace
}  // namespace cl
