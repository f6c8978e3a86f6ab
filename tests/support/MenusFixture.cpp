/*
 * Helpers behind the menu tests: they bring advertising up, register the scene chain, load scenes
 * by index, count log lines and assemble a vehicle selection screen by hand. Scene content comes
 * from the fixture's builder array, which is read when a scene loads and not when it is
 * registered. InitialiseAds and LoadAndSettle check their result with fatal assertions, which end
 * the helper but not the test that called it.
 */
#include "support/MenusFixture.h"

#include "ads/PluginsInitialization.h"
#include "menus/VehicleSelection.h"
#include "platform/ui/Ui.h"
#include "run/SceneController.h"

namespace cl::testing {
inline namespace handbuilt {

// The listener object is created first and kept across scene loads, so it is present when the
// service reports back. With the delay at zero, ten frames are the limit for the flag to rise.
void MenuTest::InitialiseAds() {
    GameObject* go = engine.CreateObject("AdsStartUp");
    go->AddComponent<PluginsInitialization>();
    engine.DontDestroyOnLoad(*go);
    ads().script.initDelay = 0.0f;
    ads().Initialize(true);
    for (int i = 0; i < 10 && !PluginsInitialization::isPluginInitialized; ++i) {
        StepFrames(1);
    }
    ASSERT_TRUE(PluginsInitialization::isPluginInitialized);
}

void MenuTest::AddBuildList() {
    for (int i = 0; i < int(kSceneNames.size()); ++i) {
        // The lambda captures the fixture by pointer and the index by value, so scenes must not
        // load after the fixture is gone.
        engine.AddScene(kSceneNames[size_t(i)], [this, i](Scene& scene) {
            scene.CreateRoot(kSceneNames[size_t(i)]);
            if (scenes[size_t(i)]) {
                scenes[size_t(i)](scene);
            }
        });
    }
}

void MenuTest::AddRunState() {
    engine.CreateObject("SceneController")->AddComponent<SceneController>();
}

void MenuTest::LoadAndSettle(int buildIndex) {
    ASSERT_TRUE(engine.LoadScene(buildIndex));
    StepFrames(2);
    ASSERT_EQ(activeIndex(), buildIndex);
}

int MenuTest::CountExact(std::string_view text) const {
    int n = 0;
    for (const auto& line : log.Lines()) {
        n += line.text == text ? 1 : 0;
    }
    return n;
}

VehicleSelection* BuildVehicleScreen(GameObject& parent, const std::vector<int>& prices) {
    GameObject* root = parent.AddChild("VehicleScreen");
    auto* screen = root->AddComponent<VehicleSelection>();
    screen->your_cash = root->AddChild("YourCash")->AddComponent<Text>();
    screen->vehicle_cash = root->AddChild("VehicleCash")->AddComponent<Text>();
    screen->acceleration = root->AddChild("Acceleration")->AddComponent<Image>();
    screen->power = root->AddChild("Power")->AddComponent<Image>();
    screen->braking = root->AddChild("Braking")->AddComponent<Image>();
    screen->suspension = root->AddChild("Suspension")->AddComponent<Image>();
    GameObject* slider = root->AddChild("Slider");
    slider->transform().SetLocalPosition({0.0f, -40.0f, 0.0f});
    // Child order matters: the price label's holder has to stay child 0, so add new children of
    // the panel after it.
    slider->AddChild("PriceTag")->AddChild("Price")->AddComponent<Text>();
    slider->AddChild("Locked");
    slider->AddChild("Unlocked");
    screen->slider = slider;
    screen->main_camera = root->AddChild("ShowroomCamera");
    screen->unlock_previous_panel = root->AddChild("UnlockPrevious");
    screen->VideoNotAvailableScreen = root->AddChild("VideoNotAvailable");
    screen->NotEnoughCashScreen = root->AddChild("NotEnoughCash");
    screen->set_vehicle_cash = prices;
    GameObject* row = root->AddChild("Thumbnails");
    GameObject* showroom = root->AddChild("Showroom");
    // One pass adds one entry to each list, so index i means the same train in all of them. Train
    // 2 gets panel position 400, specifications of about 0.2, 0.21, 0.22 and 0.23, and a model at
    // x 20. An empty price list leaves the lists empty.
    for (size_t i = 0; i < prices.size(); ++i) {
        const float f = float(i);
        screen->slider_position.push_back(200.0f * f);
        screen->vehicle_specification.push_back(
            {0.1f * f, 0.1f * f + 0.01f, 0.1f * f + 0.02f, 0.1f * f + 0.03f});
        GameObject* thumbnail = row->AddChild("Thumbnail" + std::to_string(i));
        thumbnail->AddChild("Highlight");
        thumbnail->AddChild("Lock");
        screen->vehicles_images.emplace_back(thumbnail);
        GameObject* model = showroom->AddChild("Train" + std::to_string(i));
        model->transform().SetLocalPosition({10.0f * f, 0.0f, 0.0f});
        screen->vehicles3d.emplace_back(model);
    }
    return screen;
}

}  // namespace handbuilt
}  // namespace cl::testing
