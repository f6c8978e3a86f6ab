#pragma once
// A level scene built in code: the hub with its environments and skies, the sequencer with its
// level and step objects, the in-level interface with every screen, the timer and star rating, the
// train's livery, the camera and the sound manager with its sources and clips, all on the build
// list at the level scene's index (5) behind a start-up, menu and loading chain.
//
//   LevelSceneTest fixture;  LoadLevel(spec) loads it and runs its first frame;
//   level().ui->Pause(); StepSeconds(2); ... assert on objects, prefs and log lines.
//
// Step objects are plain named objects; spec.onStep can put components on them (the train's
// helpers use it for their task components) and spec.extend can add anything else before the
// scene goes live.

#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/ads/AdService.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "run/GameController.h"
#include "run/PlayerController.h"
#include "run/SceneController.h"
#include "support/EngineFixture.h"

namespace cl::testing {
inline namespace handbuilt {

inline constexpr int kLoadingSceneIndex = 4;
inline constexpr int kLevelSceneIndex = 5;

struct LevelScene;

struct LevelSceneSpec {
    // Step object names per level; level n is element n - 1. Default: three levels of one driving
    // and one picking step each.
    std::vector<std::vector<std::string>> levels = {{"DrivingTask1", "PickingTask1"},
                                                    {"DrivingTask1", "PickingTask1"},
                                                    {"DrivingTask1", "PickingTask1"}};
    std::vector<int> envNoForEachLevel;  // empty: 1 for every level
    std::vector<float> levelTime;        // empty: 100 s for every level
    int environments = 3;
    int liveries = 4;
    // The run state's values, applied when the run object is first created.
    int currentLevel = 1;
    int vehicleNumber = 0;
    bool isPressureBrake = true;
    // Called for every step object while the scene is built (not yet live).
    std::function<void(GameObject& step, int level, int stepIndex)> onStep;
    // Called at the end of the build (scene not yet live).
    std::function<void(LevelScene&)> extend;
};

// What the built scene holds. Handles read as empty once the scene is unloaded.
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
    std::vector<Ref<GameObject>> canvases;  // HUD and screens canvases
    Ref<GameObject> hud;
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
    Ref<Slider> soundsSlider;  // on the pause screen
    Ref<Slider> musicSlider;

    [[nodiscard]] GameObject* Screen(ScreenName name) const { return screens[size_t(name)].Get(); }
    [[nodiscard]] bool Showing(ScreenName name) const {
        GameObject* s = Screen(name);
        return s != nullptr && s->activeInHierarchy();
    }
    [[nodiscard]] GameObject* Step(int level, int index) const {
        return stepObjects[size_t(level - 1)][size_t(index)].Get();
    }
};

// The clips the sound manager plays (lengths in seconds).
inline constexpr float kBrakeClipLength = 0.5f;

// Builds the level scene into `scene` (the scene is not live yet).
LevelScene BuildLevelScene(Scene& scene, const LevelSceneSpec& spec);

class LevelSceneTest : public EngineTest {
protected:
    LevelSceneTest();

    // Loads the level scene through the build list and runs its first frame (dt 0): every
    // component has woken and started, the first step is running.
    LevelScene& LoadLevel(LevelSceneSpec spec = {});
    // Reloads the level scene (a new run of the level) with the description of the last LoadLevel and
    // runs its first frame.
    LevelScene& ReloadLevel();
    [[nodiscard]] LevelScene& level() { return level_; }
    [[nodiscard]] PrefStore& prefs() { return engine.System<PrefStore>(); }
    [[nodiscard]] SimulatedAdService& ads() { return Ads(engine); }
    // The ad service initialised and the start-up flag set, as after a successful start-up.
    void InitializeAds();
    // Steps frames of dt until the scaled time since the level loaded reaches `seconds` (or the
    // game is paused and it cannot).
    void StepUntilLevelTime(float seconds, float dt = 1.0f / 60.0f);

    LevelSceneSpec spec_;
    LevelScene level_;
};

}  // namespace handbuilt
}  // namespace cl::testing
