// A whole level played with the train: drive to the first stop, stop inside its zone, open the
// doors, the riders get off and the waiting passengers board, close the doors, drive on to the
// second stop and stop there; the level completes with its cash and stored progress.

#include "content/SceneBuilders.h"
#include "play/Controls.h"
#include "support/TrainScenes.h"

namespace cl {
namespace {

using testing::TrainSceneSpec;
using TrainLevel = testing::TrainSceneTest;

TEST_F(TrainLevel, DriveStopSwapPassengersAndDriveOnCompletesTheLevel) {
    auto& w = LoadTrainLevel();
    auto& s = level();
    StepUntilStarted();
    // The objective card goes first, as for the player: no driving control acts under it.
    ASSERT_TRUE(play::ClickByName(engine, content::names::kObjectiveOk));
    StepFrames(1);
    EXPECT_NEAR(w.rear->GetPosition(), 50.0f, 1e-4f);
    EXPECT_NEAR(w.front->GetPosition(), 75.0f, 1e-4f);
    EXPECT_TRUE(s.ui->PlayerUI->activeInHierarchy());
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());

    // Past the warning zone, then a stop inside the first stop's parking zone.
    ASSERT_TRUE(DriveUntilFrontAt(112.0f));
    EXPECT_TRUE(s.ui->SlowDownUI->activeSelf());
    ASSERT_TRUE(DriveUntilFrontAt(147.0f));
    ASSERT_TRUE(BrakeToStop());
    StepFrames(2);
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
    EXPECT_FALSE(s.ui->SlowDownUI->activeSelf());
    EXPECT_FALSE(w.stops[0].parking->gameObject().activeSelf()) << "the zone's marker is hidden";
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 1);

    // The stop step: the door button instead of the driving controls, the riders on board.
    EXPECT_TRUE(s.openDoorButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(s.ui->PlayerUI->activeSelf());
    EXPECT_TRUE(w.riding->gameObject().activeInHierarchy());
    EXPECT_EQ(s.camera->target.Get(), w.platformView.Get());

    engine.System<UiSystem>().PostClick(*s.openDoorButton);
    StepFrames(1);
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_TRUE(w.doors->GetBool("ShouldOpen"));
    ASSERT_TRUE(StepUntil([&] { return s.closeDoorButton->gameObject().activeSelf(); }, 30.0f));
    EXPECT_TRUE(w.riding->isOutside);
    EXPECT_EQ(w.riding->passengersOutCount, 2);
    EXPECT_FALSE(w.stops[0].waiting->gameObject().activeSelf()) << "everybody boarded";
    EXPECT_EQ(w.stops[0].waiting->passengersInCount, 2);

    engine.System<UiSystem>().PostClick(*s.closeDoorButton);
    StepFrames(1);
    EXPECT_FALSE(w.doors->GetBool("ShouldOpen"));
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 2);
    EXPECT_FALSE(w.riding->gameObject().activeSelf()) << "the riders are switched off again";
    EXPECT_TRUE(s.ui->PlayerUI->activeInHierarchy());
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_TRUE(w.stops[1].parking->gameObject().activeInHierarchy());

    ASSERT_TRUE(DriveUntilFrontAt(447.0f, 9.0f));
    ASSERT_TRUE(BrakeToStop());
    StepFrames(2);
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
    EXPECT_TRUE(s.Showing(ScreenName::LevelCompleteScreen));
    EXPECT_EQ(prefs().GetInt("PlayerCash"), 5000);
    EXPECT_EQ(prefs().GetInt("LevelsUnlocked"), 2);
    EXPECT_TRUE(s.levels->m_level.areAllTasksComplete());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace cl
