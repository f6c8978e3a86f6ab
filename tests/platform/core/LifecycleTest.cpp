// Lifecycle: Awake once in a component's life, OnEnable/OnDisable as its object enters and leaves
// the active hierarchy (synchronously, pre-order), Start once in the frame after enabling.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Recorder;

// Attaches recorders that write their hook calls to a shared journal, then activates, disables or
// steps objects and compares the entries with the expected order. Activation and enabling call
// their hooks inside the triggering call, whereas Start and the per-frame hooks need an engine
// step. Take returns the entries and empties the journal, so a Take before the action under test
// separates set-up from result, while the recorders' own counts keep running. Coroutine tests use
// a frame counter in place of the journal.
class LifecycleTest : public testing::CoreTest {};

// Endless on purpose: the routine ends only when it is stopped from outside. The counter is held
// by reference and must live as long as the routine can be resumed.
Routine CountFrames(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST_F(LifecycleTest, ActivationAwakesAndEnablesEachObjectInPreOrderInsideTheCall) {
    GameObject* root = engine.CreateObject("Root");
    // Switched off before any component is added, so the whole tree is built without waking
    // anything.
    root->SetActive(false);
    Record(root, "Root1");
    Record(root, "Root2");
    GameObject* a = root->AddChild("A");
    Record(a, "A");
    RecordedChild(a, "A1");
    RecordedChild(root, "B");
    EXPECT_TRUE(journal->entries().empty()) << "nothing wakes below an inactive object";

    root->SetActive(true);

    // An object finishes all its components, in the order added and each with Awake directly
    // before OnEnable, before its children follow. A1 comes before B because A's subtree is
    // completed first.
    EXPECT_EQ(journal->Take(),
              (Entries{"Root1.Awake", "Root1.OnEnable", "Root2.Awake", "Root2.OnEnable", "A.Awake",
                       "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake", "B.OnEnable"}));
    EXPECT_TRUE(a->GetChild(0)->activeInHierarchy());
}

TEST_F(LifecycleTest, AwakeOnceInLifeOnEnableAndOnDisableOnEveryChange) {
    Recorder* r = RecordedRoot("X");
    GameObject& go = r->gameObject();
    for (int i = 0; i < 2; ++i) {
        go.SetActive(false);
        go.SetActive(true);
    }
    go.SetActive(true);  // no change, no call

    // Creation gives the one Awake and the first OnEnable. Each of the two rounds adds an
    // OnDisable and an OnEnable, which makes 3 and 2.
    EXPECT_EQ(r->count(Hook::Awake), 1);
    EXPECT_EQ(r->count(Hook::OnEnable), 3);
    EXPECT_EQ(r->count(Hook::OnDisable), 2);
    EXPECT_EQ(journal->Take(), (Entries{"X.Awake", "X.OnEnable", "X.OnDisable", "X.OnEnable",
                                        "X.OnDisable", "X.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentsBelowAnInactiveObjectWaitUntilItIsActivated) {
    GameObject* root = engine.CreateObject("Root");
    GameObject* child = root->AddChild("Child");
    child->SetActive(false);
    Recorder* c = Record(child, "Child");
    Recorder* g = RecordedChild(child, "Grandchild");
    // Passing frames do not wake the components either; only activation does.
    StepFrames(2);
    root->SetActive(false);
    root->SetActive(true);  // the child's own flag still holds it back
    EXPECT_TRUE(journal->entries().empty());
    EXPECT_FALSE(g->gameObject().activeInHierarchy());
    // Grandchild's own flag is on, so what holds it back is the inactive object above it.
    EXPECT_TRUE(g->gameObject().activeSelf());

    child->SetActive(true);

    EXPECT_EQ(journal->Take(), (Entries{"Child.Awake", "Child.OnEnable", "Grandchild.Awake",
                                        "Grandchild.OnEnable"}));
    EXPECT_TRUE(c->isActiveAndEnabled());
}

TEST_F(LifecycleTest, DisabledComponentAwakesWithItsObjectButIsNotEnabled) {
    GameObject* go = engine.CreateObject("Go");
    go->SetActive(false);
    Recorder* r = Record(go, "R");
    r->SetEnabled(false);  // inactive object: no call
    EXPECT_TRUE(journal->entries().empty());

    go->SetActive(true);
    // Awake depends on the object alone, while OnEnable also needs the component's own enabled
    // flag.
    EXPECT_EQ(journal->Take(), (Entries{"R.Awake"}));
    EXPECT_FALSE(r->isActiveAndEnabled());
    StepFrames(2);
    EXPECT_EQ(r->count(Hook::Start), 0);
    EXPECT_EQ(r->count(Hook::Update), 0);

    r->SetEnabled(true);
    // Awake does not come again, since it already ran when the object was activated.
    EXPECT_EQ(journal->Take(), (Entries{"R.OnEnable"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST_F(LifecycleTest, AddingAComponentToAnActiveObjectWakesItInsideTheCall) {
    GameObject* go = engine.CreateObject("Go");
    Recorder* r = Record(go, "R");
    EXPECT_EQ(journal->Take(), (Entries{"R.Awake", "R.OnEnable"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
}

// The builder makes every object and component first; only then do they wake, so one component
// finds another in Awake whatever the order in which the builder made them.
class Finder : public Component {
public:
    // Looks up the other object by name while waking, and keeps null if either the object or its
    // Recorder does not exist yet.
    void Awake() override {
        GameObject* other = gameObject().scene()->Find("Later");
        foundInAwake = other != nullptr ? other->GetComponent<Recorder>() : nullptr;
    }
    Recorder* foundInAwake = nullptr;
};

TEST_F(LifecycleTest, SceneBuilderComponentsAllExistBeforeAnyAwake) {
    Finder* finder = nullptr;
    Recorder* later = nullptr;
    engine.LoadSceneNow("Built", [&](Scene& scene) {
        // First is made before Later, so its Awake can find Later only if waking is held back
        // until the builder has returned.
        finder = scene.CreateRoot("First")->AddComponent<Finder>();
        later = Record(scene.CreateRoot("Later"), "Later");
        // Marks the end of the builder in the journal, so the order of building and waking can be
        // compared.
        journal->Note("built");
    });

    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->foundInAwake, later);
    // The activation ran inside LoadSceneNow, after the builder returned.
    EXPECT_EQ(journal->Take(), (Entries{"built", "Later.Awake", "Later.OnEnable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateInTheFrameAfterEnabling) {
    Recorder* first = RecordedRoot("First");
    Recorder* spawned = nullptr;
    // The null check limits this to one spawn. The new object is created in the middle of the
    // Update phase.
    first->On(Hook::Update, [&](Recorder&) {
        if (spawned == nullptr) {
            spawned = RecordedRoot("Spawned");
        }
    });

    engine.Step(1.0f / 60.0f);
    // Spawned wakes and is enabled within First's Update, but gets neither Start nor Update in
    // that frame.
    EXPECT_EQ(journal->Of({Hook::Awake, Hook::OnEnable, Hook::Start, Hook::Update}),
              (Entries{"First.Awake", "First.OnEnable", "First.Start", "First.Update",
                       "Spawned.Awake", "Spawned.OnEnable"}));
    journal->Take();

    engine.Step(1.0f / 60.0f);
    // Pending Starts run before the frame's Updates, so Spawned.Start comes even before the Update
    // of the older First.
    EXPECT_EQ(journal->Of({Hook::Start, Hook::Update}),
              (Entries{"Spawned.Start", "First.Update", "Spawned.Update"}));

    // Leaves and re-enters the active state in both ways, through the object and through the
    // component; neither may cause a second Start.
    spawned->gameObject().SetActive(false);
    spawned->gameObject().SetActive(true);
    spawned->SetEnabled(false);
    spawned->SetEnabled(true);
    StepFrames(3);
    EXPECT_EQ(first->count(Hook::Start), 1);
    EXPECT_EQ(spawned->count(Hook::Start), 1);
    // One Update from the second step and three from the frames just run.
    EXPECT_EQ(spawned->count(Hook::Update), 4);
}

TEST_F(LifecycleTest, StartWaitsWhileTheComponentIsDisabledBeforeItsFirstFrame) {
    Recorder* r = RecordedRoot("R");
    // The component was awake and enabled but had not seen a frame yet, so its Start is still
    // outstanding and is held until it is enabled again.
    r->SetEnabled(false);
    StepFrames(2);
    EXPECT_EQ(r->count(Hook::Start), 0);

    r->SetEnabled(true);
    EXPECT_EQ(r->count(Hook::Start), 0) << "Start is not synchronous";
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(r->count(Hook::Start), 1);
    // The delayed Start and the first Update fall into the same frame.
    EXPECT_EQ(r->count(Hook::Update), 1);
}

TEST_F(LifecycleTest, DeactivationDisablesTheActiveSubtreeInPreOrderInsideTheCall) {
    Recorder* root = RecordedRoot("Root");
    Recorder* a = RecordedChild(&root->gameObject(), "A");
    RecordedChild(&a->gameObject(), "A1");
    Recorder* off = RecordedChild(&root->gameObject(), "Off");
    // Off gets its OnDisable here, ahead of the Take below, and must not get another when the root
    // goes inactive.
    off->gameObject().SetActive(false);
    RecordedChild(&root->gameObject(), "B");
    StepFrames(1);
    journal->Take();

    root->gameObject().SetActive(false);

    // The same order as for activation: an object before its children, and A's subtree before B.
    EXPECT_EQ(journal->Take(),
              (Entries{"Root.OnDisable", "A.OnDisable", "A1.OnDisable", "B.OnDisable"}));
    StepFrames(1);
    EXPECT_TRUE(journal->entries().empty()) << "inactive objects get no per-frame hooks";
}

TEST_F(LifecycleTest, SetEnabledCallsOnEnableAndOnDisableButKeepsRoutinesRunning) {
    Recorder* r = RecordedRoot("R");
    int ticks = 0;
    r->StartCoroutine(CountFrames(ticks));
    StepFrames(1);
    journal->Take();

    r->SetEnabled(false);
    EXPECT_EQ(journal->Take(), (Entries{"R.OnDisable"}));
    // Baseline after the SetEnabled call, so the check below counts just the two frames.
    const int before = ticks;
    StepFrames(2);
    EXPECT_EQ(ticks, before + 2) << "the routine keeps running while the component is disabled";
    EXPECT_EQ(engine.runningRoutineCount(), 1);
    // The journal was emptied after OnDisable, so it covers exactly the frames spent disabled.
    EXPECT_TRUE(journal->Of({Hook::Update, Hook::LateUpdate, Hook::OnGUI}).empty());

    r->SetEnabled(true);
    EXPECT_EQ(journal->Take(), (Entries{"R.OnEnable"}));
    EXPECT_EQ(r->count(Hook::Awake), 1);
}

TEST_F(LifecycleTest, DeactivatingTheObjectStopsRoutinesForGood) {
    Recorder* parent = RecordedRoot("Parent");
    Recorder* r = RecordedChild(&parent->gameObject(), "R");
    int ticks = 0;
    r->StartCoroutine(CountFrames(ticks));
    StepFrames(1);
    // One tick as the routine runs to its first wait, and one as the frame resumes it.
    ASSERT_EQ(ticks, 2);

    // The routine belongs to the child; deactivating the parent is enough to stop it.
    parent->gameObject().SetActive(false);
    // Already 0 before another frame is stepped, so the stop happens inside SetActive.
    EXPECT_EQ(engine.runningRoutineCount(), 0);
    StepFrames(2);
    parent->gameObject().SetActive(true);
    StepFrames(2);
    EXPECT_EQ(ticks, 2) << "a stopped routine is not restarted by reactivation";
}

}  // namespace
}  // namespace cl
