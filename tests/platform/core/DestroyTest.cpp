// Destroy: deferred to the end of the frame, OnDisable then OnDestroy, children before parents.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Recorder;

// Adds nothing to the shared fixture. The tests read the journal, in which recorders note their
// hooks as "name.hook", and empty it with Take before the frame under test.
class DestroyTest : public testing::CoreTest {};

TEST_F(DestroyTest, TakesEffectAtTheEndOfTheFrameAfterEveryPhase) {
    Recorder* killer = RecordedRoot("Killer");
    Recorder* victim = RecordedRoot("Victim");
    // A Ref turns false once its object is gone, so it can still be asked after the destruction,
    // when a raw pointer would dangle.
    Ref<GameObject> victimRef = &victim->gameObject();
    // One frame beforehand gets the Start calls out of the way.
    StepFrames(1);
    // Killer was created first and updates first. That Victim still gets its own Update,
    // LateUpdate and OnGUI in this frame shows that the destruction waits.
    killer->On(Hook::Update, [&](Recorder&) { engine.Destroy(victimRef.Get()); });
    journal->Take();

    engine.Step(1.0f / 60.0f);

    EXPECT_EQ(journal->Of(
                  {Hook::Update, Hook::LateUpdate, Hook::OnGUI, Hook::OnDisable, Hook::OnDestroy}),
              (Entries{"Killer.Update", "Victim.Update", "Killer.LateUpdate", "Victim.LateUpdate",
                       "Killer.OnGUI", "Victim.OnGUI", "Victim.OnDisable", "Victim.OnDestroy"}));
    EXPECT_FALSE(victimRef);
}

TEST_F(DestroyTest, BetweenFramesItWaitsForTheEndOfTheNextFrame) {
    Recorder* r = RecordedRoot("R");
    engine.Destroy(&r->gameObject());
    // The object is marked at once, while its callbacks are left for the end of the frame.
    EXPECT_TRUE(r->gameObject().isDestroyQueued());
    EXPECT_EQ(r->count(Hook::OnDestroy), 0);
    engine.Step(1.0f / 60.0f);
    // Even an object doomed before its first frame gets Start and a full frame.
    EXPECT_EQ(journal->Of({Hook::Start, Hook::Update, Hook::OnDisable, Hook::OnDestroy}),
              (Entries{"R.Start", "R.Update", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(DestroyTest, DisablesTopDownThenDestroysChildrenBeforeParents) {
    Recorder* root = RecordedRoot("Root");
    Recorder* a = RecordedChild(&root->gameObject(), "A");
    RecordedChild(&a->gameObject(), "A1");
    RecordedChild(&root->gameObject(), "B");
    Recorder* off = RecordedChild(&root->gameObject(), "Off");
    off->gameObject().SetActive(false);  // awake but already disabled: OnDestroy only
    GameObject* asleep = root->gameObject().AddChild("Asleep");
    asleep->SetActive(false);
    Record(asleep, "Asleep");  // never woke: neither call
    StepFrames(1);
    journal->Take();

    engine.Destroy(&root->gameObject());
    engine.Destroy(&root->gameObject());  // twice is once
    engine.Destroy(static_cast<GameObject*>(nullptr));
    StepFrames(1);

    EXPECT_EQ(
        journal->Of({Hook::OnDisable, Hook::OnDestroy}),
        (Entries{"Root.OnDisable", "A.OnDisable", "A1.OnDisable", "B.OnDisable", "A1.OnDestroy",
                 "A.OnDestroy", "B.OnDestroy", "Off.OnDestroy", "Root.OnDestroy"}));
    EXPECT_EQ(engine.ActiveScene().rootCount(), 0);
    EXPECT_EQ(engine.phaseListSize(Phase::Update), 0u);
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObjectAndNeighbours) {
    GameObject* go = engine.CreateObject("Go");
    Recorder* keep = Record(go, "Keep");
    Recorder* drop = Record(go, "Drop");
    Ref<Recorder> dropRef = drop;
    StepFrames(1);
    journal->Take();

    engine.Destroy(drop);
    // Look-ups skip the doomed component straight away, yet its Update still runs once more before
    // the end of the frame.
    EXPECT_EQ(go->GetComponent<Recorder>(), keep);
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u) << "a doomed component is not found";
    engine.Step(1.0f / 60.0f);

    EXPECT_EQ(journal->Of({Hook::Update, Hook::OnDisable, Hook::OnDestroy}),
              (Entries{"Keep.Update", "Drop.Update", "Drop.OnDisable", "Drop.OnDestroy"}));
    EXPECT_FALSE(dropRef);
    // The object itself survives with the remaining component and stays active.
    EXPECT_EQ(go->componentCount(), 1);
    EXPECT_TRUE(go->activeInHierarchy());
    journal->Take();
    StepFrames(1);
    EXPECT_EQ(journal->Of({Hook::Update}), (Entries{"Keep.Update"}));
}

TEST_F(DestroyTest, DestroyingDuringAPhaseDoesNotBreakTheWalk) {
    Recorder* a = RecordedRoot("A");
    Recorder* b = RecordedRoot("B");
    Recorder* c = RecordedRoot("C");
    // The handlers below go through these, and afterwards they tell whether the recorders are
    // gone.
    Ref<Recorder> aRef = a, bRef = b, cRef = c;
    StepFrames(1);
    // A takes down the others, B itself, C everyone including A, each in another phase.
    a->On(Hook::Update, [&](Recorder&) { engine.Destroy(&cRef->gameObject()); });
    b->On(Hook::Update, [](Recorder& self) { self.engine().Destroy(&self.gameObject()); });
    // C was doomed during Update but its LateUpdate still runs, and here it dooms A and B in turn.
    // These calls name the components, not their objects.
    c->On(Hook::LateUpdate, [&](Recorder&) {
        engine.Destroy(aRef.Get());
        engine.Destroy(bRef.Get());  // already doomed
    });
    journal->Take();

    engine.Step(1.0f / 60.0f);

    // All three recorders complete all three phases although each was doomed part-way; removal
    // comes after the last phase.
    EXPECT_EQ(journal->Of({Hook::Update, Hook::LateUpdate, Hook::OnGUI}),
              (Entries{"A.Update", "B.Update", "C.Update", "A.LateUpdate", "B.LateUpdate",
                       "C.LateUpdate", "A.OnGUI", "B.OnGUI", "C.OnGUI"}));
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(cRef);
}

TEST_F(DestroyTest, ObjectsCreatedDuringAPhaseTakePartFromTheNextFrame) {
    Recorder* spawner = RecordedRoot("Spawner");
    StepFrames(1);
    spawner->On(Hook::FixedUpdate, [&](Recorder& self) {
        RecordedRoot("Fixed");
        // Clearing the handler from inside itself limits the spawning to one object; the Update
        // handler below does the same.
        self.On(Hook::FixedUpdate, nullptr);
    });
    spawner->On(Hook::Update, [&](Recorder& self) {
        RecordedChild(&self.gameObject(), "Child");
        self.On(Hook::Update, nullptr);
    });
    journal->Take();

    engine.Step(0.02f);  // exactly one fixed step
    // Awake and OnEnable run inside the creating call, in the middle of the phase. Start and the
    // frame hooks do not follow in this frame, even for Fixed, which was there before Update
    // began.
    EXPECT_EQ(journal->Take(),
              (Entries{"Spawner.FixedUpdate", "Fixed.Awake", "Fixed.OnEnable", "Spawner.Update",
                       "Child.Awake", "Child.OnEnable", "Spawner.LateUpdate", "Spawner.OnGUI"}));

    engine.Step(0.02f);
    // Both newcomers start ahead of the fixed step. In each phase they follow Spawner in order of
    // creation: Fixed, then Child.
    EXPECT_EQ(journal->Take(),
              (Entries{"Fixed.Start", "Child.Start", "Spawner.FixedUpdate", "Fixed.FixedUpdate",
                       "Child.FixedUpdate", "Spawner.Update", "Fixed.Update", "Child.Update",
                       "Spawner.LateUpdate", "Fixed.LateUpdate", "Child.LateUpdate",
                       "Spawner.OnGUI", "Fixed.OnGUI", "Child.OnGUI"}));
}

TEST_F(DestroyTest, AComponentAddedWhileItsObjectIsDestroyedNeverRunsAgain) {
    Recorder* r = RecordedRoot("Parent");
    r->On(Hook::OnDestroy, [&](Recorder& self) {
        // Clean-up code that leaves something behind below the dying object.
        RecordedChild(&self.gameObject(), "Late");
    });
    StepFrames(1);
    const size_t listed = engine.phaseListSize(Phase::Update);
    engine.Destroy(&r->gameObject());
    StepFrames(1);
    EXPECT_EQ(engine.phaseListSize(Phase::Update), listed - 1)
        << "nothing dead stays in the update list";
    journal->Take();
    StepFrames(2);
    EXPECT_TRUE(journal->entries().empty());
}

TEST_F(DestroyTest, AnObjectThatNeverWokeIsRemovedWithoutCallbacks) {
    GameObject* go = engine.CreateObject("Sleeper");
    // Inactive before the recorder is added, so it does not wake.
    go->SetActive(false);
    Recorder* r = Record(go, "Sleeper");
    Ref<Recorder> ref = r;
    engine.Destroy(go);
    StepFrames(1);
    // The recorder is freed all the same; only the callbacks are left out.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(journal->entries().empty());
}

}  // namespace
}  // namespace cl
