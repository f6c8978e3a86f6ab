// The in-level interface's door buttons and camera button, acting on the train and the level
// camera.

#include "support/TrainScenes.h"

namespace cl {
namespace {

using testing::PickingStep;
using testing::TrainSceneSpec;
using testing::TrainSceneTest;
using testing::TrainWorld;

using DoorAndCameraButtons = TrainSceneTest;

TEST_F(DoorAndCameraButtons, TheCameraButtonMovesOnToTheNextLookAtPoint) {
    int built = 0;
    TrainSceneSpec spec;
    spec.level.extend = [&](testing::LevelScene& s) { built = s.camera->viewIndex; };
    TrainWorld& w = LoadTrainLevel(spec);  // three look-at points
    ASSERT_EQ(w.view->lookAtPoints.size(), 3u);
    VehicleCamera& camera = *level().camera;
    // The manager's first frame moved on once; the driving step kept that point.
    const int first = built + 1;
    EXPECT_EQ(camera.viewIndex, first);
    EXPECT_EQ(camera.target.Get(), w.view->lookAtPoints[size_t(first)].Get());
    camera.mode = CameraMode::Free;
    level().ui->ChangeCamera();
    EXPECT_EQ(camera.viewIndex, first + 1);
    EXPECT_EQ(camera.mode, CameraMode::Fixed);
    for (int index = first + 2; index < 3; ++index) {
        level().ui->ChangeCamera();
        EXPECT_EQ(camera.viewIndex, index);
    }
    level().ui->ChangeCamera();  // past the last point: back to the first
    EXPECT_EQ(camera.viewIndex, 0);
    EXPECT_EQ(camera.target.Get(), w.view->lookAtPoints[0].Get());
}

TEST_F(DoorAndCameraButtons, DoorButtonsHideThemselvesAndWorkTheDoors) {
    TrainSceneSpec spec;
    spec.steps = {PickingStep(1), PickingStep(1)};
    TrainWorld& w = LoadTrainLevel(spec);
    auto& s = level();
    EXPECT_TRUE(s.openDoorButton->gameObject().activeSelf());
    s.openDoorButton->Click();
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_TRUE(w.doors->GetBool("ShouldOpen"));
    EXPECT_FALSE(w.riding->currentPath.empty()) << "the riders started to alight";
    StepSeconds(0.6f);  // the doors' blend time in the level scene
    EXPECT_GT(w.doors->GetFloat("DoorOpen"), 0.9f);

    s.closeDoorButton->gameObject().SetActive(true);
    s.closeDoorButton->Click();
    EXPECT_FALSE(w.doors->GetBool("ShouldOpen"));
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 1);
    EXPECT_TRUE(s.openDoorButton->gameObject().activeSelf()) << "offered again by the next stop";
    EXPECT_FALSE(s.closeDoorButton->gameObject().activeSelf());
}

TEST_F(DoorAndCameraButtons, WithoutATrainTheButtonsOnlyHideThemselves) {
    // A damaged level scene: the train has lost its drive controller and its views.
    testing::LevelSceneSpec spec;
    spec.extend = [this](testing::LevelScene& built) {
        engine.Destroy(built.train->GetComponent<TrainInputController>());
        engine.Destroy(built.train->GetComponentInChildren<VehicleViewConfig>(true));
    };
    LoadLevel(spec);
    StepFrames(1);
    auto& s = level();
    ASSERT_EQ(s.train->GetComponent<TrainInputController>(), nullptr);
    s.openDoorButton->gameObject().SetActive(true);
    s.ui->OpenTrainDoor();
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no TrainInputController"));
    s.closeDoorButton->gameObject().SetActive(true);
    s.ui->CloseTrainDoor();
    EXPECT_FALSE(s.closeDoorButton->gameObject().activeSelf());
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0);
    // The camera frames the train itself when it has no view configuration.
    s.ui->ChangeCamera();
    EXPECT_EQ(s.camera->target.Get(), s.train.Get());
}

}  // namespace
}  // namespace cl
