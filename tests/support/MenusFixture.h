#pragma once
// Fixture for the menu and advertising tests: the engine fixture plus the preference store, the
// simulated advertising service and a build list of six tiny scenes in the game's order.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"
#include "support/EngineFixture.h"

namespace cl {
class VehicleSelection;
}

namespace cl::testing {
inline namespace handbuilt {

class MenuTest : public EngineTest {
protected:
    static constexpr int kStartUp = 0, kMainMenu = 1, kVehicleSelection = 2, kLevelSelection = 3,
                         kLoading = 4, kLevel = 5;
    static constexpr std::array<const char*, 6> kSceneNames = {
        "StartUp", "MainMenu", "VehicleSelection", "LevelSelection", "Loading", "Level"};

    PrefStore& prefs() { return engine.System<PrefStore>(); }
    SimulatedAdService& ads() { return Ads(engine); }

    // Makes the advertising service report success the way the game does: a
    // PluginsInitialization listens, the service is initialised, frames pass until the flag is up.
    void InitialiseAds();

    // Adds the six scenes to the build list. Each builds what `scenes[i]` says when it is loaded
    // (tests may change a builder before its scene loads); every scene also gets a root object
    // named after it, so the active scene can be recognised.
    void AddBuildList();
    // Builders of the build list, by index; empty ones build only the named root.
    std::array<SceneBuilder, 6> scenes;

    // Puts the run singleton in the current scene (it survives every load from then on).
    void AddRunState();

    // Loads a build index and steps until the load and the first frame have run.
    void LoadAndSettle(int buildIndex);

    // Lines of the captured log whose text is exactly `text`.
    [[nodiscard]] int CountExact(std::string_view text) const;

    // Build index of the active scene.
    [[nodiscard]] int activeIndex() { return engine.ActiveSceneIndex(); }
};

// A vehicle selection screen of `prices.size()` trains under `parent`: thumbnails with their two
// children, showroom models 10 units apart on x, a panel whose child 0 holds the price label, the
// four bars and the message panels. Panel positions are 200 units apart; specifications rise by
// 0.1 per train.
VehicleSelection* BuildVehicleScreen(GameObject& parent, const std::vector<int>& prices);

}  // namespace handbuilt
}  // namespace cl::testing
