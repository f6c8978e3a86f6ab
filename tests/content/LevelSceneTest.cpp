// The level scene as the level builder makes it from the content.

#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "level_ui/LevelsUIManager.h"
#include "level_ui/ShippedLevel.h"
#include "levels/DrivingTaskController.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/PickingTaskController.h"
#include "levels/Timer.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "support/GameScenes.h"
#include "train/JunctionController.h"
#include "train/PassengersController.h"
#include "train/SimpleTurnController.h"
#include "train/TrainInputController.h"
#include "train/TriggerController.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using LevelBuild = testing::LevelSceneTest;

// The rules never look the screens up: a rule the builder forgot would silently show no prompt,
// no door button and no game over.
TEST_F(LevelBuild, EveryRuleIsHandedTheScreensAndTheControlsItUses) {
    LevelScene& s = LoadLevel();
    const LevelScreens* ui = s.ui.Get();
    ASSERT_NE(ui, nullptr);
    int rules = 0;
    const auto handed = [&](const auto& screens, const char* what) {
        ++rules;
        EXPECT_EQ(screens.Get(), ui) << what;
    };
    for (int i = 0; i < s.scene->rootCount(); ++i) {
        GameObject& root = *s.scene->GetRoot(i);
        for (auto* drive : root.GetComponentsInChildren<TrainInputController>(true)) {
            handed(drive->screens, "TrainInputController");
            EXPECT_EQ(drive->controls.speed.Get(), s.ui->speedSlider.Get());
            EXPECT_EQ(drive->controls.turn.Get(), s.ui->turnSlider.Get());
            EXPECT_EQ(drive->controls.speedReadOut.Get(), s.ui->YourSpeedUI.Get());
        }
        for (auto* junction : root.GetComponentsInChildren<JunctionController>(true)) {
            handed(junction->screens, "JunctionController");
            EXPECT_EQ(junction->turnSlider.Get(), s.ui->turnSlider.Get());
        }
        for (auto* turn : root.GetComponentsInChildren<SimpleTurnController>(true)) {
            handed(turn->screens, "SimpleTurnController");
            EXPECT_EQ(turn->turnSlider.Get(), s.ui->turnSlider.Get());
        }
        for (auto* sensor : root.GetComponentsInChildren<TriggerController>(true)) {
            handed(sensor->m_levelsUIManager, "TriggerController");
            EXPECT_EQ(sensor->slowDownWarning.Get(), s.ui->SlowDownUI.Get());
        }
        for (auto* group : root.GetComponentsInChildren<PassengersController>(true)) {
            handed(group->screens, "PassengersController");
        }
        for (auto* step : root.GetComponentsInChildren<DrivingTaskController>(true)) {
            handed(step->m_LevelsUIManager, "DrivingTaskController");
        }
        for (auto* step : root.GetComponentsInChildren<PickingTaskController>(true)) {
            handed(step->m_LevelsUIManager, "PickingTaskController");
        }
        for (auto* levels : root.GetComponentsInChildren<LevelsController>(true)) {
            handed(levels->screens, "LevelsController");
        }
        for (auto* timer : root.GetComponentsInChildren<Timer>(true)) {
            handed(timer->screens, "Timer");
        }
    }
    // One train with two followers, its sensor, riders and waiting groups, steps, the sequencer
    // and the timer: far more than a handful.
    EXPECT_GT(rules, 10);
}

TEST_F(LevelBuild, AnEnvironmentWithoutTrafficKeepsTheAmbienceMuted) {
    // Environment 2 is given no traffic; environment 1 keeps its traffic. Environment 3 is quiet
    // in the game whatever its data says, so it cannot show the flag at work.
    struct Case {
        int level;  // level 1 runs in environment 1, level 2 in environment 2
        bool traffic;
        bool muted;
    };
    for (const Case c : {Case{1, true, false}, Case{2, true, false}, Case{2, false, true},
                         Case{1, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " traffic " << c.traffic);
        LevelSceneSpec spec;
        spec.currentLevel = c.level;
        spec.edit = [&c](content::Content& data) { data.environments[1].traffic = c.traffic; };
        LevelScene& s = LoadLevel(spec);
        ASSERT_EQ(s.game->envNumber, c.level);
        EXPECT_EQ(s.trafficSource->mute, c.muted);
        StepSeconds(1.0f);
        EXPECT_EQ(s.trafficSource->mute, c.muted) << "nothing unmutes it while the level runs";
    }
}

TEST_F(LevelBuild, EachEnvironmentFramesTheTrainWithItsOwnShot) {
    // The shipped environments each have their own shot...
    const content::Content shipped = testing::LoadContentOrFail(content::DefaultContentDir());
    ASSERT_EQ(shipped.environments.size(), 3u);
    std::vector<std::pair<float, float>> shots;
    for (const auto& env : shipped.environments) {
        shots.emplace_back(env.camera.distance, env.camera.height);
    }
    EXPECT_NE(shots[0], shots[1]) << "the city and the coast are framed alike";
    EXPECT_NE(shots[1], shots[2]) << "the coast and the countryside are framed alike";
    EXPECT_NE(shots[0], shots[2]) << "the city and the countryside are framed alike";
    // ...and the level's camera takes the shot of the environment its level runs in.
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        LevelSceneSpec spec;
        spec.currentLevel = level;
        spec.edit = [&shipped](content::Content& data) {
            for (size_t e = 0; e < data.environments.size() && e < 3; ++e) {
                data.environments[e].camera = shipped.environments[e].camera;
            }
        };
        LevelScene& s = LoadLevel(spec);
        ASSERT_GE(s.game->envNumber, 1);
        ASSERT_LE(s.game->envNumber, 3);
        const auto [distance, height] = shots[size_t(s.game->envNumber - 1)];
        StepSeconds(0.5f);
        const VehicleCamera* camera = s.game->m_VehicleCameraController.Get();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->distance, distance);
        EXPECT_EQ(camera->height, height);
    }
}

// The speed read-out is ten times the follower's speed, which is no km/h (at "100" the train
// covers 10 m/s, 36 km/h): its label names no unit.
TEST(SpeedReadOut, ShowsTenTimesTheSpeedUnderALabelThatClaimsNoUnit) {
    testing::ShippedLevel game(1);
    game.StartDriving();
    ASSERT_TRUE(play::SetSpeed(game.engine(), 10.0f));
    game.Seconds(7.0f);  // up to speed (it gains 2 per second), well short of the stop
    const glm::vec3 from = game.TrainPosition();
    game.Seconds(1.0f);
    EXPECT_NEAR(glm::length(game.TrainPosition() - from), 10.0f, 0.2f) << "10 m in a second";
    GameObject* readOut = game.ui()->YourSpeedUI.Get();
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->FindChild("Speed")->GetComponent<Text>()->text, "100");
    const std::string unit = readOut->FindChild("Unit")->GetComponent<Text>()->text;
    EXPECT_EQ(unit.find("km"), std::string::npos) << unit;
    EXPECT_EQ(unit, "speed");
}

}  // namespace
}  // namespace cl
