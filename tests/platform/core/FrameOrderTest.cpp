// Frame order: what Engine::Step runs, in which order, and the order within each phase.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Entries;
using testing::Hook;
using testing::Journal;
using testing::Recorder;

// A service that notes its frame hooks under its own name.
template <int kId>
class NotingSystem : public EngineSystem {
public:
    // Systems are looked up by type, so each kId gives a separate system. The engine passes itself
    // to the constructor, which has no use for it here.
    explicit NotingSystem(Engine& /*engine*/) {}
    void OnFixedStep() override { Note("OnFixedStep"); }
    void OnFrameEnd() override { Note("OnFrameEnd"); }
    // Empty until a test assigns one; until then the hooks stay silent.
    std::shared_ptr<Journal> journal;

private:
    void Note(const char* what) {
        if (journal) {
            journal->Note("system" + std::to_string(kId) + "." + what);
        }
    }
};

// The parameters are taken by value because the coroutine outlives the call that starts it. Its
// frame keeps its own copies, where references could dangle by the time it resumes.
Routine NoteNextFrame(std::shared_ptr<Journal> journal, std::string what) {
    co_await NextFrame{};
    journal->Note(std::move(what));
}

class FrameOrderTest : public testing::CoreTest {};

TEST_F(FrameOrderTest, AStepRunsThePhasesInTheDocumentedOrder) {
    engine.System<NotingSystem<1>>().journal = journal;
    GameObject* hostObject = engine.CreateObject("Host");
    // Keeps the host, with its timed call and its routine, out of the scene that the load
    // replaces.
    engine.DontDestroyOnLoad(*hostObject);
    Component* host = hostObject->AddComponent<Component>();
    engine.AddScene("Level", [this](Scene& scene) {
        journal->Note("load");
        // P is made before D, so P's Update dooms D before D has had its own turn.
        Recorder* p = Record(scene.CreateRoot("P"), "P");
        Record(scene.CreateRoot("D"), "D");
        p->On(Hook::Update,
              [](Recorder& self) { self.engine().Destroy(self.gameObject().scene()->Find("D")); });
    });
    engine.LoadScene("Level");
    engine.Post([this] { journal->Note("message"); });
    // A delay of zero still waits for the timed-call phase, which follows Update.
    host->Invoke("Ping", 0.0f, [this] { journal->Note("timed call"); });
    host->StartCoroutine(NoteNextFrame(journal, "routine"));

    engine.Step(0.02f);  // exactly one fixed step

    // D goes through the remaining phases after it was doomed. Its OnDisable and OnDestroy come
    // between OnGUI and OnFrameEnd, so the systems end the frame with D already gone.
    EXPECT_EQ(journal->Take(), (Entries{"load",          "P.Awake",
                                        "P.OnEnable",    "D.Awake",
                                        "D.OnEnable",    "P.Start",
                                        "D.Start",       "P.FixedUpdate",
                                        "D.FixedUpdate", "system1.OnFixedStep",
                                        "message",       "P.Update",
                                        "D.Update",      "timed call",
                                        "routine",       "P.LateUpdate",
                                        "D.LateUpdate",  "P.OnGUI",
                                        "D.OnGUI",       "D.OnDisable",
                                        "D.OnDestroy",   "system1.OnFrameEnd"}));
}

TEST_F(FrameOrderTest, EachFixedStepRunsFixedUpdateThenTheSystems) {
    engine.System<NotingSystem<1>>().journal = journal;
    RecordedRoot("R");
    // A frame of length zero brings the Start call without adding time towards a fixed step.
    StepFrames(1, 0.0f);
    journal->Take();
    // A fixed step lasts 0.02 s, so this frame contains two.
    engine.Step(0.04f);
    EXPECT_EQ(journal->Of({Hook::FixedUpdate}).size(), 2u);
    const Entries all = journal->Take();
    // Two fixed steps with one recorder and one system make four entries, and they come ahead of
    // the frame's Update.
    const Entries firstSteps(all.begin(), all.begin() + 4);
    EXPECT_EQ(firstSteps, (Entries{"R.FixedUpdate", "system1.OnFixedStep", "R.FixedUpdate",
                                   "system1.OnFixedStep"}));
}

TEST_F(FrameOrderTest, WithinAPhaseComponentsRunInTheOrderTheyWereCreated) {
    engine.LoadSceneNow("Order", [this](Scene& scene) {
        // Objects are made in the order First, Second, Child, and their components in the order S,
        // C, F. Tree order, object order and component order thus differ and cannot be mistaken
        // for one another.
        GameObject* first = scene.CreateRoot("First");
        GameObject* second = scene.CreateRoot("Second");
        GameObject* child = first->AddChild("Child");
        Record(second, "S");  // components made in another order than the tree's
        Record(child, "C");
        Record(first, "F");
    });
    // Waking follows the tree; the frame's phases follow creation.
    EXPECT_EQ(journal->Take(),
              (Entries{"F.Awake", "F.OnEnable", "C.Awake", "C.OnEnable", "S.Awake", "S.OnEnable"}));

    engine.Step(0.02f);
    for (Hook phase :
         {Hook::Start, Hook::FixedUpdate, Hook::Update, Hook::LateUpdate, Hook::OnGUI}) {
        SCOPED_TRACE(testing::HookName(phase));
        const std::string h = std::string(".") + testing::HookName(phase);
        EXPECT_EQ(journal->Of({phase}), (Entries{"S" + h, "C" + h, "F" + h}));
    }

    // A gap left by a destroyed component closes up; newcomers go last.
    engine.Destroy(engine.ActiveScene().Find("First/Child"));
    // The destruction takes effect at the end of this step, so N is added once C has left the
    // lists.
    engine.Step(0.02f);
    // Second is among the oldest objects, but the order follows the component, so N still runs
    // after F.
    Record(engine.ActiveScene().Find("Second"), "N");
    journal->Take();
    engine.Step(0.02f);
    EXPECT_EQ(journal->Of({Hook::Update}), (Entries{"S.Update", "F.Update", "N.Update"}));
}

TEST_F(FrameOrderTest, WhatAHookEnablesOrDisablesCountsForTheRestOfThePhase) {
    // Enough components of one type that the list spans several 64-entry words, with the ones that
    // change in other words than the one that changes them.
    std::vector<Recorder*> all;
    // The positions used below fall in different words: 3, 5 and 6 in word 0, 70 in word 1 (70 /
    // 64), 130 and 150 in word 2, and 199 in word 3.
    for (int i = 0; i < 200; ++i) {
        all.push_back(RecordedRoot("R" + std::to_string(i)));
    }
    Recorder* fresh = RecordedRoot("Fresh");
    fresh->SetEnabled(false);  // never started
    // Gives each R one Update and one LateUpdate, so a count of 1 later means "skipped" and 2
    // means "ran". R70 and R150 are switched off after this frame and begin from 1 as well.
    StepFrames(1);
    all[70]->SetEnabled(false);
    all[150]->gameObject().SetActive(false);
    all[5]->On(Hook::Update, [&](Recorder&) {
        all[3]->SetEnabled(false);    // already ran this phase
        all[6]->SetEnabled(false);    // the very next entry
        all[70]->SetEnabled(true);    // started before: runs later in this phase
        all[130]->SetEnabled(false);  // a later word
        all[150]->gameObject().SetActive(true);
        fresh->SetEnabled(true);  // waits for its Start next frame
    });
    // R199 comes last, so R6 is enabled behind the walk. It misses this Update but is back for
    // LateUpdate.
    all[199]->On(Hook::Update, [&](Recorder&) { all[6]->SetEnabled(true); });
    // Empties the journal only; the recorders' own counts carry on across frames.
    journal->Take();

    engine.Step(1.0f / 60.0f);  // each ran once in the frame before
    std::vector<int> updates;
    for (Recorder* r : all) {
        updates.push_back(r->count(Hook::Update));
    }
    // R3 had run before R5 disabled it, so it has this frame's Update but misses the LateUpdate.
    EXPECT_EQ(updates[3], 2);
    EXPECT_EQ(updates[6], 1) << "disabled by the entry just before it";
    EXPECT_EQ(updates[70], 2) << "enabled again before the walk reached it";
    EXPECT_EQ(updates[130], 1);
    EXPECT_EQ(updates[150], 2);
    EXPECT_EQ(updates[199], 2);
    // Enabled in the middle of the phase but not yet started, so it may not update in this frame.
    EXPECT_EQ(fresh->count(Hook::Update), 0);
    // LateUpdate sees the state the Update phase left: 6 is back (enabled by the last one).
    EXPECT_EQ(all[3]->count(Hook::LateUpdate), 1);
    EXPECT_EQ(all[6]->count(Hook::LateUpdate), 2);
    EXPECT_EQ(all[70]->count(Hook::LateUpdate), 2);
    EXPECT_EQ(all[130]->count(Hook::LateUpdate), 1);
    EXPECT_EQ(all[150]->count(Hook::LateUpdate), 2);

    // Otherwise R5 would switch the others on and off again in the next frame.
    all[5]->On(Hook::Update, nullptr);
    journal->Take();
    engine.Step(1.0f / 60.0f);
    // Fresh alone starts. R70 and R150 started earlier, and being enabled again does not repeat
    // it.
    EXPECT_EQ(journal->Of({Hook::Start}), (Entries{"Fresh.Start"}));
    EXPECT_EQ(fresh->count(Hook::Update), 1);
    EXPECT_EQ(all[70]->count(Hook::Update), 3);
    // R3 is still disabled, so its count stands still.
    EXPECT_EQ(all[3]->count(Hook::Update), 2);
}

TEST_F(FrameOrderTest, StartsOfOneFrameRunInCreationOrderToo) {
    GameObject* late = engine.CreateObject("Late");
    // Off before its component is made, so Old is the older component but wakes after New.
    late->SetActive(false);
    Record(late, "Old");  // created first, enabled last
    StepFrames(1);
    RecordedRoot("New");
    late->SetActive(true);
    journal->Take();
    engine.Step(0.02f);
    // Start follows creation and not the moment of enabling, just as Update does.
    EXPECT_EQ(journal->Of({Hook::Start, Hook::Update}),
              (Entries{"Old.Start", "New.Start", "Old.Update", "New.Update"}));
}

// A type is listed only in the phases whose hooks it overrides, also through a base class.
class OnlyUpdate : public Component {
public:
    // An empty body still counts as an override; what matters is that the hook is declared.
    void Update() override {}
};
class UpdateFromBase : public OnlyUpdate {
public:
    // Adds a second phase to the Update it inherits.
    void OnGUI() override {}
};
// The masks are worked out at compile time from the type alone, so a mistake here stops the build.
// Plain Component overrides none of the phase hooks and gives 0.
static_assert(PhaseMaskOf<Component>() == 0);
static_assert(PhaseMaskOf<OnlyUpdate>() == kPhaseUpdate);
static_assert(PhaseMaskOf<UpdateFromBase>() == (kPhaseUpdate | kPhaseOnGUI));
static_assert(PhaseMaskOf<Recorder>() ==
              (kPhaseFixedUpdate | kPhaseUpdate | kPhaseLateUpdate | kPhaseOnGUI));

TEST_F(FrameOrderTest, ComponentsAreListedOnlyInThePhasesTheyOverride) {
    GameObject* go = engine.CreateObject("Go");
    go->AddComponent<Component>();
    go->AddComponent<OnlyUpdate>();
    go->AddComponent<UpdateFromBase>();
    EXPECT_EQ(engine.phaseListSize(Phase::FixedUpdate), 0u);
    EXPECT_EQ(engine.phaseListSize(Phase::Update), 2u);
    EXPECT_EQ(engine.phaseListSize(Phase::LateUpdate), 0u);
    EXPECT_EQ(engine.phaseListSize(Phase::OnGUI), 1u);
}

TEST_F(FrameOrderTest, MessagesRunInPostingOrderAndThoseTheyPostWaitAFrame) {
    engine.Post([this] {
        journal->Note("first");
        // Posted while messages are being run. It must wait for the next frame, or a message that
        // keeps posting itself would hold up the frame for good.
        engine.Post([this] { journal->Note("posted by first"); });
    });
    engine.Post([this] { journal->Note("second"); });
    EXPECT_TRUE(journal->entries().empty()) << "messages wait for the message phase";
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(journal->Take(), (Entries{"first", "second"}));
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(journal->Take(), (Entries{"posted by first"}));
}

TEST_F(FrameOrderTest, SystemsAreMadeOnFirstUseAndRunInThatOrder) {
    // FindSystem merely looks, and does not make the system it fails to find.
    EXPECT_EQ(engine.FindSystem<NotingSystem<2>>(), nullptr);
    // System 2 is made before system 1, so order of creation can be told from order of number.
    auto& two = engine.System<NotingSystem<2>>();
    auto& one = engine.System<NotingSystem<1>>();
    // A second request returns the same instance.
    EXPECT_EQ(&engine.System<NotingSystem<2>>(), &two);
    EXPECT_EQ(engine.FindSystem<NotingSystem<1>>(), &one);
    one.journal = two.journal = journal;
    engine.Step(0.02f);
    // Each hook goes through all systems before the next hook begins.
    EXPECT_EQ(journal->Take(), (Entries{"system2.OnFixedStep", "system1.OnFixedStep",
                                        "system2.OnFrameEnd", "system1.OnFrameEnd"}));
}

// A service a component reaches while it is destroyed.
class Registry : public EngineSystem {
public:
    explicit Registry(Engine& /*engine*/) {}
    // Clears the shared flag instead of just vanishing. Whoever holds a copy of the pointer can
    // still read it after the registry is gone.
    ~Registry() override { *alive = false; }
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class UsesRegistry : public Component {
public:
    explicit UsesRegistry(std::shared_ptr<std::vector<bool>> seen) : seen_(std::move(seen)) {}
    // Keeps the flag and not the registry. Asking the engine again in OnDestroy could make a new
    // system, as systems are made on first use, and would hide that the old one had gone.
    void Awake() override { registryAlive_ = engine().System<Registry>().alive; }
    void OnDestroy() override { seen_->push_back(*registryAlive_); }

private:
    std::shared_ptr<std::vector<bool>> seen_;
    std::shared_ptr<bool> registryAlive_;
};

// A plain TEST with a local engine, because the engine has to be destroyed inside the test for the
// result to be examined.
TEST(EngineSystems, OutliveEverySceneWhenTheEngineGoes) {
    LogCapture log;
    // Declared outside the block so that it outlives the engine and collects what the components
    // note on their way out.
    auto seen = std::make_shared<std::vector<bool>>();
    {
        Engine engine;
        engine.CreateObject("InScene")->AddComponent<UsesRegistry>(seen);
        GameObject* kept = engine.CreateObject("Kept");
        kept->AddComponent<UsesRegistry>(seen);
        // One component dies with its scene and the other with the objects kept across loads, so
        // both ways out are covered.
        engine.DontDestroyOnLoad(*kept);
        engine.Step(1.0f / 60.0f);
    }
    // Two entries show that both OnDestroy calls ran; both being true shows that the registry was
    // still alive each time.
    EXPECT_EQ(*seen, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace cl
