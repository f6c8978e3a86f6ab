#include "platform/links/Links.h"
#include "platform/render/Renderer.h"
#include "run/GameConstants.h"
#include "run/GameLinks.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using Hub = testing::LevelSceneTest;

TEST_F(Hub, FindsTheSequencerBelowItEvenWhenInactive) {
    LevelSceneSpec spec;
    spec.extend = [](LevelScene& s) { s.levels->gameObject().SetActive(false); };
    LevelScene& s = LoadLevel(spec);
    EXPECT_EQ(s.game->m_levelController, s.levels.Get());
    EXPECT_EQ(GameController::instance, s.game.Get());
}

TEST_F(Hub, LockEnvironmentShowsOneEnvironmentAndItsSky) {
    LevelScene& s = LoadLevel();
    s.game->LockEnvironment(2);
    EXPECT_EQ(s.game->envNumber, 2);
    EXPECT_FALSE(s.environments[0]->activeSelf());
    EXPECT_TRUE(s.environments[1]->activeSelf());
    EXPECT_FALSE(s.environments[2]->activeSelf());
    EXPECT_EQ(engine.ActiveScene().skybox, s.skies[1]);
    EXPECT_EQ(s.game->currentEnvironment(), s.environments[1].Get());
}

TEST_F(Hub, OnlyTheThirdEnvironmentMutesTheTraffic) {
    LevelScene& s = LoadLevel();
    s.game->LockEnvironment(1);
    EXPECT_FALSE(s.trafficSource->mute);
    s.game->LockEnvironment(3);
    EXPECT_TRUE(s.trafficSource->mute);
    s.game->LockEnvironment(1);
    EXPECT_TRUE(s.trafficSource->mute) << "nothing unmutes it within the level scene";
}

TEST_F(Hub, AnEnvironmentNumberOutsideTheListChangesNothing) {
    LevelScene& s = LoadLevel();
    s.game->LockEnvironment(2);
    for (int bad : {0, 4, -1}) {
        s.game->LockEnvironment(bad);
        EXPECT_EQ(s.game->envNumber, 2);
        EXPECT_TRUE(s.environments[1]->activeSelf());
        EXPECT_EQ(engine.ActiveScene().skybox, s.skies[1]);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "environment number 4 is outside GameEnvironments"));
}

// Asks for the environment while waking, before the sequencer's first frame.
class EnvironmentProbe : public Component {
public:
    void Awake() override {
        envNumberBefore = GameController::instance->envNumber;
        seen = GameController::instance->currentEnvironment();
        seenActive = seen != nullptr && seen->activeSelf();
    }
    int envNumberBefore = -1;
    GameObject* seen = nullptr;
    bool seenActive = false;
};

TEST_F(Hub, CurrentEnvironmentAskedEarlyChoosesTheRunningLevelsEnvironment) {
    LevelSceneSpec spec;
    spec.envNoForEachLevel = {1, 3, 2};
    spec.currentLevel = 3;
    EnvironmentProbe* probe = nullptr;
    spec.extend = [&](LevelScene& s) {
        probe = s.scene->CreateRoot("Probe")->AddComponent<EnvironmentProbe>();
    };
    LevelScene& s = LoadLevel(spec);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->envNumberBefore, 0);
    EXPECT_EQ(probe->seen, s.environments[1].Get());
    EXPECT_TRUE(probe->seenActive);
    EXPECT_EQ(engine.ActiveScene().skybox, s.skies[1]);
    // The sequencer's first frame then chooses the same one.
    EXPECT_EQ(s.game->envNumber, 2);
    EXPECT_FALSE(s.environments[0]->activeSelf());
    EXPECT_FALSE(s.environments[2]->activeSelf());
}

TEST_F(Hub, CurrentEnvironmentWithoutTheLevelsEntryIsLoggedAndEmpty) {
    LevelSceneSpec spec;
    spec.currentLevel = 3;
    spec.envNoForEachLevel = {1};
    EnvironmentProbe* probe = nullptr;
    spec.extend = [&](LevelScene& s) {
        probe = s.scene->CreateRoot("Probe")->AddComponent<EnvironmentProbe>();
    };
    LoadLevel(spec);
    EXPECT_EQ(probe->seen, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "level 3 has no entry in EnvNoForEachLevel"));
}

TEST_F(Hub, ANewerHubReplacesTheOlderOne) {
    LevelScene& s = LoadLevel();
    Ref<GameObject> older = &s.game->gameObject();
    auto* newer = engine.CreateObject("SecondHub")->AddComponent<GameController>();
    EXPECT_EQ(GameController::instance, newer);
    StepFrames(1);
    EXPECT_FALSE(older);
}

TEST_F(Hub, TheTrainTakesTheChosenLivery) {
    // The liveries are the catalogue's; the material is built with the first train's, and keeps
    // it when the number names no train.
    const auto& trains = content.catalogue.trains;
    struct Case {
        int vehicle;
        std::string expected;
    };
    for (const Case& c : {Case{0, trains[0].livery}, Case{3, trains[3].livery},
                          Case{4, trains[0].livery}, Case{-1, trains[0].livery}}) {
        SCOPED_TRACE(c.vehicle);
        LevelSceneSpec spec;
        spec.vehicleNumber = c.vehicle;
        LevelScene& s = LoadLevel(spec);
        EXPECT_EQ(s.trainMaterial->mainTexture, c.expected);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "vehicleNumber 4 has no livery in TrainTextures"));
}

TEST_F(Hub, TheLiveryIsSharedByEveryPartUsingTheMaterial) {
    LevelSceneSpec spec;
    spec.vehicleNumber = 2;
    Ref<Renderer> carriage;
    spec.extend = [&](LevelScene& s) {
        auto* r = s.train->AddChild("Carriage")->AddComponent<Renderer>();
        r->SetSharedMaterial(s.trainMaterial);
        carriage = r;
    };
    LoadLevel(spec);
    ASSERT_TRUE(carriage);
    EXPECT_EQ(carriage->drawnMaterial()->mainTexture, content.catalogue.trains[2].livery);
}

using Links = testing::EngineTest;

TEST_F(Links, RateUsOpensTheAdServicesRatingPageAndRemembersIt) {
    Ads(engine).script.rateUsLink = "market://details?id=com.example.rate";
    GameConstants::RateUs();
    ASSERT_EQ(engine.System<LinkSystem>().opened().size(), 1u);
    EXPECT_EQ(engine.System<LinkSystem>().opened()[0], "market://details?id=com.example.rate");
    EXPECT_EQ(engine.System<PrefStore>().GetInt("RateUs"), 1);
}

TEST_F(Links, OtherGamesOpenTheConfiguredStorePages) {
    GameLinks& links = GameLinks::Configured();
    const GameLinks saved = links;
    links.game1 = "https://store.example/one";
    links.game2 = "market://details?id=two";
    links.game3 = "https://store.example/three";
    GameConstants::Game1();
    GameConstants::Game2();
    GameConstants::Game3();
    links = saved;
    EXPECT_EQ(engine.System<LinkSystem>().opened(),
              (std::vector<std::string>{"https://store.example/one", "market://details?id=two",
                                        "https://store.example/three"}));
    EXPECT_FALSE(engine.System<PrefStore>().HasKey("RateUs"));
}

TEST_F(Links, ALinkThatIsNotAWebOrStoreAddressIsRefused) {
    GameLinks& links = GameLinks::Configured();
    const GameLinks saved = links;
    links.game1 = "file:///etc/passwd";
    links.game2 = "https://store.example/a b";
    GameConstants::Game1();
    GameConstants::Game2();
    links = saved;
    Ads(engine).script.rateUsLink = "javascript:alert(1)";
    GameConstants::RateUs();
    EXPECT_TRUE(engine.System<LinkSystem>().opened().empty());
    EXPECT_FALSE(engine.System<PrefStore>().HasKey("RateUs"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
}

TEST_F(Links, TheDefaultOtherGameLinksAreOpenable) {
    const GameLinks defaults;
    for (const std::string& url : {defaults.game1, defaults.game2, defaults.game3}) {
        EXPECT_TRUE(IsOpenableLink(url)) << url;
    }
}

}  // namespace
}  // namespace cl
