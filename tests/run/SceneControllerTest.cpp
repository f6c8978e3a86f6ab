/*
 * Moves between scenes through SceneController on a small build list and checks where the engine
 * lands, what the controller remembers and what is logged. Each test boots the start-up scene,
 * asks for a move and then steps frames, because a requested scene becomes active during a step
 * and not during the call. The controller sits in the persistent scene, which is how the chosen
 * level and vehicle outlast the scene they were chosen in.
 */
#include "run/SceneController.h"

#include <functional>

#include "support/EngineFixture.h"

namespace cl {
namespace {

// The loading scene's job: on its first frame, load the scene after it in the background.
class LoadNext : public Component {
public:
    // Relies on the controller's number already being that of the loading scene when Start runs: 4
    // + 1 is the level. A number that lagged behind would load some other scene.
    void Start() override {
        engine().LoadSceneAsync(SceneController::instance->getSceneNumber() + 1);
    }
};

// The game's build list in miniature: each scene has one root named after it; the start-up scene
// also holds the run state.
class SceneControllerTest : public testing::EngineTest {
protected:
    // The order of the AddScene calls gives the build indices: StartUp 0, MainMenu 1,
    // VehicleSelection 2, LevelSelection 3, Loading 4, Level 5. The tests use these numbers
    // directly, so a scene inserted here shifts them.
    SceneControllerTest() {
        engine.AddScene("StartUp", [](Scene& s) {
            s.CreateRoot("StartUp");
            s.CreateRoot("SceneController")->AddComponent<SceneController>();
        });
        for (const char* name : {"MainMenu", "VehicleSelection", "LevelSelection"}) {
            // The name is captured by value because the builder runs at a later load, when the
            // loop variable no longer exists.
            engine.AddScene(name, [name](Scene& s) { s.CreateRoot(name); });
        }
        engine.AddScene("Loading",
                        [](Scene& s) { s.CreateRoot("Loading")->AddComponent<LoadNext>(); });
        engine.AddScene("Level", [](Scene& s) { s.CreateRoot("Level"); });
    }

    // The returned reference stays usable across later loads, since the controller's object is
    // kept through them.
    SceneController& Boot() {
        engine.LoadScene(0);
        StepFrames(1);
        SceneController* sc = SceneController::instance.Get();
        EXPECT_NE(sc, nullptr);
        return *sc;
    }
    // The root object that names the active scene.
    GameObject* SceneRoot() { return engine.ActiveScene().Find(engine.ActiveScene().name()); }
    int ControllerCount() {
        int n = 0;
        // Both scenes are searched because a kept controller sits in the persistent one while a
        // freshly built duplicate would start in the active one.
        for (Scene* s : {&engine.ActiveScene(), &engine.PersistentScene()}) {
            for (int i = 0; i < s->rootCount(); ++i) {
                n += int(s->GetRoot(i)->GetComponentsInChildren<SceneController>(true).size());
            }
        }
        return n;
    }
};

TEST_F(SceneControllerTest, StartsWithItsDefaultsAndSurvivesLoads) {
    SceneController& sc = Boot();
    EXPECT_EQ(sc.SceneNumber, 0);
    EXPECT_EQ(sc.MainMenuSceneNo, 1);
    EXPECT_EQ(sc.currentLevel, 2);
    EXPECT_EQ(sc.vehicleNumber, 0);
    EXPECT_FALSE(sc.ShouldDestroyOnLoad());
    Ref<SceneController> ref = &sc;
    sc.NextScene();
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref->gameObject().scene(), &engine.PersistentScene());
}

TEST_F(SceneControllerTest, LoadingTheStartUpSceneAgainKeepsTheFirstController) {
    SceneController& first = Boot();
    Ref<SceneController> firstRef = &first;
    // Level 7 and vehicle 3 differ from the defaults 2 and 0, so a new controller taking over
    // would show in the checks below.
    first.currentLevel = 7;
    first.vehicleNumber = 3;
    first.GotoScene(2);
    StepFrames(1);
    // Building the start-up scene again creates a second controller, which has to give way to the
    // first.
    first.GotoScene(0);
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
    ASSERT_NE(SceneRoot(), nullptr) << "the rest of the start-up scene loads as usual";
    EXPECT_EQ(SceneController::instance, firstRef.Get());
    ASSERT_TRUE(firstRef);
    EXPECT_EQ(firstRef->currentLevel, 7);
    EXPECT_EQ(firstRef->vehicleNumber, 3);
    EXPECT_EQ(ControllerCount(), 1) << "the second one's object is gone";
    // The rebuilt scene had a root of this name, so its absence shows that the whole object went
    // and not just the component.
    EXPECT_EQ(engine.ActiveScene().Find("SceneController"), nullptr);
}

TEST_F(SceneControllerTest, GotoSceneLandsOnThatBuildIndex) {
    SceneController& sc = Boot();
    sc.GotoScene(3);
    // Checked before the frame step: the controller records the target as soon as it accepts the
    // move, ahead of the load.
    EXPECT_EQ(sc.SceneNumber, 3);
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 3);
    EXPECT_EQ(engine.ActiveScene().name(), "LevelSelection");
}

TEST_F(SceneControllerTest, NextLevelPassesThroughLoadingAndRestartKeepsTheLevel) {
    SceneController& sc = Boot();
    sc.currentLevel = 4;  // chosen on the level selection screen
    sc.GotoScene(5);
    StepFrames(1);
    ASSERT_EQ(engine.ActiveSceneIndex(), 5);

    // The next-level button.
    sc.currentLevel += 1;
    // From the level, index 5, one step back is the loading scene, 4, whose own Start loads 5
    // again. The next level is therefore the same scene, and currentLevel alone carries the
    // difference.
    sc.PreviousScene();
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 4);
    EXPECT_EQ(sc.SceneNumber, 4);
    StepFrames(3);  // the loading scene's background load completes
    EXPECT_EQ(engine.ActiveSceneIndex(), 5);
    // This 5 is the level, 4 + 1, and not the build index.
    EXPECT_EQ(sc.currentLevel, 5);

    // The restart button.
    Ref<GameObject> levelRoot = SceneRoot();
    // LoadNext went to the engine directly, while the last move asked of the controller was to 4.
    // A restart that went by that move would land on the loading scene.
    sc.ReloadScene();
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 5);
    EXPECT_EQ(sc.SceneNumber, 5);
    EXPECT_FALSE(levelRoot) << "the level scene was loaded afresh";
    EXPECT_EQ(sc.currentLevel, 5);
}

TEST_F(SceneControllerTest, AMoveOutsideTheBuildListLogsAndStays) {
    struct Case {
        const char* name;
        int from;
        std::function<void(SceneController&)> move;
        const char* error;
    };
    // The build list runs from 0 to 5, so -1 and 6 are the first indices outside it.
    const Case cases[] = {
        {"PreviousFromStartUp", 0, [](SceneController& s) { s.PreviousScene(); },
         "SceneController.PreviousScene: build index -1 is outside the build list"},
        {"NextFromLevel", 5, [](SceneController& s) { s.NextScene(); },
         "SceneController.NextScene: build index 6 is outside the build list"},
        {"GotoPastTheEnd", 2, [](SceneController& s) { s.GotoScene(6); },
         "SceneController.GotoScene: build index 6"},
        {"GotoNegative", 3, [](SceneController& s) { s.GotoScene(-2); },
         "SceneController.GotoScene: build index -2"},
        {"MainMenuMisset", 1,
         [](SceneController& s) {
             s.MainMenuSceneNo = 9;
             s.GotoMainMenu();
             // Put back within the move, because all the cases share one controller.
             s.MainMenuSceneNo = 1;
         },
         "SceneController.GotoMainMenu: build index 9"},
    };
    SceneController& sc = Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc.GotoScene(c.from);
        StepFrames(1);
        ASSERT_EQ(engine.ActiveSceneIndex(), c.from);
        Ref<GameObject> root = SceneRoot();
        // Cleared after the walk to the starting scene, so that the count below covers the move
        // under test alone.
        log.Clear();

        c.move(sc);
        // Steps frames although nothing should happen, so that a load requested by mistake would
        // take place and be seen.
        StepFrames(2);
        EXPECT_EQ(engine.ActiveSceneIndex(), c.from);
        EXPECT_TRUE(root) << "the scene was not loaded again";
        EXPECT_EQ(sc.SceneNumber, c.from) << "keeps the last move carried out";
        // PreviousScene writes a debug line as well, so errors are counted by their level and not
        // by the number of lines.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "staying on scene " + std::to_string(c.from)));
    }
}

TEST_F(SceneControllerTest, OnlyPreviousSceneLogsAndItSaysWhereItWas) {
    SceneController& sc = Boot();
    sc.GotoScene(3);
    StepFrames(1);
    log.Clear();
    sc.PreviousScene();
    StepFrames(1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Debug);
    // The 3 is the scene being left, joined to the text without a space; the move itself ends on
    // 2.
    EXPECT_EQ(log.Lines()[0].text, "Here I am again3");
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);

    // The walk goes from 2 to 3, reloads 3, then goes to 1 and back to 2, and none of these moves
    // may write a line at any level.
    log.Clear();
    sc.NextScene();
    StepFrames(1);
    sc.ReloadScene();
    StepFrames(1);
    sc.GotoMainMenu();
    StepFrames(1);
    sc.GotoScene(2);
    StepFrames(1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(sc.SceneNumber, 2);
}

}  // namespace
}  // namespace cl
