// Ref<T>: a non-owning handle that reads as empty once its object is gone.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

class Base : public Component {};
class Derived : public Base {};

// What the rest of the game assumes of a handle.
static_assert(sizeof(Ref<Component>) == 8, "a handle is two words, cheap to copy and store");
// Copying a handle is a plain copy of its bytes, so a handle cannot register itself with its
// object or count references.
static_assert(std::is_trivially_copyable_v<Ref<GameObject>>);
static_assert(std::is_nothrow_default_constructible_v<Ref<Component>>);
static_assert(std::is_convertible_v<Ref<Derived>, Ref<Base>>, "a handle converts to its base");
static_assert(!std::is_convertible_v<Ref<Base>, Ref<Derived>>, "but never down");
static_assert(!std::is_convertible_v<Ref<GameObject>, Ref<Component>>);
// The first half allows `if (ref)`, while the second stops a handle from turning silently into a
// bool in arithmetic or as an argument.
static_assert(std::is_constructible_v<bool, Ref<Base>> && !std::is_convertible_v<Ref<Base>, bool>,
              "testing a handle is explicit");
static_assert(std::is_convertible_v<Derived*, Ref<Base>>, "a handle is taken where a pointer is");

class RefTest : public testing::EngineTest {};

TEST_F(RefTest, EmptyUntilSet) {
    Ref<GameObject> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(none == Ref<GameObject>(nullptr));

    GameObject* go = engine.CreateObject("Go");
    Ref<GameObject> ref = go;
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.Get(), go);
    EXPECT_EQ(&*ref, go);
    EXPECT_EQ(ref->name(), "Go");
    ref.Reset();
    EXPECT_FALSE(ref);
}

TEST_F(RefTest, ReadsEmptyOnceTheObjectIsDestroyedAtTheEndOfTheFrame) {
    GameObject* go = engine.CreateObject("Go");
    GameObject* child = go->AddChild("Child");
    Ref<GameObject> ref = go;
    Ref<GameObject> childRef = child;
    // The three handles cover the root, its child and a component on the child, although just the
    // root is destroyed below.
    Ref<Base> componentRef = child->AddComponent<Base>();

    engine.Destroy(go);
    EXPECT_EQ(ref.Get(), go) << "destruction is deferred to the end of the frame";
    EXPECT_TRUE(componentRef);

    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
}

TEST_F(RefTest, ReadsEmptyOnceItsSceneIsUnloaded) {
    engine.AddScene("One", [](Scene& s) { s.CreateRoot("InOne")->AddComponent<Base>(); });
    engine.AddScene("Two", [](Scene& s) { s.CreateRoot("InTwo"); });
    engine.LoadScene("One");
    // LoadScene only requests the load. The step carries it out, so Find would not see "InOne"
    // before it.
    engine.Step(1.0f / 60.0f);
    Ref<GameObject> inOne = engine.ActiveScene().Find("InOne");
    Ref<Base> component = inOne->GetComponent<Base>();
    ASSERT_TRUE(inOne);

    // Both handles are still good after this call, because the old scene is taken down in the step
    // that follows.
    engine.LoadScene("Two");
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(inOne);
    EXPECT_FALSE(component);
}

TEST_F(RefTest, EqualWhenNamingTheSameObjectAliveOrNot) {
    GameObject* a = engine.CreateObject("A");
    GameObject* b = engine.CreateObject("B");
    Ref<GameObject> a1 = a, a2 = a, bRef = b;
    EXPECT_TRUE(a1 == a2);
    EXPECT_FALSE(a1 == bRef);
    EXPECT_TRUE(a1 == a);
    EXPECT_FALSE(a1 == b);
    EXPECT_NE(a->InstanceId(), b->InstanceId());

    engine.Destroy(a);
    engine.Step(1.0f / 60.0f);
    // From here the raw pointer a dangles, so the checks go through handles alone.
    EXPECT_TRUE(a1 == a2) << "handles to a gone object still name the same object";
    // Both this and the line above hold at once: comparing with nullptr asks whether the object is
    // alive, while comparing two handles asks whether they name the same object.
    EXPECT_TRUE(a1 == nullptr);

    // A newcomer may reuse the gone object's storage; old handles never resolve to it.
    GameObject* c = engine.CreateObject("C");
    Ref<GameObject> cRef = c;
    // c may sit at the address a had, so equality cannot rest on the address alone.
    EXPECT_FALSE(a1 == cRef);
    EXPECT_FALSE(a1);
    EXPECT_EQ(cRef.Get(), c);
}

TEST_F(RefTest, ConvertsToABaseHandleOfTheSameObject) {
    Derived* d = engine.CreateObject("Go")->AddComponent<Derived>();
    Ref<Derived> derived = d;
    Ref<Base> base = derived;
    Ref<Component> component = base;
    // The casts on the right apply the pointer adjustment the language defines for each base, and
    // the converted handles must arrive at the same addresses.
    EXPECT_EQ(base.Get(), static_cast<Base*>(d));
    EXPECT_EQ(component.Get(), static_cast<Component*>(d));
    EXPECT_TRUE(base == Ref<Base>(derived));

    // This destroys the component alone; its object "Go" is not destroyed.
    engine.Destroy(d);
    engine.Step(1.0f / 60.0f);
    // Converting a handle keeps its identity even when the object is gone.
    Ref<Base> late = derived;
    EXPECT_FALSE(late);
    // late was made after the component was gone, base before. They are equal, so the conversion
    // copies the identity without needing a live object.
    EXPECT_TRUE(late == base);
    // An empty handle names nothing, so a handle to a gone object differs from it even though both
    // read as empty.
    EXPECT_FALSE(late == Ref<Base>());
}

}  // namespace
}  // namespace cl
