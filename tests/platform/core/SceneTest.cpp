// Scenes: the build list, loads at the start of the next frame, background loads, objects that
// survive loads, and loads of scenes that are not listed.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Recorder;

class SceneTest : public testing::CoreTest {
protected:
    // Build list: 0 "Menu", 1 "Level", 2 "Garage"; each scene has one recorded root of its name.
    void SetUp() override {
        for (const char* name : {"Menu", "Level", "Garage"}) {
            // The builder runs when the scene is loaded, long after this loop. It therefore copies
            // the pointer name, which refers to a string literal, and uses the fixture's journal
            // through this.
            engine.AddScene(name, [this, name](Scene& scene) {
                journal->Note(std::string("build ") + name);
                Record(scene.CreateRoot(name), name);
            });
        }
    }
};

TEST_F(SceneTest, BuildListMapsIndexAndName) {
    EXPECT_EQ(engine.sceneCountInBuildList(), 3);
    EXPECT_EQ(engine.BuildIndexOf("Menu"), 0);
    EXPECT_EQ(engine.BuildIndexOf("Garage"), 2);
    // Names are matched with case, and -1 stands for a scene that is not listed.
    EXPECT_EQ(engine.BuildIndexOf("garage"), -1);
    // AddScene returns the new entry's index, here one past "Garage", and accepts an entry without
    // a builder.
    EXPECT_EQ(engine.AddScene("Extra", nullptr), 3);
    EXPECT_EQ(engine.ActiveSceneIndex(), -1) << "nothing from the list is loaded yet";

    // The name and the index forms of LoadScene are both covered, this one leading to index 2 and
    // the next to index 1.
    ASSERT_TRUE(engine.LoadScene("Garage"));
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(engine.ActiveScene().name(), "Garage");
    ASSERT_TRUE(engine.LoadScene(1));
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_NE(engine.ActiveScene().Find("Level"), nullptr);
    EXPECT_EQ(engine.ActiveScene().Find("Garage"), nullptr);
}

TEST_F(SceneTest, LoadSceneTakesEffectAtTheStartOfTheNextFrame) {
    engine.LoadScene(0);
    StepFrames(1);
    Recorder* menu = engine.ActiveScene().Find("Menu")->GetComponent<Recorder>();
    menu->On(Hook::Update, [](Recorder& self) {
        self.engine().LoadScene("Level");
        // The action clears itself so that the load is asked for once.
        self.On(Hook::Update, nullptr);
    });
    journal->Take();

    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0) << "the rest of this frame still runs in the old scene";
    // LateUpdate comes after the request, so its entry shows that the frame was not cut short.
    EXPECT_EQ(journal->Of({Hook::Update, Hook::LateUpdate}),
              (Entries{"Menu.Update", "Menu.LateUpdate"}));
    journal->Take();

    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    // The old scene goes first, then the new one is built and woken, then the frame runs on it.
    EXPECT_EQ(journal->Of({Hook::Awake, Hook::OnEnable, Hook::Start, Hook::Update, Hook::OnDisable,
                           Hook::OnDestroy}),
              (Entries{"Menu.OnDisable", "Menu.OnDestroy", "Level.Awake", "Level.OnEnable",
                       "Level.Start", "Level.Update"}));
    // Of leaves out the "build Level" note, so the list above cannot tell when the builder ran.
    // The first entry of the full journal shows that the old scene was torn down before the new
    // one was built.
    EXPECT_EQ(journal->entries().front(), "Menu.OnDisable");
}

TEST_F(SceneTest, LoadSceneAsyncIsDoneAFrameOrMoreLaterWithTheNewSceneLive) {
    engine.LoadScene("Menu");
    StepFrames(1);
    journal->Take();

    std::shared_ptr<AsyncOperation> op;
    Recorder* menu = engine.ActiveScene().Find("Menu")->GetComponent<Recorder>();
    // op is captured by reference and filled during the step below, so the request is made in the
    // middle of a frame.
    menu->On(Hook::Update, [&](Recorder& self) {
        op = self.engine().LoadSceneAsync(2);
        self.On(Hook::Update, nullptr);
    });
    engine.Step(1.0f / 60.0f);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());

    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(op->isDone()) << "a background load takes more than the next frame";
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);

    int frames = 0;
    // The number of frames a background load takes is left open; the limit only keeps the loop
    // from running forever.
    while (!op->isDone() && frames < 10) {
        engine.Step(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    Recorder* garage = engine.ActiveScene().Find("Garage")->GetComponent<Recorder>();
    EXPECT_TRUE(garage->isActiveAndEnabled());
    // Had the scene gone live a frame before the operation reported done, the count would be 2.
    EXPECT_EQ(garage->count(Hook::Update), 1) << "done in the frame the new scene went live";
}

TEST_F(SceneTest, DontDestroyOnLoadObjectsSurviveLoads) {
    engine.LoadScene("Menu");
    StepFrames(1);
    // The recorder sits on a child so that the call below is given an object that is not a root.
    Recorder* keeper = RecordedChild(engine.CreateObject("Run"), "Keeper");
    Ref<GameObject> run = &keeper->gameObject().Root();
    engine.DontDestroyOnLoad(keeper->gameObject());  // moves the whole root
    EXPECT_EQ(run->scene(), &engine.PersistentScene());
    run->SetTag("Run");

    for (const char* next : {"Level", "Garage", "Menu"}) {
        engine.LoadScene(next);
        StepFrames(1);
    }
    // Must come before keeper is used: if the object had been destroyed, keeper would dangle, and
    // the assertion ends the test first.
    ASSERT_TRUE(run);
    EXPECT_EQ(keeper->count(Hook::OnDisable), 0);
    EXPECT_EQ(keeper->count(Hook::OnDestroy), 0);
    // Three loads with one frame each give three updates, so a load frame neither skips a kept
    // object nor updates it twice.
    EXPECT_EQ(keeper->count(Hook::Update), 3);
    EXPECT_TRUE(keeper->isActiveAndEnabled());
    // The tag search reaches the persistent scene, while Find on the active scene, checked next,
    // does not.
    EXPECT_EQ(engine.FindWithTag("Run"), run.Get());
    EXPECT_EQ(engine.ActiveScene().Find("Run"), nullptr);
}

// The run state's pattern: an object that keeps itself across loads as it wakes.
class KeepAcrossLoads : public Component {
public:
    void Awake() override { engine().DontDestroyOnLoad(gameObject()); }
};

TEST_F(SceneTest, ObjectsKeptWhileTheSceneWakesOrBuildsStillWake) {
    engine.AddScene("Boot", [this](Scene& scene) {
        // This root leaves the scene during its own Awake, while the scene is still waking.
        // "AfterSingleton" comes right behind it and is the one a walk by position would skip.
        scene.CreateRoot("Singleton")->AddComponent<KeepAcrossLoads>();
        Record(scene.CreateRoot("AfterSingleton"), "AfterSingleton");
        GameObject* early = scene.CreateRoot("KeptByBuilder");
        Record(early, "KeptByBuilder");
        // Here the move happens while the scene is still being built, before the object has been
        // woken, so waking must also reach a root that already left.
        scene.engine().DontDestroyOnLoad(*early);
        Record(scene.CreateRoot("Last"), "Last");
    });
    engine.LoadScene("Boot");
    StepFrames(1);

    for (const char* name : {"AfterSingleton", "KeptByBuilder", "Last"}) {
        SCOPED_TRACE(name);
        GameObject* go = engine.ActiveScene().Find(name);
        // The loop accepts either scene; the checks after it settle where the kept roots must be.
        if (go == nullptr) {
            go = engine.PersistentScene().Find(name);
        }
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->activeInHierarchy());
        // Exactly one: zero would mean the root was missed, two that it was woken again after
        // moving.
        EXPECT_EQ(go->GetComponent<Recorder>()->count(Hook::Awake), 1);
        EXPECT_EQ(go->GetComponent<Recorder>()->count(Hook::Update), 1);
    }
    EXPECT_NE(engine.PersistentScene().Find("Singleton"), nullptr);
    EXPECT_NE(engine.PersistentScene().Find("KeptByBuilder"), nullptr);
}

TEST_F(SceneTest, LoadingASceneNotInTheListLogsAndChangesNothing) {
    engine.LoadScene("Menu");
    StepFrames(1);
    struct BadLoad {
        const char* what;
        std::function<bool(Engine&)> load;
        const char* logged;
    };
    // Index 3 is the first one past the list of three. The async form reports failure with a null
    // operation, which the last case turns into false.
    const BadLoad cases[] = {
        {"index -1", [](Engine& e) { return e.LoadScene(-1); }, "build index -1 is not in"},
        {"index 3", [](Engine& e) { return e.LoadScene(3); }, "build index 3 is not in"},
        {"name", [](Engine& e) { return e.LoadScene("Credits"); }, "scene 'Credits' is not in"},
        {"async", [](Engine& e) { return e.LoadSceneAsync(9) != nullptr; }, "build index 9"},
    };
    for (const BadLoad& c : cases) {
        SCOPED_TRACE(c.what);
        // The log and the journal are emptied so that a message or hook from an earlier case
        // cannot satisfy or fail this one.
        log.Clear();
        journal->Take();
        EXPECT_FALSE(c.load(engine));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        // A load takes effect in a later frame, so one accepted by mistake would not show without
        // stepping.
        StepFrames(2);
        EXPECT_EQ(engine.ActiveSceneIndex(), 0);
        EXPECT_TRUE(journal->Of({Hook::OnDestroy, Hook::Awake}).empty());
    }
    // A valid load already asked for is not cancelled by a bad one.
    ASSERT_TRUE(engine.LoadScene("Level"));
    // The refused request must leave the pending one for "Level" in place, and the next frame
    // loads it.
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    StepFrames(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
}

TEST_F(SceneTest, TimeSinceLevelLoadRestartsWithEachLoad) {
    StepFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(engine.time().timeSinceLevelLoad, 1.0f);
    engine.LoadScene("Level");
    engine.Step(0.25f);
    // The load frame's 0.25 s counts for engine time, 1.0 + 0.25 = 1.25, but not for the level's
    // time.
    EXPECT_FLOAT_EQ(engine.time().timeSinceLevelLoad, 0.0f) << "the load frame starts at zero";
    EXPECT_FLOAT_EQ(engine.time().time, 1.25f) << "engine time runs on";
    StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(engine.time().timeSinceLevelLoad, 0.5f);
    // LoadSceneNow acts inside the call, so the level time is zero without another step. "Tool" is
    // not in the build list, which this way of loading does not require.
    engine.LoadSceneNow("Tool", nullptr);
    EXPECT_FLOAT_EQ(engine.time().timeSinceLevelLoad, 0.0f);
}

}  // namespace
}  // namespace cl
