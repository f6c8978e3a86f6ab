#include "play/MenuKeys.h"

#include <string_view>

#include "platform/ui/Ui.h"
#include "play/Controls.h"

namespace cl::play {

namespace {

// One screen of a menu scene: while `screen` is active in the scene it is the one on top (the
// layers of a scene are listed top first), and the keys press its buttons. An empty button means
// the key does nothing on that screen.
struct Layer {
    std::string_view scene;
    std::string_view screen;
    std::string_view back;
    std::string_view confirm;
};

constexpr Layer kLayers[] = {
    // No way back from the consent screen: the game starts only once the player agrees.
    {"StartUp", "Canvas/UserConsent", "", "Canvas/UserConsent/AgreeButton"},

    {"MainMenu", "Canvas/ExitScreen", "Canvas/ExitScreen/ExitNo", "Canvas/ExitScreen/ExitYes"},
    {"MainMenu", "Canvas/SettingScreen", "Canvas/SettingScreen/CloseSettings",
     "Canvas/SettingScreen/CloseSettings"},
    // Back from the main menu asks whether to leave, as the Exit button does.
    {"MainMenu", "Canvas/MainMenu", "Canvas/MainMenu/ExitButton", "Canvas/MainMenu/PlayButton"},

    {"VehicleSelection", "Canvas/NotEnoughCashScreen", "Canvas/NotEnoughCashScreen/CloseNotEnough",
     "Canvas/NotEnoughCashScreen/CloseNotEnough"},
    {"VehicleSelection", "Canvas/VideoNotAvailableScreen",
     "Canvas/VideoNotAvailableScreen/CloseNoVideo", "Canvas/VideoNotAvailableScreen/CloseNoVideo"},
    {"VehicleSelection", "Canvas/UnlockPreviousPanel", "Canvas/UnlockPreviousPanel/CrossButton",
     "Canvas/UnlockPreviousPanel/CrossButton"},
    {"VehicleSelection", "Canvas", "Canvas/BackButton", "Canvas/VehiclePlayButton"},

    {"LevelSelection", "Canvas/VideoNotAvailableScreen", "Canvas/VideoNotAvailableScreen/Close",
     "Canvas/VideoNotAvailableScreen/Close"},
    {"LevelSelection", "Canvas", "Canvas/BackButton", "Canvas/LevelPlayButton"},

    {"BicycleSelection", "Canvas/CashNotEnough", "Canvas/CashNotEnough/OkButton",
     "Canvas/CashNotEnough/OkButton"},
    {"BicycleSelection", "Canvas", "Canvas/BackButton", "Canvas/PlayBikeButton"},

    {"ModeSelection", "Canvas", "Canvas/BackButton", "Canvas/TrainMode"},
};

bool ActiveAt(Scene& scene, std::string_view path) {
    const GameObject* go = scene.Find(path);
    return go != nullptr && go->activeInHierarchy();
}

// The screen on top in the active scene, or nullptr when the scene shows no menu screen.
const Layer* TopLayer(Engine& engine) {
    Scene& scene = engine.ActiveScene();
    for (const Layer& layer : kLayers) {
        if (layer.scene == scene.name() && ActiveAt(scene, layer.screen)) {
            return &layer;
        }
    }
    return nullptr;
}

// The button at `path` when a press on it would act now: active and interactable.
std::string Pressable(Engine& engine, std::string_view path) {
    if (path.empty()) {
        return {};
    }
    GameObject* go = engine.ActiveScene().Find(path);
    const Button* b =
        go != nullptr && go->activeInHierarchy() ? go->GetComponent<Button>() : nullptr;
    return b != nullptr && b->enabled() && b->interactable ? std::string(path) : std::string();
}

}  // namespace

std::string BackTarget(Engine& engine) {
    const Layer* layer = TopLayer(engine);
    return layer != nullptr ? Pressable(engine, layer->back) : std::string();
}

std::string ConfirmTarget(Engine& engine) {
    const Layer* layer = TopLayer(engine);
    return layer != nullptr ? Pressable(engine, layer->confirm) : std::string();
}

bool Back(Engine& engine) {
    const std::string target = BackTarget(engine);
    return !target.empty() && ClickByName(engine, target);
}

bool Confirm(Engine& engine) {
    const std::string target = ConfirmTarget(engine);
    return !target.empty() && ClickByName(engine, target);
}

}  // namespace cl::play
