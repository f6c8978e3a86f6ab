// Component look-ups on an object, among its children and among its parents.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

// Marks carry a label so a look-up's answer can be named in a failure.
class Mark : public Component {
public:
    // In the initialiser the inner name is the parameter, which is moved into the member of the
    // same name.
    explicit Mark(std::string label) : label(std::move(label)) {}
    std::string label;
};
// Differs from Mark in type alone, to show that a look-up for the base also accepts a derived
// component.
class SpecialMark : public Mark {
public:
    using Mark::Mark;
};
// Unrelated to Mark, so look-ups for marks have to pass over it.
class Other : public Component {};

// Turns a failed look-up into a readable word, so a mismatch prints labels and a null result is
// not dereferenced. No mark may itself be labelled "none".
std::string LabelOf(const Mark* m) {
    return m != nullptr ? m->label : "none";
}

// Keeps the order of the list, which the tests compare. Entries must not be null.
std::vector<std::string> Labels(const std::vector<Mark*>& marks) {
    std::vector<std::string> out;
    for (const Mark* m : marks) {
        out.push_back(m->label);
    }
    return out;
}

class ComponentLookupTest : public testing::EngineTest {
protected:
    // Root
    //   A
    //     A1
    //       A1a
    //     A2        (inactive)
    //       A2a
    //   B
    void SetUp() override {
        root = engine.CreateObject("Root");
        a = root->AddChild("A");
        a1 = a->AddChild("A1");
        a1a = a1->AddChild("A1a");
        a2 = a->AddChild("A2");
        a2a = a2->AddChild("A2a");
        b = root->AddChild("B");
        // Only A2's own flag is cleared; A2a below it becomes inactive through its parent. This
        // comes last, once the whole tree stands.
        a2->SetActive(false);
    }
    GameObject *root, *a, *a1, *a1a, *a2, *a2a, *b;
};

TEST_F(ComponentLookupTest, OnTheObjectTheFirstMatchingComponentByType) {
    EXPECT_EQ(root->GetComponent<Mark>(), nullptr);
    // Put ahead of the marks so that the first component on the object is not a match.
    root->AddComponent<Other>();
    auto* first = root->AddComponent<SpecialMark>("first");
    root->AddComponent<Mark>("second");
    EXPECT_EQ(root->GetComponent<Mark>(), first) << "a derived type answers for its base";
    EXPECT_EQ(LabelOf(root->GetComponent<SpecialMark>()), "first");
    EXPECT_EQ(Labels(root->GetComponents<Mark>()), (std::vector<std::string>{"first", "second"}));
    // Other is counted along with the two marks.
    EXPECT_EQ(root->componentCount(), 3);
    // The component-side wrapper asks its own object.
    EXPECT_EQ(root->GetComponent<Other>()->GetComponent<Mark>(), first);
}

TEST_F(ComponentLookupTest, InChildrenSearchesSelfFirstThenDepthFirst) {
    // B is marked first and lies nearer to the root. A search by creation order or level by level
    // would return it instead of A1a.
    b->AddComponent<Mark>("B");
    a1a->AddComponent<Mark>("A1a");
    // Depth-first: A1a (below the first child) comes before B (the second child).
    EXPECT_EQ(LabelOf(root->GetComponentInChildren<Mark>()), "A1a");
    root->AddComponent<Mark>("Root");
    EXPECT_EQ(LabelOf(root->GetComponentInChildren<Mark>()), "Root");
    EXPECT_EQ(LabelOf(b->GetComponentInChildren<Mark>()), "B");
    EXPECT_EQ(a2->GetComponentInChildren<Mark>(), nullptr);
}

TEST_F(ComponentLookupTest, InChildrenSkipsInactiveObjectsUnlessAsked) {
    a2a->AddComponent<Mark>("A2a");
    b->AddComponent<Mark>("B");
    // The only mark below A is on A2a, which is hidden by its inactive parent.
    EXPECT_EQ(LabelOf(a->GetComponentInChildren<Mark>()), "none");
    EXPECT_EQ(LabelOf(root->GetComponentInChildren<Mark>()), "B");
    // With inactive objects included, A's whole subtree is searched before B, so A2a now wins over
    // B.
    EXPECT_EQ(LabelOf(root->GetComponentInChildren<Mark>(true)), "A2a");
    EXPECT_EQ(LabelOf(a2->GetComponentInChildren<Mark>()), "none") << "the start is inactive";
    EXPECT_EQ(LabelOf(a2->GetComponentInChildren<Mark>(true)), "A2a");
}

TEST_F(ComponentLookupTest, ComponentsInChildrenComeInPreOrder) {
    for (GameObject* go : {b, a2a, a1a, a2, a1, a, root}) {  // made in another order on purpose
        go->AddComponent<Mark>(go->name());
    }
    // A second mark on one object: its components are listed together, ahead of those of its
    // children.
    a1->AddComponent<Mark>("A1-second");
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Mark>()),
              (std::vector<std::string>{"Root", "A", "A1", "A1-second", "A1a", "B"}));
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Mark>(true)),
              (std::vector<std::string>{"Root", "A", "A1", "A1-second", "A1a", "A2", "A2a", "B"}));
    // Started from a component, the search covers the subtree of that component's object, so Root
    // and B are missing.
    EXPECT_EQ(Labels(a->GetComponent<Mark>()->GetComponentsInChildren<Mark>()),
              (std::vector<std::string>{"A", "A1", "A1-second", "A1a"}));
}

TEST_F(ComponentLookupTest, InParentSearchesSelfFirstThenUpwards) {
    root->AddComponent<Mark>("Root");
    EXPECT_EQ(LabelOf(a1a->GetComponentInParent<Mark>()), "Root");
    // Marks are added ever closer to A1a, and each new one hides those further up.
    a->AddComponent<Mark>("A");
    EXPECT_EQ(LabelOf(a1a->GetComponentInParent<Mark>()), "A");
    a1a->AddComponent<Mark>("A1a");
    EXPECT_EQ(LabelOf(a1a->GetComponentInParent<Mark>()), "A1a");
    // No object on the way up has this type, so the search ends past the root with null.
    EXPECT_EQ(b->GetComponentInParent<Other>(), nullptr);
}

TEST_F(ComponentLookupTest, InParentSkipsInactiveObjectsUnlessAsked) {
    a->AddComponent<Mark>("A");
    a2->AddComponent<Mark>("A2");
    a2a->AddComponent<Mark>("A2a");
    // The inactive start and its inactive parent are passed over and the walk goes on to A. In the
    // search through children, an inactive start ends the search instead.
    EXPECT_EQ(LabelOf(a2a->GetComponentInParent<Mark>()), "A");
    EXPECT_EQ(LabelOf(a2a->GetComponentInParent<Mark>(true)), "A2a");
    EXPECT_EQ(LabelOf(a2a->GetComponent<Mark>()->GetComponentInParent<Mark>()), "A");
}

}  // namespace
}  // namespace cl
