/*
 * Drives the bicycle selection screen through its public events and reads the result back from the
 * scene objects and the stored preferences. The fixture registers scene builders; a test stores
 * its preferences, opens the scene, then calls events on the component that the last build left in
 * the fixture. Preferences and the optional adjustment of the component have to be set before
 * opening, because the screen takes up its starting state while the scene loads and settles. Scene
 * changes are checked by stepping a few frames and asking the engine which scene is active.
 */
#include <gtest/gtest.h>

#include "menus/BicycleSelection.h"
#include "run/PrefKeys.h"
#include "support/MenusFixture.h"

namespace cl {
namespace {

using PrefKeys::UnlockBikeKey;

// The bicycle screen's own scene, with four bikes priced 0, 500, 1000 and 2000 and three bars.
// Its build list holds "Bikes" and "MainMenu"; "ModeSelection" is added by the tests that want it.
class BicycleSelectionTest : public testing::MenuTest {
protected:
    BicycleSelectionTest() {
        engine.AddScene("Bikes", [this](Scene& s) { Build(s); });
        engine.AddScene("MainMenu", [](Scene& s) { s.CreateRoot("MainMenu"); });
    }

    void Build(Scene& s) {
        GameObject* root = s.CreateRoot("BikeScreen");
        auto* bs = root->AddComponent<BicycleSelection>();
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            bs->bikes.emplace_back(root->AddChild("Bike" + n));
            bs->lock_bikes.emplace_back(root->AddChild("Lock" + n));
            bs->vehicle_image.emplace_back(root->AddChild("Thumb" + n)->AddComponent<Image>());
            bs->pressed_sprite.push_back("pressed" + n);
            bs->unpressed_sprite.push_back("unpressed" + n);
            bs->bike_selection_btns.emplace_back(
                root->AddChild("Select" + n)->AddComponent<Button>());
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* bar = root->AddChild("Bar" + std::to_string(i));
            bar->AddComponent<Image>()->fillAmount = 0.0f;
            bs->bike_properties.emplace_back(bar);
        }
        // The tests rely on this order: btns[0] is the play control and btns[1] the buy control.
        // Play starts hidden, so finding it active for an owned bike proves that the screen
        // switched it on.
        GameObject* ownedControl = root->AddChild("PlayControl");
        ownedControl->SetActive(false);
        bs->btns.emplace_back(ownedControl);
        bs->btns.emplace_back(root->AddChild("BuyControl"));
        bs->cash_not_enough = root->AddChild("CashNotEnough");
        bs->cash_not_enough->SetActive(false);
        bs->texts.emplace_back(root->AddChild("Balance")->AddComponent<Text>());
        bs->texts.emplace_back(root->AddChild("Price")->AddComponent<Text>());
        bs->bike_prices = {0, 500, 1000, 2000};
        bs->music_source = root->AddChild("Music")->AddComponent<AudioSource>();
        bs->sound_source = root->AddChild("Sound")->AddComponent<AudioSource>();
        bs->button = MakeClip("click", 0.1f);
        // Runs after the defaults are in place, so a test can shorten arrays that are already
        // filled.
        if (tweak) {
            tweak(*bs);
        }
        // Each build replaces the reference, so after a second Open the tests look at the new
        // component and its fresh objects.
        screen = bs;
    }

    void Open() { LoadAndSettle(engine.BuildIndexOf("Bikes")); }
    [[nodiscard]] int cash() { return prefs().GetInt(PrefKeys::playerCash); }
    [[nodiscard]] std::vector<std::string> Sprites() const {
        std::vector<std::string> out;
        for (const auto& image : screen->vehicle_image) {
            out.push_back(image->sprite);
        }
        return out;
    }
    [[nodiscard]] std::vector<float> Bars() const {
        std::vector<float> out;
        for (const auto& bar : screen->bike_properties) {
            out.push_back(bar->GetComponent<Image>()->fillAmount);
        }
        return out;
    }
    // Gives the index of the active bike, or -1 when none is active. With two active the
    // expectation fails and the later index is returned, so the caller's own check still runs.
    [[nodiscard]] int ActiveBike() const {
        int active = -1;
        for (int i = 0; i < 4; ++i) {
            if (screen->bikes[size_t(i)]->activeSelf()) {
                EXPECT_EQ(active, -1) << "more than one bike active";
                active = i;
            }
        }
        return active;
    }
    [[nodiscard]] GameObject* focused() {
        return engine.System<UiSystem>().currentSelectedGameObject();
    }
    [[nodiscard]] int clicks() const { return screen->sound_source->oneShotCount; }

    std::function<void(BicycleSelection&)> tweak;
    Ref<BicycleSelection> screen;
};

// Bar i is expected at base plus 0.03 times i, so a base of 0.6 means 0.6, 0.63 and 0.66. The
// tolerance absorbs float rounding. A wrong bar count ends only this helper; the calling test goes
// on.
void ExpectBars(const std::vector<float>& bars, float base) {
    ASSERT_EQ(bars.size(), 3u);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_NEAR(bars[i], base + 0.03f * float(i), 1e-6f) << "bar " << i;
    }
}

TEST_F(BicycleSelectionTest, FirstRunOwnsBikeZeroAndShowsItsState) {
    Open();
    EXPECT_EQ(prefs().GetInt(UnlockBikeKey(0)), 1);
    EXPECT_EQ(screen->current_player, 0);
    EXPECT_EQ(ActiveBike(), 0);
    EXPECT_FALSE(screen->lock_bikes[0]->activeSelf());
    EXPECT_TRUE(screen->lock_bikes[1]->activeSelf());
    EXPECT_TRUE(screen->btns[0]->activeSelf());
    EXPECT_EQ(screen->texts[0]->text, "0");
    EXPECT_EQ(screen->texts[1]->text, "0");
    EXPECT_EQ(Sprites(),
              (std::vector<std::string>{"pressed0", "unpressed1", "unpressed2", "unpressed3"}));
    ExpectBars(Bars(), 0.2f);
    EXPECT_EQ(focused(), &screen->bike_selection_btns[0]->gameObject());

    // The free bike is owned: buying it again does nothing.
    screen->btnEvent("buy");
    // Cash 0 against price 0 would be refused if it came to a comparison, as the next test shows
    // for equal amounts. The hidden panel means that ownership is tested first.
    EXPECT_FALSE(screen->cash_not_enough->activeSelf());
    EXPECT_EQ(cash(), 0);
    screen->btnEvent("ok");
    EXPECT_FALSE(screen->cash_not_enough->activeSelf());
}

// A purchase needs more cash than the price: 500 against 500 is refused, while 501 buys and leaves
// 501 - 500 = 1.
TEST_F(BicycleSelectionTest, CashEqualToThePriceIsRefusedAndOneMoreBuys) {
    prefs().SetInt(PrefKeys::playerCash, 500);
    prefs().SetInt(PrefKeys::PlayerCash, 99999);  // the trains' cash is another counter
    Open();
    screen->bikeSelectionEvents(1);
    EXPECT_EQ(ActiveBike(), 1);
    EXPECT_EQ(screen->texts[1]->text, "500");
    screen->btnEvent("buy");
    EXPECT_TRUE(screen->cash_not_enough->activeSelf());
    EXPECT_EQ(cash(), 500);
    EXPECT_EQ(prefs().GetInt(UnlockBikeKey(1)), 0);
    screen->btnEvent("ok");

    // Changed behind the open screen: the purchase has to read the stored cash at the press, not
    // the amount found at opening.
    prefs().SetInt(PrefKeys::playerCash, 501);
    screen->btnEvent("buy");
    EXPECT_FALSE(screen->cash_not_enough->activeSelf());
    EXPECT_EQ(cash(), 1);
    EXPECT_EQ(screen->texts[0]->text, "1");
    EXPECT_EQ(prefs().GetInt(UnlockBikeKey(1)), 1);
    EXPECT_FALSE(screen->lock_bikes[1]->activeSelf());
    EXPECT_FALSE(screen->btns[1]->activeSelf());
    EXPECT_TRUE(screen->btns[0]->activeSelf());
    EXPECT_EQ(prefs().GetInt(PrefKeys::PlayerCash), 99999);
}

TEST_F(BicycleSelectionTest, StoredSoundAndMusicMuteTheirSources) {
    // The pair 2 and 5 shows that values other than 1 mute too, and the mixed pairs that the two
    // settings do not affect each other.
    const struct { int sound, music; } cases[] = {{0, 0}, {1, 0}, {0, 1}, {2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.music));
        prefs().SetInt(PrefKeys::sound, c.sound);
        prefs().SetInt(PrefKeys::music, c.music);
        Open();
        EXPECT_EQ(screen->sound_source->mute, c.sound != 0);
        EXPECT_EQ(screen->music_source->mute, c.music != 0);
        LoadAndSettle(engine.BuildIndexOf("MainMenu"));
    }
}

TEST_F(BicycleSelectionTest, EveryEventClicksOnTheSoundSource) {
    Open();
    screen->bikeSelectionEvents(2);
    screen->unlockBikeEvents(0);
    screen->btnEvent("nothing");
    // Exactly three: opening the screen makes no click, and an unknown command still makes one.
    EXPECT_EQ(clicks(), 3);
    EXPECT_EQ(screen->sound_source->oneShots.back().clip, screen->button);
}

TEST_F(BicycleSelectionTest, SelectionOutsideTheFourBikesChangesOnlyTheSprites) {
    Open();
    screen->bikeSelectionEvents(2);
    const std::vector<float> bars = Bars();
    const std::string price = screen->texts[1]->text;
    GameObject* focus = focused();
    const int clicksBefore = clicks();

    // 4 is the first index past the end. No bike matches it, so all four sprites go to their
    // unpressed look, while the bike, bars, price and focus stay as bike 2 left them.
    screen->bikeSelectionEvents(4);
    EXPECT_EQ(Sprites(),
              (std::vector<std::string>{"unpressed0", "unpressed1", "unpressed2", "unpressed3"}));
    EXPECT_EQ(ActiveBike(), 2);
    EXPECT_EQ(Bars(), bars);
    EXPECT_EQ(screen->texts[1]->text, price);
    EXPECT_EQ(focused(), focus);
    EXPECT_EQ(clicks(), clicksBefore + 1);
}

TEST_F(BicycleSelectionTest, LockedSelectionShowsOnlyTheBuyControlAndFocusFollowsTheStoredBike) {
    // Only the choice is stored, not the ownership, so the screen opens on a bike that is still
    // locked.
    prefs().SetInt(PrefKeys::currentPlayer, 2);
    Open();
    EXPECT_EQ(ActiveBike(), 2);
    EXPECT_EQ(screen->texts[1]->text, "1000");
    ExpectBars(Bars(), 0.6f);

    screen->bikeSelectionEvents(3);
    EXPECT_TRUE(screen->btns[1]->activeSelf());
    EXPECT_FALSE(screen->btns[0]->activeSelf()) << "a locked bike cannot be ridden";
    EXPECT_EQ(screen->texts[1]->text, "2000");
    ExpectBars(Bars(), 0.9f);
    // Looking at bike 3 leaves the focus on the button of the stored bike 2; the call for bike 1
    // below moves it.
    EXPECT_EQ(focused(), &screen->bike_selection_btns[2]->gameObject());

    screen->unlockBikeEvents(1);
    EXPECT_FALSE(screen->btns[0]->activeSelf()) << "bike 1 is still locked";
    EXPECT_TRUE(screen->btns[1]->activeSelf());
    ExpectBars(Bars(), 0.3f);
    EXPECT_EQ(focused(), &screen->bike_selection_btns[1]->gameObject());
}

TEST_F(BicycleSelectionTest, PlayLoadsModeSelectionByNameAndBackTheMainMenu) {
    prefs().SetInt(UnlockBikeKey(1), 1);  // only an owned bike is ridden
    Open();
    screen->unlockBikeEvents(1);
    screen->btnEvent("play");
    StepFrames(2);
    // Not in this build list: the engine logs it and the screen stays.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ModeSelection"));
    EXPECT_EQ(engine.ActiveScene().name(), "Bikes");
    EXPECT_EQ(prefs().GetInt(PrefKeys::currentPlayer), 1);
    EXPECT_EQ(screen->current_player, 1);

    // The same screen is used again: a failed load must not leave it refusing the next play.
    engine.AddScene("ModeSelection", [](Scene& s) { s.CreateRoot("Modes"); });
    screen->btnEvent("play");
    StepFrames(2);
    EXPECT_EQ(engine.ActiveScene().name(), "ModeSelection");

    Open();
    EXPECT_EQ(ActiveBike(), 1) << "the stored bike is shown again";
    screen->btnEvent("back");
    StepFrames(2);
    EXPECT_EQ(engine.ActiveScene().name(), "MainMenu");
}

TEST_F(BicycleSelectionTest, ShortArraysAreLoggedByNameInsteadOfCrashing) {
    tweak = [](BicycleSelection& bs) {
        // Valid indices are now 0 to 1 for prices, 0 for buttons and 0 to 2 for unpressed sprites,
        // so bike 3 is past all three arrays and bike 2 past the first two.
        bs.bike_prices.resize(2);
        bs.bike_selection_btns.resize(1);
        bs.unpressed_sprite.resize(3);
    };
    prefs().SetInt(PrefKeys::playerCash, 5000);
    Open();
    screen->bikeSelectionEvents(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unpressed_sprite[3]"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bike_prices[3]"));
    screen->unlockBikeEvents(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bike_selection_btns[2]"));
    screen->btnEvent("buy");
    // 5000 would cover the 1000 that the full table asks for bike 2, so the refusal comes from the
    // missing price and not from a lack of cash.
    EXPECT_EQ(cash(), 5000) << "no price, no purchase";
    EXPECT_EQ(ActiveBike(), 2);
}

}  // namespace
}  // namespace cl
