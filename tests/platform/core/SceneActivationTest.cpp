#include "support/EngineFixture.h"

namespace cl {
namespace {

// Moves its own object to the persistent scene as soon as it wakes.
class KeepSelf : public Component {
public:
    void Awake() override { engine().DontDestroyOnLoad(gameObject()); }
};

class CountAwake : public Component {
public:
    void Awake() override { ++awakes; }
    int awakes = 0;
};

using SceneActivation = testing::EngineTest;

// Special behaviour: a root that leaves its scene while the scene wakes must not make the walk
// skip the root after it.
TEST_F(SceneActivation, EveryRootWakesWhenAnEarlierOneMovesToThePersistentScene) {
    engine.AddScene("Start", [](Scene& s) {
        s.CreateRoot("Kept1")->AddComponent<KeepSelf>();
        s.CreateRoot("Kept2")->AddComponent<KeepSelf>();
        s.CreateRoot("Plain")->AddComponent<CountAwake>();
    });
    engine.LoadScene(0);
    StepFrames(1);
    ASSERT_NE(engine.PersistentScene().Find("Kept1"), nullptr);
    ASSERT_NE(engine.PersistentScene().Find("Kept2"), nullptr);
    GameObject* plain = engine.ActiveScene().Find("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->activeInHierarchy());
    EXPECT_EQ(plain->GetComponent<CountAwake>()->awakes, 1);
    EXPECT_EQ(engine.ActiveScene().rootCount(), 1);
}

}  // namespace
}  // namespace cl
