// The environment's stops, junction markers and turn checks: which are shown, and the current stop.

#include "support/EngineFixture.h"
#include "train/BusStopManager.h"

namespace cl {
namespace {

class BusStops : public testing::EngineTest {
protected:
    BusStops() {
        engine.LoadSceneNow("Environment", [this](Scene& scene) {
            GameObject* env = scene.CreateRoot("Environment1");
            manager = env->AddComponent<BusStopManager>();
            for (int n = 1; n <= 4; ++n) {
                GameObject* stop = env->AddChild("BusStop" + std::to_string(n));
                manager->busStops.emplace_back(stop);
            }
            for (int i = 0; i < 4; ++i) {
                GameObject* holder = env->AddChild("TurnHolder" + std::to_string(i));
                manager->Turns.emplace_back(holder->AddChild("Turn" + std::to_string(i)));
                GameObject* fwd = env->AddChild("ForwardHolder" + std::to_string(i));
                manager->SimpleTurnsForward.emplace_back(fwd->AddChild("Check"));
                GameObject* rev = env->AddChild("ReverseHolder" + std::to_string(i));
                manager->SimpleTurnsReverse.emplace_back(rev->AddChild("Check"));
            }
        });
    }
    [[nodiscard]] bool StopShown(int n) const {
        return manager->busStops[size_t(n - 1)]->activeSelf();
    }
    [[nodiscard]] bool TurnShown(int i) const {
        return manager->Turns[size_t(i)]->parent()->activeSelf();
    }
    Ref<BusStopManager> manager;
};

TEST_F(BusStops, ShowingAStopHidesTheOthersOnlyWhenAsked) {
    EXPECT_EQ(manager->currentBusStop(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no current bus stop"));
    manager->busStops[0]->SetActive(false);
    manager->busStops[2]->SetActive(false);

    manager->LockBusStops(3, false);
    EXPECT_EQ(manager->busStopnumber, 3);
    EXPECT_EQ(manager->currentBusStop(), manager->busStops[2].Get());
    EXPECT_FALSE(StopShown(1));
    EXPECT_TRUE(StopShown(2));
    EXPECT_TRUE(StopShown(3));
    EXPECT_TRUE(StopShown(4));

    manager->LockBusStops(3, true);
    EXPECT_FALSE(StopShown(1));
    EXPECT_FALSE(StopShown(2));
    EXPECT_TRUE(StopShown(3));
    EXPECT_FALSE(StopShown(4));

    // Outside 1..4: nothing shown, the current stop kept.
    for (int bad : {0, 5, -2}) {
        manager->LockBusStops(bad, true);
        EXPECT_EQ(manager->busStopnumber, 3);
        EXPECT_FALSE(StopShown(3));
    }
}

TEST_F(BusStops, TurnsAreIndexedFromZeroAndShownThroughTheirParents) {
    manager->LockTurns(-1, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(TurnShown(i));
        EXPECT_TRUE(manager->Turns[size_t(i)]->activeSelf()) << "the marker itself is untouched";
    }
    manager->LockTurns(2, false);
    EXPECT_FALSE(TurnShown(0));
    EXPECT_FALSE(TurnShown(1));
    EXPECT_TRUE(TurnShown(2));
    EXPECT_FALSE(TurnShown(3));
    manager->LockTurns(0, false);
    EXPECT_TRUE(TurnShown(0));
    EXPECT_TRUE(TurnShown(2));
    manager->LockTurns(1, true);
    EXPECT_FALSE(TurnShown(0));
    EXPECT_TRUE(TurnShown(1));
    EXPECT_FALSE(TurnShown(2));
}

TEST_F(BusStops, TurnChecksOfEachDirectionAreShownAndHiddenTogether) {
    manager->LockSimpleTurnsForward(false);
    manager->LockSimpleTurnsReverse(true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(manager->SimpleTurnsForward[size_t(i)]->parent()->activeSelf());
        EXPECT_TRUE(manager->SimpleTurnsReverse[size_t(i)]->parent()->activeSelf());
    }
    manager->LockSimpleTurnsForward(true);
    EXPECT_TRUE(manager->SimpleTurnsForward[3]->parent()->activeSelf());
}

TEST_F(BusStops, MissingEntriesAreReportedAndSkipped) {
    engine.Destroy(manager->Turns[1].Get());
    engine.Destroy(manager->busStops[3].Get());
    StepFrames(1);
    manager->LockTurns(-1, true);
    manager->LockBusStops(4, true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Turns[1] is missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "busStops[3] is missing"));
    EXPECT_FALSE(TurnShown(2));
    EXPECT_FALSE(StopShown(1));
}

}  // namespace
}  // namespace cl
