#pragma once
// Scenes built by the game's own builders (src/content) on the small test content in
// tests/data/content: three environments along one straight line "Line" (stops at 150 and 450;
// environment 3 without traffic), four 100 s levels, a train with two riders and four trains in
// the catalogue. A test changes the data, never the scene's make-up.
//
//   LevelSceneTest t;  LoadLevel(spec) edits a copy of the content as the description says, loads
//   the level scene through the build list and runs its first frame; level() holds the built parts.
//
// spec.levels lists step names per level: "DrivingTask<n>" and "PickingTask<n>", in the order the
// builder names them, are a drive to stop 1 (the first step of a level starts the train on "Line"
// at 50) and a stop at stop 1; any other name is a character slot of that name. Tables shorter
// than the levels (envNoForEachLevel, levelTime) are cut in the built sequencer, as a damaged
// scene would have them. spec.extend runs after the build, before the scene goes live.

#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "content/Content.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/ads/AdService.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "run/PlayerController.h"
#include "run/SceneController.h"
#include "support/EngineFixture.h"

namespace cl::testing {

inline constexpr int kLoadingSceneIndex = 4;
inline constexpr int kLevelSceneIndex = 5;

// The folder of the small test content.
[[nodiscard]] std::string TestContentDir();
// Loads and validates a content folder; every fault fails the calling test.
[[nodiscard]] content::Content LoadContentOrFail(const std::string& dir);

struct LevelScene;

struct LevelSceneSpec {
    std::vector<std::vector<std::string>> levels;  // empty: the test content's levels
    std::vector<int> envNoForEachLevel;            // empty: the content's environments
    std::vector<float> levelTime;                  // empty: the content's times
    // The run state's values when the level loads.
    int currentLevel = 1;
    int vehicleNumber = 0;
    bool isPressureBrake = true;
    // The player presses GO on the objective card as the level loads, so the level's clock
    // runs with the time since load; false leaves the card up.
    bool readObjective = true;
    // Any other change of the data, made after the ones above.
    std::function<void(content::Content&)> edit;
    std::function<void(LevelScene&)> extend;
};

// The parts of the built level scene. Handles read as empty once the scene is unloaded.
struct LevelScene {
    Scene* scene = nullptr;
    Ref<SceneController> run;
    Ref<GameController> game;
    Ref<LevelsController> levels;
    std::vector<Ref<GameObject>> levelObjects;              // level n is element n - 1
    std::vector<std::vector<Ref<GameObject>>> stepObjects;  // per level, in child order
    std::vector<Ref<GameObject>> environments;
    std::vector<MaterialPtr> skies;
    Ref<StarController> stars;
    Ref<GameObject> starRow;  // in the level-complete screen: 3 slots, each with its star image
    Ref<Timer> timer;
    Ref<Text> countdownText;
    Ref<PlayerController> player;
    Ref<GameObject> train;
    MaterialPtr trainMaterial;
    Ref<VehicleCamera> camera;

    Ref<LevelsUIManager> ui;
    std::vector<Ref<GameObject>> canvases;  // the interface's canvases
    Ref<GameObject> hud;                    // the driving controls
    // The screen object of each ScreenName (index = value; none has no object).
    std::vector<Ref<GameObject>> screens;
    std::vector<Ref<Text>> endScreenTimeTexts;  // level complete, last level, time's up, game over
    Ref<Text> gameOverText;
    Ref<Slider> speedSlider;
    Ref<Slider> turnSlider;
    Ref<Text> speedText;
    Ref<Button> openDoorButton;
    Ref<Button> closeDoorButton;

    Ref<SoundManager> sound;
    Ref<AudioSource> soundSource;  // SoundAudioSource: the event clips
    Ref<AudioSource> brakeSource;
    Ref<AudioSource> engineSource;
    Ref<AudioSource> trafficSource;
    Ref<AudioSource> musicSource;

    [[nodiscard]] GameObject* Screen(ScreenName name) const { return screens[size_t(name)].Get(); }
    [[nodiscard]] bool Showing(ScreenName name) const {
        GameObject* s = Screen(name);
        return s != nullptr && s->activeInHierarchy();
    }
    [[nodiscard]] GameObject* Step(int level, int index) const {
        return stepObjects[size_t(level - 1)][size_t(index)].Get();
    }
};

// The first T in the scene's objects, inactive ones included; nullptr when there is none.
template <class T>
[[nodiscard]] T* FindInScene(Scene& scene) {
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (T* t = scene.GetRoot(i)->GetComponentInChildren<T>(true)) {
            return t;
        }
    }
    return nullptr;
}

// The parts of a level scene built by the game's level builder (the scene need not be live).
[[nodiscard]] LevelScene FindLevelParts(Scene& scene);

// The main menu's sound manager and the volume sliders of its settings screen.
struct MenuSound {
    Ref<SoundManager> sound;
    Ref<Slider> soundsSlider;
    Ref<Slider> musicSlider;
};

// The engine fixture with the game's build list on the test content.
class GameSceneTest : public EngineTest {
protected:
    // The whole build list, or only the named scenes (in the order given), for a test that needs
    // a scene to be missing from the list.
    GameSceneTest();
    explicit GameSceneTest(const std::vector<std::string>& scenes);

    [[nodiscard]] PrefStore& prefs() { return engine.System<PrefStore>(); }
    [[nodiscard]] SimulatedAdService& ads() { return Ads(engine); }
    // The ad service initialised and the start-up flag set, as after a successful start-up.
    void InitializeAds();
    // The run state the menus set up, in the scene that survives every load (made once).
    SceneController& RunState();
    // Loads the main menu through the build list and runs its first frame.
    MenuSound LoadMainMenuSound();

    // The data the scenes are built from; a test may change it before a scene loads.
    content::Content content;
    // Called when a scene of the build list has been built, before it goes live.
    std::function<void(int buildIndex, Scene&)> onSceneBuilt;
};

// The menus of the build list on the test content, with the run state in place.
class MenuTest : public GameSceneTest {
protected:
    using GameSceneTest::GameSceneTest;
    static constexpr int kStartUp = 0, kMainMenu = 1, kVehicleSelection = 2, kLevelSelection = 3,
                         kLoading = 4, kLevel = 5, kBicycleSelection = 6, kModeSelection = 7;

    // Makes the advertising service report success the way the game does: a
    // PluginsInitialization listens, the service is initialised, frames pass until the flag is up.
    void InitialiseAds();
    // Puts the run singleton in the current scene (it survives every load from then on).
    void AddRunState() { RunState(); }
    // Loads a build index and steps until the load and the first frame have run.
    void LoadAndSettle(int buildIndex);
    // Lines of the captured log whose text is exactly `text`.
    [[nodiscard]] int CountExact(std::string_view text) const;
    // Build index of the active scene.
    [[nodiscard]] int activeIndex() { return engine.ActiveSceneIndex(); }
    // The first T of the active scene.
    template <class T>
    [[nodiscard]] T* Find() {
        return FindInScene<T>(engine.ActiveScene());
    }
};

class LevelSceneTest : public GameSceneTest {
protected:
    LevelSceneTest();

    // Loads the level scene through the build list and runs its first frame (dt 0): every
    // component has woken and started, the first step is running.
    LevelScene& LoadLevel(LevelSceneSpec spec = {});
    // Reloads the level scene (a new run of the level) with the last LoadLevel's description and
    // runs its first frame.
    LevelScene& ReloadLevel();
    [[nodiscard]] LevelScene& level() { return level_; }
    // Steps frames of dt until the level's clock reaches `seconds` (or the game is paused and it
    // cannot).
    void StepUntilLevelTime(float seconds, float dt = 1.0f / 60.0f);

    content::Content shipped_;  // the test content as loaded
    LevelSceneSpec spec_;
    LevelScene level_;
};

}  // namespace cl::testing
