// The driving and stop steps' controls, camera and junction marks, and the objective screen.

#include "levels/ObjectiveManager.h"
#include "support/TrainScenes.h"

namespace cl {
namespace {

using testing::DrivingStep;
using testing::MarkerSpec;
using testing::PickingStep;
using testing::StepSpec;
using testing::TrainSceneSpec;
using testing::TrainSceneTest;
using testing::TrainWorld;

using TaskSteps = TrainSceneTest;

// The numbers in turns are positions in the manager's Turns list, counted from 0.
StepSpec WithTurns(StepSpec s, std::vector<int> turns) {
    s.turnsActive = std::move(turns);
    return s;
}

// Five junction markers: zones and prompts, whose JunctionType sits on the zone or its parent.
std::vector<MarkerSpec> FiveJunctions() {
    std::vector<MarkerSpec> markers;
    for (int i = 0; i < 5; ++i) {
        // Even positions become zones and odd ones prompts, placed 20 apart from 600 to 680, so a
        // test knows the kind of marker behind each index.
        markers.push_back({i % 2 == 0 ? MarkerSpec::JunctionZone : MarkerSpec::JunctionPrompt,
                           600.0f + 20.0f * float(i), TurnDirection::Left, false});
    }
    return markers;
}

// Searches upwards because the component may sit on the marker's parent. Passing true includes
// inactive objects, which is needed for the junctions a step has hidden.
JunctionType* JunctionOf(TrainWorld& w, int i) {
    return w.manager->Turns[size_t(i)]->GetComponentInParent<JunctionType>(true);
}

TEST_F(TaskSteps, ADrivingStepShowsAndMarksExactlyItsJunctions) {
    TrainSceneSpec spec;
    spec.markers = FiveJunctions();
    spec.steps = {WithTurns(DrivingStep(1, 50.0f), {1, 3}), WithTurns(DrivingStep(1), {})};
    TrainWorld& w = LoadTrainLevel(spec);
    for (int i = 0; i < 5; ++i) {
        const bool active = i == 1 || i == 3;
        EXPECT_EQ(w.manager->Turns[size_t(i)]->parent()->activeSelf(), active) << i;
        EXPECT_EQ(JunctionOf(w, i)->shouldTurn, active) << i;
    }
    // The second step lists no turns, yet it has to hide junctions 1 and 3, which the first step
    // had shown.
    level().levels->ChangeTask();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(w.manager->Turns[size_t(i)]->parent()->activeSelf()) << i;
    }
    EXPECT_TRUE(JunctionOf(w, 1)->shouldTurn) << "a mark is never taken back";
    EXPECT_FALSE(JunctionOf(w, 0)->shouldTurn);
}

TEST_F(TaskSteps, TurnEntriesOutsideTheEnvironmentAreReportedAndSkipped) {
    TrainSceneSpec spec;
    spec.markers = FiveJunctions();
    // Five markers make 0 to 4 the valid range, so 9 and -1 miss it on either side. The good entry
    // 2 stands between them, which shows that a bad entry does not end the loop.
    spec.steps = {WithTurns(DrivingStep(1, 50.0f), {9, 2, -1})};
    TrainWorld& w = LoadTrainLevel(spec);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "turnsActive[0] = 9"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "turnsActive[2] = -1"));
    EXPECT_TRUE(w.manager->Turns[2]->parent()->activeSelf());
    EXPECT_TRUE(JunctionOf(w, 2)->shouldTurn);
}

TEST_F(TaskSteps, AJunctionMarkerWithoutJunctionTypeIsShownButReported) {
    TrainSceneSpec spec;
    spec.markers = FiveJunctions();
    spec.steps = {WithTurns(DrivingStep(1, 50.0f), {0})};
    LoadTrainLevel(spec);
    // Strip the zone's JunctionType and start a fresh driving step.
    TrainWorld& w = world();
    // Marker 0 is a zone and carries the component itself, so no search through the parents is
    // needed here.
    engine.Destroy(w.manager->Turns[0]->GetComponent<JunctionType>());
    StepFrames(1);
    // Switching the step object off and on runs its start-up again without moving on to another
    // step.
    w.steps[0]->SetActive(false);
    w.steps[0]->SetActive(true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Turns[0] has no JunctionType"));
    EXPECT_TRUE(w.manager->Turns[0]->parent()->activeSelf());
}

// Records, when its step starts, what the step before left behind.
class StartProbe : public Component {
public:
    // Runs at the moment the step object is activated. A check made after ChangeTask returns could
    // not tell whether the riders were switched off before or after that moment.
    void OnEnable() override {
        if (riding) {
            ridingActiveAtStart = riding->activeSelf();
        }
        ++starts;
    }
    Ref<GameObject> riding;
    // Begins as true, so the expected false can only come from a start that really found the
    // riders off.
    bool ridingActiveAtStart = true;
    int starts = 0;
};

TEST_F(TaskSteps, AStopStepSwitchesTheRidersOnThenOffBeforeTheNextStepStarts) {
    TrainSceneSpec spec;
    spec.steps = {PickingStep(1), DrivingStep(2)};
    TrainWorld& w = LoadTrainLevel(spec);
    auto& s = level();
    // The probe starts with the driving step's own set-up.
    auto* probe = w.steps[1]->AddComponent<StartProbe>();
    // The next step is still inactive here, so the reference is in place before OnEnable runs.
    // Without it the start would be counted but the riders' state not recorded.
    probe->riding = &w.riding->gameObject();

    EXPECT_TRUE(w.riding->gameObject().activeSelf());
    EXPECT_TRUE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_FALSE(s.closeDoorButton->gameObject().activeSelf());
    EXPECT_FALSE(s.ui->PlayerUI->activeSelf());
    EXPECT_EQ(s.camera->mode, CameraMode::Fixed);
    EXPECT_EQ(s.camera->target.Get(), w.platformView.Get());

    // The step began with this button hidden, so it is shown by hand to prove that leaving the
    // step hides it.
    s.closeDoorButton->gameObject().SetActive(true);
    s.levels->ChangeTask();
    EXPECT_EQ(probe->starts, 1);
    EXPECT_FALSE(probe->ridingActiveAtStart);
    EXPECT_FALSE(w.riding->gameObject().activeSelf());
    EXPECT_FALSE(s.openDoorButton->gameObject().activeSelf());
    EXPECT_FALSE(s.closeDoorButton->gameObject().activeSelf());
    EXPECT_TRUE(s.ui->PlayerUI->activeSelf());
}

TEST_F(TaskSteps, ADrivingStepKeepsTheCamerasLookAtPointAndFixesItOnTheTrain) {
    struct Case {
        // An index that has a look-at point is kept, while -1 has none and becomes 0.
        int before, after;
    };
    // The level scene's view has three look-at points.
    for (const Case& c : {Case{2, 2}, Case{-1, 0}, Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.before);
        TrainSceneSpec spec;
        spec.steps = {PickingStep(1), DrivingStep(2)};
        TrainWorld& w = LoadTrainLevel(spec);
        VehicleCamera& camera = *level().camera;
        // The stop step already left the camera Fixed, so it is changed here to make sure the
        // driving step sets the mode itself.
        camera.mode = CameraMode::Free;
        camera.viewIndex = c.before;
        level().levels->ChangeTask();
        EXPECT_EQ(camera.viewIndex, c.after);
        EXPECT_EQ(camera.mode, CameraMode::Fixed);
        EXPECT_EQ(camera.target.Get(), w.view->lookAtPoints[size_t(c.after)].Get());
    }
}

// --- Objective screen, on a bare scene
// ------------------------------------------------------------

class Objectives : public testing::EngineTest {
protected:
    // Builds four objectives but a variable number of loading panels. The manager's two UI fields
    // are assigned inside the loader, before the first frame is stepped.
    void Build(int level, int panels) {
        engine.LoadSceneNow("Objectives", [&](Scene& scene) {
            scene.CreateRoot("Run")->AddComponent<SceneController>()->currentLevel = level;
            GameObject* ui = scene.CreateRoot("ObjectiveUI");
            for (int i = 0; i < 4; ++i) {
                ui->AddChild("Objective" + std::to_string(i + 1));
            }
            GameObject* loading = scene.CreateRoot("LoadingScreenUI");
            for (int i = 0; i < panels; ++i) {
                loading->AddChild("Tip" + std::to_string(i + 1));
            }
            auto* manager = scene.CreateRoot("ObjectiveManager")->AddComponent<ObjectiveManager>();
            manager->ObjectiveUI = ui;
            manager->LoadingScreenUI = loading;
            objectives = manager;
        });
        // A frame of zero length lets the components run without moving game time.
        engine.Step(0.0f);
    }
    // Returns the own active flag of each child in child order, so one comparison checks both the
    // panel that is on and those that must be off.
    [[nodiscard]] std::vector<bool> Shown(GameObject* panel) const {
        std::vector<bool> out;
        for (int i = 0; i < panel->childCount(); ++i) {
            out.push_back(panel->GetChild(i)->activeSelf());
        }
        return out;
    }
    Ref<ObjectiveManager> objectives;
};

TEST_F(Objectives, TheCurrentLevelsObjectiveIsShownAloneAndTheBannerHidden) {
    Build(3, 3);
    EXPECT_TRUE(objectives->ObjectiveUI->activeSelf());
    // Levels count from 1 and children from 0, so level 3 lights the child at index 2.
    EXPECT_EQ(Shown(objectives->ObjectiveUI.Get()), (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(objectives->LoadingScreenUI->activeSelf());
    EXPECT_EQ(Ads(engine).CountCalls("hide-banner"), 1);
}

TEST_F(Objectives, OkShowsOneLoadingPanelChosenAtRandom) {
    Build(1, 3);
    // A second generator with the engine's seed repeats its sequence, which lets the test predict
    // each panel. This holds only while ok draws once per call and nothing else draws from the
    // engine's generator in between.
    Random expected(engine.config().randomSeed);
    std::vector<int> seen(3, 0);
    for (int round = 0; round < 30; ++round) {
        objectives->ok();
        // The upper bound is exclusive, so the draw gives 1, 2 or 3, and r - 1 is the panel's
        // index.
        const int r = expected.Range(1, 4);
        std::vector<bool> want(3, false);
        want[size_t(r - 1)] = true;
        EXPECT_TRUE(objectives->LoadingScreenUI->activeSelf());
        ASSERT_EQ(Shown(objectives->LoadingScreenUI.Get()), want) << round;
        ++seen[size_t(r - 1)];
    }
    for (int n : seen) {
        EXPECT_GT(n, 0) << "every panel comes up in 30 draws";
    }
}

}  // namespace
}  // namespace cl
