// The menus' rules on the shipped game: the scenes come from the game's own builders on the
// shipped content, and the tests press the widgets a player presses.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/SceneBuilders.h"
#include "menus/BicycleSelection.h"
#include "menus/LevelMenuController.h"
#include "menus/UserConsent.h"
#include "menus/VehicleSelection.h"
#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "support/ShippedGame.h"

namespace cl {
namespace {

using play::ClickByName;

class ShippedMenus : public testing::ShippedGameTest {
protected:
    SimulatedAdService& ads() { return Ads(engine()); }
    // Steps until the build index is active and its first frames have run; false after 10 s.
    bool StepUntilScene(int buildIndex) {
        for (int i = 0; i < 600; ++i) {
            if (engine().ActiveSceneIndex() == buildIndex) {
                Step(2);
                return true;
            }
            Step();
        }
        return false;
    }
    // A press delivered in the next frame's message phase, as the window and scripts deliver it;
    // false when no active, interactable widget of that name is there to press.
    bool Press(std::string_view name) { return ClickByName(engine(), name); }

    template <class T>
    T& Screen(std::string_view root) {
        GameObject* go = engine().ActiveScene().Find(root);
        EXPECT_NE(go, nullptr) << root;
        return *go->GetComponent<T>();
    }
    GameObject* Object(std::string_view path) { return engine().ActiveScene().Find(path); }
    std::string TextOf(std::string_view path) { return Object(path)->GetComponent<Text>()->text; }
    SceneController& run() { return *SceneController::instance; }
    int StoredInt(std::string_view key) { return prefs().GetInt(key); }
};

// --- Level selection ----------------------------------------------------------------------------

TEST_F(ShippedMenus, StoredUnlockCountReadsAsTheNearestLevelTheGameHas) {
    const struct {
        std::optional<int32_t> stored;
        int open;  // what the screen and the store show afterwards
        bool damaged;
    } cases[] = {
        {std::nullopt, 1, false}, {1, 1, false},  {5, 5, false},
        {12, 12, false},          {0, 1, true},   {-3, 1, true},
        {INT_MIN, 1, true},       {13, 12, true}, {40, 12, true},
        {INT_MAX, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        session.reset();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        Store({{PrefKeys::UserConsent, 1}});
        if (c.stored) {
            Store({{PrefKeys::LevelsUnlocked, *c.stored}});
        }
        log.Clear();
        Open("LevelSelection");
        EXPECT_EQ(StoredInt(PrefKeys::LevelsUnlocked), c.open);
        EXPECT_EQ(run().currentLevel, c.open) << "the highest open level starts selected";
        EXPECT_TRUE(Object("Canvas/LevelPlayButton")->activeInHierarchy());
        EXPECT_EQ(log.Count("Stored \"LevelsUnlocked\" is damaged"), c.damaged ? 1 : 0);

        // Back and in again: the repaired value is not reported a second time.
        ASSERT_TRUE(Press("BackButton"));
        ASSERT_TRUE(StepUntilScene(content::kMainMenuScene));
        engine().LoadScene(content::kLevelSelectionScene);
        ASSERT_TRUE(StepUntilScene(content::kLevelSelectionScene));
        EXPECT_EQ(log.Count("Stored \"LevelsUnlocked\" is damaged"), c.damaged ? 1 : 0);

        // Play starts a level that has content, and the level runs without errors.
        ASSERT_TRUE(Press("LevelPlayButton"));
        ASSERT_TRUE(StepUntilScene(content::kLevelScene));
        EXPECT_EQ(run().currentLevel, c.open);
        Step(30);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << "first: " << [&] {
            for (const auto& line : log.Lines()) {
                if (line.level == LogLevel::Error) {
                    return line.text;
                }
            }
            return std::string();
        }();
    }
}

TEST_F(ShippedMenus, NoPressOnTheLevelStripStartsALockedLevel) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::LevelsUnlocked, 3}});
    Open("LevelSelection");
    auto& menu = Screen<LevelMenuController>("LevelMenuController");

    // A locked level can be looked at, but its play button is gone, and a direct call refuses.
    ASSERT_TRUE(Press("Canvas/Content/Level5/Button"));
    Step();
    EXPECT_FALSE(Press("LevelPlayButton"));
    menu.NextScene();
    Step(3);
    EXPECT_EQ(engine().ActiveSceneIndex(), content::kLevelSelectionScene);

    // Play, then a locked card in the same frame: the level on its way stays the open one.
    ASSERT_TRUE(Press("Canvas/Content/Level2/Button"));
    Step();
    ASSERT_TRUE(Press("LevelPlayButton"));
    ASSERT_TRUE(Press("Canvas/Content/Level5/Button"));
    ASSERT_TRUE(Press("LevelPlayButton"));
    Step();
    EXPECT_EQ(run().currentLevel, 2);
    ASSERT_TRUE(StepUntilScene(content::kLevelScene));
    EXPECT_EQ(run().currentLevel, 2);
}

TEST_F(ShippedMenus, TheVideoBadgeRequestsOneVideoPerPress) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::LevelsUnlocked, 3}});
    Open("LevelSelection");
    Step(60);  // the ads report their start-up
    ASSERT_TRUE(Press("Canvas/Content/Level4/VideoBadge"));
    ASSERT_TRUE(Press("Canvas/Content/Level4/VideoBadge"));
    Step();
    EXPECT_EQ(ads().CountCalls("show-video"), 1);
    for (int i = 0; i < 300 && ads().videoPlaying(); ++i) {
        Step();
    }
    Step(2);
    EXPECT_EQ(StoredInt(PrefKeys::LevelsUnlocked), 4);
}

// --- Vehicle selection --------------------------------------------------------------------------

TEST_F(ShippedMenus, ALockedTrainCanBeLookedAtButNotDriven) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::PlayerCash, 100}});
    Open("VehicleSelection");
    auto& screen = Screen<VehicleSelection>("VehicleSelection");
    const auto& trains = session->content().catalogue.trains;
    const int last = int(trains.size()) - 1;

    ASSERT_TRUE(Press("Vehicle" + std::to_string(last)));
    Step();
    EXPECT_EQ(TextOf("Canvas/BuyPanel/VehicleCash"), std::to_string(trains.back().price));
    EXPECT_FLOAT_EQ(screen.power->fillAmount, trains.back().power);
    EXPECT_TRUE(Object("Canvas/PricePanel/Locked")->activeSelf());
    EXPECT_FALSE(Press("VehiclePlayButton")) << "the play button takes no press";
    screen.btnEvents("play");  // nor does the command behind it
    Step(3);
    EXPECT_EQ(engine().ActiveSceneIndex(), content::kVehicleSelectionScene);
    EXPECT_FALSE(prefs().HasKey(PrefKeys::currentVehicle));

    // A press on play queued before a locked train is chosen in the same frame is dropped too.
    ASSERT_TRUE(Press("Vehicle0"));
    Step();
    ASSERT_TRUE(Press("Vehicle" + std::to_string(last)));
    ASSERT_TRUE(Press("VehiclePlayButton"));
    Step(3);
    EXPECT_EQ(engine().ActiveSceneIndex(), content::kVehicleSelectionScene);

    // The owned first train plays.
    ASSERT_TRUE(Press("Vehicle0"));
    Step();
    ASSERT_TRUE(Press("VehiclePlayButton"));
    ASSERT_TRUE(StepUntilScene(content::kLevelSelectionScene));
    EXPECT_EQ(run().vehicleNumber, 0);
}

TEST_F(ShippedMenus, ATrainIsBoughtOnceAndOnlyWhenAffordable) {
    const auto price = [&](int i) { return session->content().catalogue.trains[size_t(i)].price; };
    Store({{PrefKeys::UserConsent, 1}});
    Open("VehicleSelection");
    const int start = price(1) + 10;
    prefs().SetInt(PrefKeys::PlayerCash, start - 20);

    // Not affordable: nothing stored, the message says so.
    ASSERT_TRUE(Press("Vehicle1"));
    Step();
    ASSERT_TRUE(Press("BuyButton"));
    Step();
    EXPECT_TRUE(Object("Canvas/NotEnoughCashScreen")->activeSelf());
    EXPECT_EQ(StoredInt(PrefKeys::VehicleKey(1)), 0);
    EXPECT_EQ(StoredInt(PrefKeys::PlayerCash), start - 20);
    ASSERT_TRUE(Press("CloseNotEnough"));
    Step();

    // Affordable, pressed twice in one frame and once more later: bought once.
    prefs().SetInt(PrefKeys::PlayerCash, start);
    ASSERT_TRUE(Press("BuyButton"));
    ASSERT_TRUE(Press("BuyButton"));
    Step();
    EXPECT_FALSE(Press("BuyButton")) << "an owned train offers no BUY";
    Step();
    EXPECT_EQ(StoredInt(PrefKeys::VehicleKey(1)), 1);
    EXPECT_EQ(StoredInt(PrefKeys::PlayerCash), start - price(1));
    EXPECT_EQ(TextOf("Canvas/YourCash"), std::to_string(start - price(1)));
    EXPECT_FALSE(Object("Canvas/UnlockPreviousPanel")->activeSelf());
    EXPECT_FALSE(Object("Canvas/NotEnoughCashScreen")->activeSelf());

    // Now owned, it plays.
    ASSERT_TRUE(Press("VehiclePlayButton"));
    ASSERT_TRUE(StepUntilScene(content::kLevelSelectionScene));
    EXPECT_EQ(run().vehicleNumber, 1);
    EXPECT_EQ(StoredInt(PrefKeys::currentVehicle), 1);
}

TEST_F(ShippedMenus, PressesAfterPlayDoNothingOnTheShowroom) {
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::PlayerCash, 1000000}});
    Open("VehicleSelection");
    ASSERT_TRUE(Press("VehiclePlayButton"));
    ASSERT_TRUE(Press("Vehicle1"));
    EXPECT_FALSE(Press("BuyButton")) << "the owned train on show offers no BUY";
    ASSERT_TRUE(Press("BackButton"));
    Step();
    EXPECT_EQ(StoredInt(PrefKeys::VehicleKey(1)), 0) << "nothing bought on the way out";
    EXPECT_EQ(StoredInt(PrefKeys::PlayerCash), 1000000);
    ASSERT_TRUE(StepUntilScene(content::kLevelSelectionScene)) << "play went on, back did not";
    EXPECT_EQ(run().vehicleNumber, 0);
}

TEST_F(ShippedMenus, TheCashVideoIsRequestedOncePerPress) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("VehicleSelection");
    Step(60);  // the ads report their start-up
    ASSERT_TRUE(Press("VideoCashButton"));
    ASSERT_TRUE(Press("VideoCashButton"));
    Step();
    EXPECT_EQ(ads().CountCalls("show-video"), 1);
}

TEST_F(ShippedMenus, DamagedStoredCashAndChoicesReadAsSoundValues) {
    Store({{PrefKeys::UserConsent, 1},
           {PrefKeys::PlayerCash, -300},
           {PrefKeys::playerCash, -7},
           {PrefKeys::currentVehicle, 9},
           {PrefKeys::currentPlayer, -2}});
    Open("VehicleSelection");
    EXPECT_EQ(TextOf("Canvas/YourCash"), "0");
    EXPECT_EQ(StoredInt(PrefKeys::PlayerCash), 0);
    EXPECT_EQ(log.Count("Stored \"PlayerCash\" is damaged"), 1);
    EXPECT_EQ(Screen<VehicleSelection>("VehicleSelection").currentSelectedVehicle(), 0);
    EXPECT_TRUE(Object("Canvas/PricePanel/Owned")->activeSelf());

    engine().LoadScene("BicycleSelection");
    ASSERT_TRUE(StepUntilScene(engine().BuildIndexOf("BicycleSelection")));
    EXPECT_EQ(TextOf("Canvas/Cash"), "0");
    EXPECT_EQ(StoredInt(PrefKeys::playerCash), 0);
    EXPECT_EQ(log.Count("Stored \"playerCash\" is damaged"), 1);
    EXPECT_EQ(StoredInt(PrefKeys::currentPlayer), 0);
    EXPECT_TRUE(Object("Bike0")->activeSelf());
    EXPECT_TRUE(Object("Canvas/PlayBikeButton")->activeSelf());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

// --- Main menu ----------------------------------------------------------------------------------

TEST_F(ShippedMenus, TheMainMenuLoadsOneSceneWhateverIsPressedAfterPlay) {
    Store({{PrefKeys::UserConsent, 1}});
    Open("MainMenu");
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(Press("BicyclesButton"));
    Step(3);
    EXPECT_EQ(engine().ActiveSceneIndex(), content::kVehicleSelectionScene);
}

// --- Bicycle selection --------------------------------------------------------------------------

TEST_F(ShippedMenus, BicyclesRideOnlyWhenOwnedAndAreBoughtOnce) {
    const int cash = 100000;
    Store({{PrefKeys::UserConsent, 1}, {PrefKeys::playerCash, cash}});
    Open("BicycleSelection");
    auto& screen = Screen<BicycleSelection>("BicycleSelection");
    const int price1 = session->content().catalogue.bikes[1].price;

    // The owned first bike: ride, no buy.
    EXPECT_TRUE(Object("Canvas/PlayBikeButton")->activeSelf());
    EXPECT_FALSE(Object("Canvas/BuyBikeButton")->activeSelf());

    // A locked bike: its price and buy, no ride; the command behind ride refuses too.
    ASSERT_TRUE(Press("BikeButton2"));
    Step();
    EXPECT_EQ(TextOf("Canvas/Price"), std::to_string(session->content().catalogue.bikes[2].price));
    EXPECT_FALSE(Press("PlayBikeButton"));
    EXPECT_TRUE(Object("Canvas/BuyBikeButton")->activeSelf());
    screen.btnEvent("play");
    Step(3);
    EXPECT_EQ(engine().ActiveScene().name(), "BicycleSelection");
    EXPECT_FALSE(prefs().HasKey(PrefKeys::currentPlayer));

    // Bought with two presses in one frame: paid once; then buy is gone and ride is offered.
    ASSERT_TRUE(Press("BikeButton1"));
    Step();
    ASSERT_TRUE(Press("BuyBikeButton"));
    ASSERT_TRUE(Press("BuyBikeButton"));
    Step();
    EXPECT_EQ(StoredInt(PrefKeys::playerCash), cash - price1);
    EXPECT_EQ(StoredInt(PrefKeys::UnlockBikeKey(1)), 1);
    EXPECT_FALSE(Object("Canvas/BuyBikeButton")->activeSelf());

    // Selected again, the owned bike is not for sale.
    ASSERT_TRUE(Press("BikeButton2"));
    Step();
    ASSERT_TRUE(Press("BikeButton1"));
    Step();
    EXPECT_FALSE(Press("BuyBikeButton"));
    screen.btnEvent("buy");
    Step();
    EXPECT_EQ(StoredInt(PrefKeys::playerCash), cash - price1);

    ASSERT_TRUE(Press("PlayBikeButton"));
    Step(3);
    EXPECT_EQ(engine().ActiveScene().name(), "ModeSelection");
    EXPECT_EQ(StoredInt(PrefKeys::currentPlayer), 1);
}

// --- Consent ------------------------------------------------------------------------------------

TEST_F(ShippedMenus, AgreeingTwiceInitialisesTheAdsOnce) {
    Open("StartUp");
    ASSERT_TRUE(Press("AgreeButton"));
    ASSERT_TRUE(Press("AgreeButton"));
    Step(2);
    Screen<UserConsent>("Canvas/UserConsent").Ok();  // the agree operation itself, once more
    Step(2);
    EXPECT_EQ(ads().CountCalls("initialize"), 1);
    EXPECT_EQ(StoredInt(PrefKeys::UserConsent), 1);
    EXPECT_TRUE(StepUntilScene(content::kMainMenuScene));
}

}  // namespace
}  // namespace cl
