#include <gtest/gtest.h>

#include "ads/PluginsInitialization.h"
#include "menus/VehicleSelection.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "support/GameScenes.h"

namespace cl {
namespace {

using PrefKeys::VehicleKey;

// The showroom on the test content's four trains, priced 0, 1000, 2000 and 3000.
class VehicleSelectionTest : public testing::MenuTest {
protected:
    VehicleSelectionTest() {
        onSceneBuilt = [this](int buildIndex, Scene& s) {
            if (buildIndex == kVehicleSelection) {
                screen = testing::FindInScene<VehicleSelection>(s);
            }
        };
        AddRunState();
    }

    [[nodiscard]] int cash() { return prefs().GetInt(PrefKeys::PlayerCash); }
    [[nodiscard]] bool LockMark(int i) const {
        return screen->vehicles_images[size_t(i)]->GetChild(1)->activeSelf();
    }
    // The slider panel carries both looks as children, 1 for a locked train and 2 for an owned
    // one, and tests check the pair so that both cannot be active at once.
    [[nodiscard]] bool PanelLocked() const { return screen->slider->GetChild(1)->activeSelf(); }
    [[nodiscard]] bool PanelOwned() const { return screen->slider->GetChild(2)->activeSelf(); }
    [[nodiscard]] bool Shown(const Ref<GameObject>& go) const { return go->activeSelf(); }
    // Selects before buying, because the buy command carries no index and acts on the selected
    // train.
    void Buy(int vehicle) {
        screen->vehicleBtnAction(vehicle);
        screen->btnEvents("buy");
    }

    Ref<VehicleSelection> screen;
};

TEST_F(VehicleSelectionTest, FreshStoreCreatesCashAndOwnsTheFirstTrain) {
    LoadAndSettle(kVehicleSelection);

    EXPECT_TRUE(prefs().HasKey(PrefKeys::PlayerCash));
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(prefs().GetInt(VehicleKey(0)), 1);
    EXPECT_EQ(screen->currentSelectedVehicle(), 0);
    EXPECT_EQ(screen->your_cash->text, "0");
    EXPECT_EQ(screen->vehicle_cash->text, "0");
    EXPECT_FALSE(PanelLocked());
    EXPECT_TRUE(PanelOwned());
    EXPECT_FALSE(LockMark(0));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(LockMark(i)) << i;
    }
    for (const auto& thumbnail : screen->vehicles_images) {
        EXPECT_FALSE(thumbnail->GetChild(0)->activeSelf());
    }
    EXPECT_FALSE(Shown(screen->VideoNotAvailableScreen));
    EXPECT_FALSE(Shown(screen->NotEnoughCashScreen));
}

TEST_F(VehicleSelectionTest, SelectingShowsPriceBarsAndLockedPanel) {
    LoadAndSettle(kVehicleSelection);
    screen->vehicleBtnAction(2);
    EXPECT_EQ(screen->currentSelectedVehicle(), 2);
    EXPECT_EQ(screen->vehicle_cash->text, "2000");
    EXPECT_FLOAT_EQ(screen->acceleration->fillAmount, content.catalogue.trains[2].acceleration);
    EXPECT_FLOAT_EQ(screen->suspension->fillAmount, content.catalogue.trains[2].suspension);
    EXPECT_TRUE(PanelLocked());
    EXPECT_FALSE(PanelOwned());
    // The panel slides along x under the thumbnail and keeps its height.
    const glm::vec3 panel = screen->slider->transform().localPosition();
    EXPECT_EQ(screen->targetPosition(), glm::vec3(400.0f, panel.y, panel.z));

    screen->watchVideoToUnlockVehicle(3);
    EXPECT_TRUE(log.Contains("XXX:3"));
    EXPECT_EQ(screen->targetPosition(), glm::vec3(600.0f, 17.0f, 0.0f));
    EXPECT_EQ(ads().CountCalls("show-video"), 0);
}

TEST_F(VehicleSelectionTest, TrainsAreBoughtOnlyAfterTheirPredecessor) {
    prefs().SetInt(PrefKeys::PlayerCash, 100000);
    LoadAndSettle(kVehicleSelection);
    // Train 2 fails because train 1 is not owned, and train 0 because it has no predecessor. The
    // 100000 in cash rules out the price as the cause.
    for (int vehicle : {2, 0}) {
        SCOPED_TRACE(vehicle);
        Buy(vehicle);
        EXPECT_TRUE(Shown(screen->unlock_previous_panel));
        EXPECT_EQ(cash(), 100000);
        EXPECT_FALSE(Shown(screen->NotEnoughCashScreen));
        screen->btnEvents("cross");
        EXPECT_FALSE(Shown(screen->unlock_previous_panel));
    }
    EXPECT_EQ(prefs().GetInt(VehicleKey(2)), 0);

    // An index past the row has nothing to buy, even with the last train owned.
    prefs().SetInt(VehicleKey(3), 1);
    screen->unlockVehicle(4);
    EXPECT_TRUE(Shown(screen->unlock_previous_panel));
    EXPECT_FALSE(prefs().HasKey(VehicleKey(4)));
    EXPECT_EQ(cash(), 100000);
}

TEST_F(VehicleSelectionTest, CashEqualToThePriceBuysAndLeavesNothing) {
    // One short of train 1's price of 1000, so this pins the lower side of the comparison.
    prefs().SetInt(PrefKeys::PlayerCash, 999);
    LoadAndSettle(kVehicleSelection);
    Buy(1);
    EXPECT_TRUE(Shown(screen->NotEnoughCashScreen));
    EXPECT_EQ(prefs().GetInt(VehicleKey(1)), 0);
    EXPECT_EQ(cash(), 999);
    screen->CloseNotEnoughCashScreen();

    // Cash changes in the preferences while the screen is open, so the purchase has to read the
    // stored balance, not one remembered from the load.
    prefs().SetInt(PrefKeys::PlayerCash, 1000);
    Buy(1);
    EXPECT_FALSE(Shown(screen->NotEnoughCashScreen));
    EXPECT_EQ(prefs().GetInt(VehicleKey(1)), 1);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(screen->your_cash->text, "0");
    EXPECT_FALSE(LockMark(1));
    EXPECT_EQ(screen->set_vehicle_cash[1], 0);
    EXPECT_TRUE(log.Contains("In Buy calling"));
}

TEST_F(VehicleSelectionTest, BuyingTheLastTrainRecordsThatAllAreOwned) {
    // Exactly the sum of the prices, 1000 + 2000 + 3000, so the balance runs 5000, 3000, 0 and the
    // last purchase ends at nothing.
    prefs().SetInt(PrefKeys::PlayerCash, 6000);
    LoadAndSettle(kVehicleSelection);
    Buy(1);
    Buy(2);
    EXPECT_FALSE(prefs().HasKey(PrefKeys::UnlockVehicles));
    Buy(3);
    EXPECT_EQ(prefs().GetInt(PrefKeys::UnlockVehicles), 1);
    EXPECT_EQ(cash(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(LockMark(i)) << i;
    }
}

TEST_F(VehicleSelectionTest, EachCompletedCashVideoPaysExactlyFiveHundred) {
    prefs().SetInt(PrefKeys::PlayerCash, 20);
    InitialiseAds();
    ads().script.video = AdScript::Video::Twice;
    LoadAndSettle(kVehicleSelection);
    EXPECT_EQ(ads().CountCalls("load-video"), 1);

    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE(video);
        screen->btnEvents("videoCash");
        EXPECT_FALSE(PluginsInitialization::isRewarded);
        StepSeconds(ads().script.videoSeconds + 0.5f);
        EXPECT_EQ(cash(), 20 + 500 * video);
        EXPECT_EQ(screen->your_cash->text, std::to_string(20 + 500 * video));
    }
    EXPECT_EQ(ads().CountCalls("show-video"), 2);
    EXPECT_EQ(ads().calls().back().placeholder, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Debug, "VideoCash"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "VideoCash")) << "a video is no problem";
}

TEST_F(VehicleSelectionTest, CashVideoUninitialisedOnlyClearsTheFlag) {
    LoadAndSettle(kVehicleSelection);
    // Set beforehand so that the clearing can be seen; starting from false, the check below would
    // pass even if nothing happened.
    PluginsInitialization::isRewarded = true;
    screen->btnEvents("videoCash");
    StepSeconds(4.0f);
    EXPECT_EQ(ads().CountCalls("show-video"), 0);
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    EXPECT_EQ(cash(), 0);
    EXPECT_FALSE(Shown(screen->VideoNotAvailableScreen));
}

TEST_F(VehicleSelectionTest, CashRewardSaturatesAtTheLimit) {
    // Adding 500 would pass the largest 32-bit value by 400, so the sum must be clamped and not
    // wrap to a negative balance.
    prefs().SetInt(PrefKeys::PlayerCash, INT32_MAX - 100);
    LoadAndSettle(kVehicleSelection);
    screen->GetCashReward();
    EXPECT_EQ(cash(), INT32_MAX);
}

TEST_F(VehicleSelectionTest, PlayHandsTheTrainOnAndReopeningPreselectsIt) {
    prefs().SetInt(PrefKeys::PlayerCash, 1000);
    LoadAndSettle(kVehicleSelection);
    Buy(1);
    screen->btnEvents("play");
    EXPECT_EQ(prefs().GetInt(PrefKeys::currentVehicle), 1);
    EXPECT_EQ(SceneController::instance->vehicleNumber, 1);
    StepFrames(2);
    EXPECT_EQ(activeIndex(), kVehicleSelection + 1);

    // The second load builds the screen with the price 1000 again, so the 0 shown below comes from
    // the stored ownership, and the selection from the stored index.
    LoadAndSettle(kVehicleSelection);
    EXPECT_EQ(screen->currentSelectedVehicle(), 1);
    EXPECT_EQ(screen->vehicle_cash->text, "0");
    EXPECT_TRUE(PanelOwned());
}

TEST_F(VehicleSelectionTest, BackGoesOneBuildIndexBack) {
    LoadAndSettle(kVehicleSelection);
    screen->btnEvents("back");
    StepFrames(2);
    EXPECT_EQ(activeIndex(), kVehicleSelection - 1);
    EXPECT_FALSE(prefs().HasKey(PrefKeys::currentVehicle));
}

TEST_F(VehicleSelectionTest, CommandsLogTheFocusedWidgetFirst) {
    LoadAndSettle(kVehicleSelection);
    GameObject* focused = engine.CreateObject("VideoVehicleButton");
    engine.System<UiSystem>().SetSelectedGameObject(focused);
    // Drops the lines written during loading, so the count of three holds: the known command logs
    // the focused object and its own line, the unknown one just the focused object.
    log.Clear();
    screen->btnEvents("videoVehicle");
    screen->btnEvents("no such command");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].text, "VideoVehicleButton (GameObject)");
    EXPECT_EQ(log.Lines()[1].text, "Excuse");
    EXPECT_EQ(log.Lines()[2].text, "VideoVehicleButton (GameObject)");
}

TEST_F(VehicleSelectionTest, CameraGlidesOneUnitPerFrameAndThePanelEasesByFrameTime) {
    LoadAndSettle(kVehicleSelection);
    StepFrames(1);
    screen->vehicleBtnAction(3);  // the camera's spot before the fourth model; panel target x 600
    auto& camera = screen->main_camera->transform();
    auto& panel = screen->slider->transform();
    const float panelStart = panel.localPosition().x;
    const float cameraStart = camera.position().x;
    const float spot = screen->vehicles3d[3]->transform().position().x;
    ASSERT_GT(spot - cameraStart, 5.0f);

    StepFrames(1, 0.1f);
    EXPECT_FLOAT_EQ(camera.position().x, cameraStart + 1.0f);
    EXPECT_FLOAT_EQ(panel.localPosition().x, panelStart + (600.0f - panelStart) * 0.25f);
    StepFrames(4, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(camera.position().x, cameraStart + 5.0f)
        << "the step does not follow the frame time";
    StepFrames(int(spot - cameraStart) + 10);
    EXPECT_FLOAT_EQ(camera.position().x, spot) << "it lands on the model and stays";
}

TEST_F(VehicleSelectionTest, IndexPastTheArraysIsLoggedAndTheSelectionStays) {
    prefs().SetInt(PrefKeys::currentVehicle, 9);  // a train this scene does not have
    LoadAndSettle(kVehicleSelection);
    EXPECT_EQ(screen->currentSelectedVehicle(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "currentVehicle"));

    screen->vehicleBtnAction(1);
    // Cuts the price list down to train 0 while train 1 stays selected, so the buy command meets
    // an index its array no longer covers.
    screen->set_vehicle_cash.resize(1);
    log.Clear();
    screen->vehicleBtnAction(-1);
    screen->btnEvents("buy");  // train 1's price entry is gone
    EXPECT_TRUE(log.Contains(LogLevel::Error, "set_vehicle_cash"));
    EXPECT_EQ(screen->currentSelectedVehicle(), 1);
    EXPECT_EQ(prefs().GetInt(VehicleKey(1)), 0);
}

}  // namespace
}  // namespace cl
