// GameObject: name, tag, own and hierarchy active flags, ordered children, re-parenting.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

// Drives GameObject through the engine fixture: a test builds a small tree with CreateObject and
// AddChild, changes a flag, tag or parent, and reads the outcome back from the objects, the active
// scene or the captured log. The changes take effect inside the call, so no test here steps a
// frame. Googletest constructs a new fixture for each test, while cases looped inside one test
// share its engine and log, which is why loops that expect an error clear the log first.
class GameObjectTest : public testing::EngineTest {};

TEST_F(GameObjectTest, NameAndTag) {
    GameObject* go = engine.CreateObject("Train");
    EXPECT_EQ(go->name(), "Train");
    EXPECT_EQ(go->tag(), "Untagged");
    go->SetName("Carriage");
    go->SetTag("Player");
    EXPECT_EQ(go->name(), "Carriage");
    EXPECT_TRUE(go->CompareTag("Player"));
    EXPECT_FALSE(go->CompareTag("player")) << "tags are case-sensitive";
    // A prefix of the tag must not match: the comparison covers the whole string.
    EXPECT_FALSE(go->CompareTag("Play"));
    EXPECT_EQ(ToLogText(*go), "Carriage (GameObject)");
}

// Root -> Mid -> Leaf; a case switches some of them off and reads every flag back.
struct ActiveCase {
    // The own flags that the case gives to each object through SetActive.
    bool root, mid, leaf;
    // Expected results for the two lower objects. The root needs no field, because without a
    // parent its hierarchy flag equals its own flag.
    bool midInHierarchy, leafInHierarchy;
};

TEST_F(GameObjectTest, ActiveInHierarchyNeedsTheObjectAndEveryParentActive) {
    // In {true, false, true, false, false} the leaf's own flag is on but the mid is off, so the
    // leaf counts as inactive. In {true, true, false, true, false} the leaf alone is off, which
    // leaves the mid active: the effect runs down the tree and not up.
    const ActiveCase cases[] = {
        {true, true, true, true, true},      {false, true, true, false, false},
        {true, false, true, false, false},   {true, true, false, true, false},
        {false, false, false, false, false}, {true, false, false, false, false},
    };
    for (const ActiveCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "root " << c.root << " mid " << c.mid << " leaf " << c.leaf);
        // Trees from earlier cases stay in the scene under the same names, so the checks use these
        // pointers and not a lookup by name.
        GameObject* root = engine.CreateObject("Root");
        GameObject* mid = root->AddChild("Mid");
        GameObject* leaf = mid->AddChild("Leaf");
        // Flags are set from the leaf upwards, so the lower ones change while the objects above
        // are still active.
        leaf->SetActive(c.leaf);
        mid->SetActive(c.mid);
        root->SetActive(c.root);
        EXPECT_EQ(root->activeInHierarchy(), c.root);
        EXPECT_EQ(mid->activeInHierarchy(), c.midInHierarchy);
        EXPECT_EQ(leaf->activeInHierarchy(), c.leafInHierarchy);
        EXPECT_EQ(mid->activeSelf(), c.mid) << "a parent's flag never changes the child's own";
        EXPECT_EQ(leaf->activeSelf(), c.leaf);
        // Switching everything back on restores the whole chain.
        root->SetActive(true);
        mid->SetActive(true);
        // In the all-false case the leaf becomes active only with this last call, once both
        // objects above it are on again.
        leaf->SetActive(true);
        EXPECT_TRUE(leaf->activeInHierarchy());
    }
}

TEST_F(GameObjectTest, ChildrenKeepTheirOrder) {
    GameObject* root = engine.CreateObject("Root");
    GameObject* a = root->AddChild("A");
    GameObject* b = root->AddChild("B");
    GameObject* c = root->AddChild("C");
    // A wrong count ends the test here, before the index checks run against a list of another
    // length.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->GetChild(2), c);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    EXPECT_EQ(b->parent(), root);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(c->scene(), &engine.ActiveScene());

    // Re-parenting to the same parent's list appends at the end.
    a->SetParent(nullptr);
    // Leaving the list moved B to index 0 and C to index 1, so A comes back at index 2.
    a->SetParent(root);
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->GetChild(2), a);
}

TEST_F(GameObjectTest, GetChildOutOfRangeLogsAndReturnsNull) {
    GameObject* root = engine.CreateObject("Root");
    root->AddChild("Only");
    // With one child only index 0 is valid: -1 lies below the range, 1 is the first index past the
    // end and 7 is well beyond it.
    for (int index : {-1, 1, 7}) {
        SCOPED_TRACE(index);
        // Without this, the error from the previous index would remain in the log beside the new
        // one.
        log.Clear();
        EXPECT_EQ(root->GetChild(index), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "GetChild: index " + std::to_string(index) + " is out of range"));
    }
    EXPECT_EQ(engine.ActiveScene().GetRoot(5), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetRoot: index 5 is out of range"));
}

TEST_F(GameObjectTest, FindsChildrenByNameAndPath) {
    GameObject* canvas = engine.CreateObject("Canvas");
    GameObject* pause = canvas->AddChild("Pause");
    GameObject* resume = pause->AddChild("Resume");
    EXPECT_EQ(canvas->FindChild("Pause"), pause);
    EXPECT_EQ(canvas->FindChild("Resume"), nullptr) << "FindChild looks at direct children only";
    // The path is relative to the object it is called on, one name per level, so "Canvas" itself
    // is left out.
    EXPECT_EQ(canvas->Find("Pause/Resume"), resume);
    EXPECT_EQ(canvas->Find("Pause/Missing"), nullptr);
    // A scene path starts with the name of a root object, unlike the relative path above.
    EXPECT_EQ(engine.ActiveScene().Find("Canvas/Pause/Resume"), resume);
    // Pause exists but is not a root, and the scene does not search deeper for a first name.
    EXPECT_EQ(engine.ActiveScene().Find("Pause"), nullptr);
    EXPECT_TRUE(resume->IsDescendantOf(canvas));
    EXPECT_FALSE(canvas->IsDescendantOf(resume));
    EXPECT_EQ(&resume->Root(), canvas);
}

TEST_F(GameObjectTest, FindWithTagSkipsInactiveObjects) {
    GameObject* hidden = engine.CreateObject("Hidden");
    hidden->SetTag("Player");
    hidden->SetActive(false);
    GameObject* holder = engine.CreateObject("Holder");
    GameObject* shown = holder->AddChild("Shown");
    shown->SetTag("Player");
    // Hidden got the tag first but is inactive, so the search goes on to Shown. Shown is a child,
    // so the search has to look below the roots.
    EXPECT_EQ(engine.FindWithTag("Player"), shown);
    // Shown's own flag stays on; an inactive parent is enough to hide it from the search.
    holder->SetActive(false);
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
}

TEST_F(GameObjectTest, SetParentOntoItselfOrADescendantIsRefused) {
    GameObject* root = engine.CreateObject("Root");
    GameObject* mid = root->AddChild("Mid");
    GameObject* leaf = mid->AddChild("Leaf");
    // Either target would close a loop in the parent chain: the object under itself, or under its
    // own child.
    for (GameObject* target : {mid, leaf}) {
        SCOPED_TRACE(target->name());
        log.Clear();
        mid->SetParent(target);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "SetParent: 'Mid' cannot become a child"));
        // A refused move has to leave both sides of the links as they were, the parent pointers as
        // well as the child lists.
        EXPECT_EQ(mid->parent(), root);
        EXPECT_EQ(leaf->parent(), mid);
        EXPECT_EQ(root->childCount(), 1);
        EXPECT_EQ(mid->childCount(), 1);
    }
}

TEST_F(GameObjectTest, SetParentUnderAnInactiveParentDeactivatesAndBackReactivates) {
    GameObject* off = engine.CreateObject("Off");
    off->SetActive(false);
    GameObject* go = engine.CreateObject("Go");
    go->SetParent(off);
    EXPECT_FALSE(go->activeInHierarchy());
    // Go left the scene's root list when it gained a parent, so only Off is counted. Detaching it
    // below brings the count back to 2.
    EXPECT_EQ(engine.ActiveScene().rootCount(), 1);
    go->SetParent(nullptr);
    // Go's own flag was on all along, so leaving the inactive parent is enough to make it active
    // again.
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(engine.ActiveScene().rootCount(), 2);
    EXPECT_EQ(go->scene(), &engine.ActiveScene());
}

// A component that moves its own object elsewhere while it wakes, as set-up code may do.
class MoveToRootOnAwake : public Component {
public:
    // Runs in the middle of the parent's activation, while later siblings still wait for their
    // turn.
    void Awake() override { gameObject().SetParent(nullptr); }
};

TEST_F(GameObjectTest, AnObjectLeavingItsParentWhileWakingDoesNotSkipItsNextSibling) {
    GameObject* root = engine.CreateObject("Root");
    // Mover must not wake until all three children exist; on an active root, AddComponent would
    // wake it and move it away before Next was added.
    root->SetActive(false);
    root->AddChild("Mover")->AddComponent<MoveToRootOnAwake>();
    GameObject* next = root->AddChild("Next");
    GameObject* last = root->AddChild("Last");

    root->SetActive(true);

    // When Mover leaves index 0, Next slides from 1 to 0 and Last from 2 to 1. A walk over the
    // live list that simply went on to index 1 would reach Last and miss Next.
    EXPECT_TRUE(next->activeInHierarchy());
    EXPECT_TRUE(last->activeInHierarchy());
    // The scene lookup takes a root's name, so finding Mover this way also shows that it joined
    // the root list.
    GameObject* mover = engine.ActiveScene().Find("Mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(mover->activeInHierarchy());
    EXPECT_EQ(mover->parent(), nullptr);
}

TEST_F(GameObjectTest, SendMessageReachesEveryComponentWithThatHandler) {
    GameObject* go = engine.CreateObject("Go");
    struct Listener : Component {
        int calls = 0;
        Listener() {
            // The handler captures `this` and is registered in the constructor, so the component
            // answers to the name from its creation on.
            RegisterMessage("OpenDoors", [this] { ++calls; });
        }
    };
    auto* a = go->AddComponent<Listener>();
    auto* b = go->AddComponent<Listener>();
    // The result tells whether a handler was found: true for this name, false for the unregistered
    // one below.
    EXPECT_TRUE(go->SendMessage("OpenDoors"));
    EXPECT_FALSE(go->SendMessage("CloseDoors"));
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    // Addresses a single component directly instead of going through its object, which brings a's
    // count to 2.
    EXPECT_TRUE(a->ReceiveMessage("OpenDoors"));
    EXPECT_EQ(a->calls, 2);
}

}  // namespace
}  // namespace cl
