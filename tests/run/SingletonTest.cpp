/*
 * Checks the two ways a Singleton registers, newest wins and first wins, and the flag that decides
 * whether its object outlives a scene load. Small components register in Awake, which runs while
 * Spawn is still adding them, so the instance can be checked straight after the call. Destroyed
 * objects and requested loads are looked at after StepFrames has run. Each component type has an
 * instance of its own, and it reads as empty once its object is gone.
 */
#include "run/Singleton.h"

#include "run/DontDestroyOnLoad.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

// A per-scene manager as GameController, LevelsUIManager and SoundManager register.
class Manager : public Singleton<Manager> {
public:
    // Registers without a flag, which leaves ShouldDestroyOnLoad at true, so the object goes with
    // its scene.
    void Awake() override { MakeSingleton(); }
};

// A manager that registers with the flag, set before it wakes.
class FlaggedManager : public Singleton<FlaggedManager> {
public:
    // The flag comes in through the constructor because Awake runs inside AddComponent; a member
    // set by the caller afterwards would be too late.
    explicit FlaggedManager(bool flag) : flag_(flag) {}
    void Awake() override { MakeSingleton(flag_); }

private:
    bool flag_;
};

// First-wins registration, as the run state uses it.
class RunState : public Singleton<RunState> {
public:
    explicit RunState(bool flag = false) : flag_(flag) {}
    void Awake() override { MakeSingletonFirstWins(flag_); }
    // Tells the two objects apart: the test puts 42 into the first, while a newcomer would show 0.
    int carried = 0;

private:
    bool flag_;
};

class SingletonTest : public testing::EngineTest {
protected:
    SingletonTest() {
        // A and B take build indices 0 and 1. The fixture is built anew for each test, so a scene
        // that a test adds itself gets index 2.
        engine.AddScene("A", [](Scene& s) { s.CreateRoot("RootA"); });
        engine.AddScene("B", [](Scene& s) { s.CreateRoot("RootB"); });
    }
    template <class T, class... Args>
    T* Spawn(const char* name, Args&&... args) {
        return engine.CreateObject(name)->AddComponent<T>(std::forward<Args>(args)...);
    }
    // Returns void because ASSERT_TRUE needs a function without a result. The frame step completes
    // the load that LoadScene has asked for.
    void LoadAndStep(int index) {
        ASSERT_TRUE(engine.LoadScene(index));
        StepFrames(1);
    }
    bool InPersistentScene(const Component& c) {
        return c.gameObject().scene() == &engine.PersistentScene();
    }
};

TEST_F(SingletonTest, NewestWinsDestroysTheEarlierObject) {
    LoadAndStep(0);
    Manager* first = Spawn<Manager>("First");
    // Holds the object and not the component, so the later check proves that the whole object was
    // destroyed.
    Ref<GameObject> firstObject = &first->gameObject();
    EXPECT_EQ(Manager::instance, first);

    Manager* second = Spawn<Manager>("Second");
    EXPECT_EQ(Manager::instance, second) << "the newest registers at once";
    StepFrames(1);
    EXPECT_FALSE(firstObject) << "the earlier one's whole object is destroyed";
    ASSERT_TRUE(Manager::instance);
    EXPECT_EQ(Manager::instance->name(), "Second");
    EXPECT_TRUE(Manager::instance->ShouldDestroyOnLoad()) << "the flag is left at its default";

    // Registering again as the instance changes nothing.
    second->MakeSingleton();
    // Gives a mistaken destruction time to happen: if registering again treated the current
    // instance as the earlier one, the object would be gone after this step.
    StepFrames(1);
    EXPECT_EQ(Manager::instance, second);

    // It lives and dies with its scene; the next scene's manager takes over.
    LoadAndStep(1);
    // Scene B has no manager, so the instance stays empty until a scene that has one is loaded.
    EXPECT_FALSE(Manager::instance);
    engine.AddScene("WithManager", [](Scene& s) { s.CreateRoot("Mgr")->AddComponent<Manager>(); });
    LoadAndStep(2);
    ASSERT_TRUE(Manager::instance);
    EXPECT_EQ(Manager::instance->name(), "Mgr");
}

TEST_F(SingletonTest, TheFlagVariantRegistersNewestWinsAndAppliesTheFlag) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "true" : "false");
        LoadAndStep(0);
        // Created with true, so this one stays in the active scene in both passes and does not add
        // a kept object of its own.
        FlaggedManager* earlier = Spawn<FlaggedManager>("Earlier", true);
        Ref<GameObject> earlierObject = &earlier->gameObject();
        FlaggedManager* later = Spawn<FlaggedManager>("Later", flag);
        Ref<FlaggedManager> laterRef = later;
        EXPECT_EQ(FlaggedManager::instance, later);
        EXPECT_EQ(later->ShouldDestroyOnLoad(), flag);
        // False moves the object to the persistent scene during registration, before a load is
        // even requested.
        EXPECT_EQ(InPersistentScene(*later), !flag);

        LoadAndStep(1);
        EXPECT_FALSE(earlierObject);
        EXPECT_EQ(bool(laterRef), !flag) << "false survives the load, true goes with the scene";
        // In the pass with false the later manager is still alive and registered, so it is removed
        // here to let the next pass start without one.
        if (laterRef) {
            engine.Destroy(&laterRef->gameObject());
            StepFrames(1);
        }
    }
}

TEST_F(SingletonTest, ShouldDestroyOnLoadTrueOnlyStoresTheValue) {
    LoadAndStep(0);
    FlaggedManager* kept = Spawn<FlaggedManager>("Kept", false);
    Ref<FlaggedManager> ref = kept;
    // The object was moved to the persistent scene when it registered, and setting true does not
    // move it back.
    kept->SetShouldDestroyOnLoad(true);
    EXPECT_TRUE(kept->ShouldDestroyOnLoad());
    LoadAndStep(1);
    EXPECT_TRUE(ref) << "an object once kept stays kept";

    Manager* plain = Spawn<Manager>("Plain");
    Ref<Manager> plainRef = plain;
    // The setter is not symmetrical: false on an object of the active scene does act and keeps it
    // through the next load.
    plain->SetShouldDestroyOnLoad(false);
    EXPECT_FALSE(plain->ShouldDestroyOnLoad());
    LoadAndStep(0);
    EXPECT_TRUE(plainRef);
    EXPECT_TRUE(InPersistentScene(*plainRef));
}

TEST_F(SingletonTest, FirstWinsKeepsTheEarlierAndRemovesTheNewer) {
    LoadAndStep(0);
    RunState* first = Spawn<RunState>("First");
    first->carried = 42;
    RunState* second = Spawn<RunState>("Second");
    Ref<GameObject> secondObject = &second->gameObject();
    // Checked before the frame step: the second one does not become the instance even while its
    // object still exists.
    EXPECT_EQ(RunState::instance, first);
    StepFrames(1);
    EXPECT_FALSE(secondObject);
    ASSERT_TRUE(RunState::instance);
    EXPECT_EQ(RunState::instance->carried, 42);
    // First wins keeps its object by default, unlike plain MakeSingleton, whose flag stays true.
    EXPECT_FALSE(first->ShouldDestroyOnLoad());
    EXPECT_TRUE(InPersistentScene(*first));

    // Once the registered object is gone it counts as empty, and the next one takes its place.
    engine.Destroy(&first->gameObject());
    StepFrames(1);
    EXPECT_FALSE(RunState::instance);
    // With true the object still registers, but it remains in the active scene and would go with
    // it.
    RunState* third = Spawn<RunState>("Third", true);
    StepFrames(1);
    EXPECT_EQ(RunState::instance, third);
    EXPECT_TRUE(third->ShouldDestroyOnLoad());
    EXPECT_FALSE(InPersistentScene(*third));
}

TEST_F(SingletonTest, DontDestroyOnLoadKeepsEachCarrierWithItsChildren) {
    engine.AddScene("Menu", [](Scene& s) {
        GameObject* keeper = s.CreateRoot("Keeper");
        keeper->AddComponent<DontDestroyOnLoad>();
        keeper->AddChild("Child");
        s.CreateRoot("AlsoKept")->AddComponent<DontDestroyOnLoad>();
        s.CreateRoot("Plain");
    });
    LoadAndStep(2);
    // The carriers are already in the persistent scene after the first step, so they are looked up
    // there, and the plain root in the active scene. Two carriers side by side show that this
    // component does not replace earlier ones as a singleton does.
    Ref<GameObject> keeper = engine.PersistentScene().Find("Keeper");
    Ref<GameObject> alsoKept = engine.PersistentScene().Find("AlsoKept");
    Ref<GameObject> plain = engine.ActiveScene().Find("Plain");
    ASSERT_TRUE(keeper);
    ASSERT_TRUE(alsoKept);
    ASSERT_TRUE(plain);
    LoadAndStep(0);
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(alsoKept);
    // The child carries no component of its own and survives because it hangs below the keeper.
    EXPECT_NE(keeper->Find("Child"), nullptr);
    EXPECT_FALSE(plain);
    EXPECT_EQ(engine.ActiveScene().name(), "A");
}

}  // namespace
}  // namespace cl
