/*
 * Builds a level scene by hand, object by object, and offers a fixture that loads it through a
 * short build list. LoadLevel stores the spec and ReloadLevel loads the Level scene, whose
 * callback runs BuildLevelScene and puts the resulting handles in level_. Inside the builder,
 * parts are made before the managers that refer to them: sound and interface first, then
 * environments, train and camera, and last the game controller with its levels and stars. The run
 * state lives in SceneController::instance and is reused when it already exists.
 */
#include "support/LevelSceneFixture.h"

#include "ads/PluginsInitialization.h"
#include "level_ui/StarRowAnimation.h"

namespace cl::testing {
// GameScenes.cpp defines a LevelSceneTest in cl::testing too. The inline namespace gives the types
// and functions here symbols of their own, while callers still reach them through cl::testing. A
// source that includes both headers would find the shared names ambiguous.
inline namespace handbuilt {

namespace {

GameObject* Child(GameObject* parent, std::string name, bool active = true) {
    GameObject* go = parent->AddChild(std::move(name));
    // The active state is set before the object is returned, so WithComponent adds its component
    // to an object that is already in its final state.
    go->SetActive(active);
    return go;
}

template <class T>
T* WithComponent(GameObject* parent, std::string name, bool active = true) {
    return Child(parent, std::move(name), active)->AddComponent<T>();
}

// Adds the holder to one list and its Text to the other in the same call, so an index means the
// same screen in both. The timer gets the holder objects, while tests read the texts.
Text* TimeTextHolder(GameObject* screen, LevelScene& out, std::vector<Ref<GameObject>>& holders) {
    GameObject* holder = Child(screen, "LevelTime");
    Text* text = WithComponent<Text>(holder, "Value");
    holders.push_back(holder);
    out.endScreenTimeTexts.push_back(text);
    return text;
}

AudioSource* Source(GameObject* parent, std::string name, AudioClipPtr clip = nullptr) {
    auto* s = WithComponent<AudioSource>(parent, std::move(name));
    s->clip = std::move(clip);
    return s;
}

}  // namespace

LevelScene BuildLevelScene(Scene& scene, const LevelSceneSpec& spec) {
    LevelScene out;
    out.scene = &scene;
    const int levelCount = int(spec.levels.size());

    // The run state: created once; a reload keeps the first one (it survives scene loads).
    if (!SceneController::instance) {
        GameObject* runObject = scene.CreateRoot("SceneController");
        auto* run = runObject->AddComponent<SceneController>();
        run->currentLevel = spec.currentLevel;
        run->vehicleNumber = spec.vehicleNumber;
        out.run = run;
    } else {
        // The spec's level and vehicle are not applied on this path; LoadLevel has already written
        // them to the existing run state.
        out.run = SceneController::instance;
    }

    // Sound first, so its volumes are applied before the level's first frame plays anything.
    GameObject* soundObject = scene.CreateRoot("SoundManager");
    auto* sound = soundObject->AddComponent<SoundManager>();
    out.sound = sound;
    sound->AchievementSound = MakeClip("Achievement", 1.0f);
    sound->LevelCompleteClip = MakeClip("LevelComplete", 2.0f);
    sound->LevelFailClip = MakeClip("LevelFail", 2.0f);
    sound->TimesUpClip = MakeClip("TimesUp", 2.0f);
    sound->PressureBrakeClip = MakeClip("PressureBrake", kBrakeClipLength);
    out.soundSource = Source(soundObject, "SoundAudioSource");
    out.brakeSource = Source(soundObject, "PressureBrake");
    auto engineClip = MakeClip("TrainEngine", 2.0f);
    out.engineSource = Source(soundObject, "TrainEngine", engineClip);
    out.engineSource->loop = true;
    out.trafficSource = Source(soundObject, "TrafficAmbiance", MakeClip("Traffic", 10.0f));
    out.musicSource = Source(soundObject, "Music", MakeClip("Music", 60.0f));
    sound->SoundAudioSource = out.soundSource;
    sound->PressureBrakeAudioSource = out.brakeSource;
    sound->TrainEngineAudioSource = out.engineSource;
    sound->TrafficAmbiance = out.trafficSource;
    sound->MusicAudioSource = out.musicSource;
    sound->_AudioSources = {{out.soundSource, 1.0f},
                            {out.brakeSource, 0.8f},
                            {out.engineSource, 0.6f},
                            {out.trafficSource, 0.5f}};
    sound->_MusicAudioSources = {{out.musicSource, 0.7f}};
    sound->isPressureBrake = spec.isPressureBrake;

    // The in-level interface: a HUD canvas, a screens canvas and the manager on its own object.
    GameObject* hud = scene.CreateRoot("HUDCanvas");
    hud->AddComponent<Canvas>();
    GameObject* screensCanvas = scene.CreateRoot("ScreensCanvas");
    screensCanvas->AddComponent<Canvas>()->sortingOrder = 1;
    out.canvases = {hud, screensCanvas};
    // This handle is the whole canvas, doors and signs included. The manager's PlayerUI, set
    // further down, is only the child that holds the sliders and the speed text.
    out.hud = hud;

    GameObject* playerUi = Child(hud, "PlayerUI");
    out.speedSlider = WithComponent<Slider>(playerUi, "SpeedSlider");
    out.speedSlider->maxValue = 10.0f;
    out.turnSlider = WithComponent<Slider>(playerUi, "TurnSlider");
    out.turnSlider->minValue = -1.0f;
    out.turnSlider->maxValue = 1.0f;
    GameObject* yourSpeed = Child(playerUi, "YourSpeedUI");
    out.speedText = WithComponent<Text>(yourSpeed, "SpeedText");
    // The door buttons, the turn sign and the slow-down sign start inactive, so a test that finds
    // one active knows that something switched it on. The arrow images are active themselves but
    // stay hidden under their inactive parent.
    out.openDoorButton = WithComponent<Button>(hud, "OpenDoorButton", false);
    out.closeDoorButton = WithComponent<Button>(hud, "CloseDoorButton", false);
    GameObject* turnAhead = Child(hud, "TurnAheadUI", false);
    GameObject* leftTurn = Child(turnAhead, "LeftTurnImage");
    leftTurn->AddComponent<Image>("arrow-left");
    GameObject* rightTurn = Child(turnAhead, "RightTurnImage");
    rightTurn->AddComponent<Image>("arrow-right");
    GameObject* slowDown = Child(hud, "SlowDownUI", false);
    GameObject* timerObject = Child(hud, "Timer");
    auto* timer = timerObject->AddComponent<Timer>();
    out.countdownText = WithComponent<Text>(timerObject, "TimeText");
    out.timer = timer;

    out.screens.assign(size_t(ScreenName::none) + 1, Ref<GameObject>());
    std::vector<DialogScreen> entries;
    std::vector<Ref<GameObject>> timeHolders;
    // Relies on the screen names being numbered from 0 without gaps up to none. Each value gets an
    // inactive object, stored at the index equal to its value; the extra last slot, for none,
    // stays empty.
    for (int value = 0; value < int(ScreenName::none); ++value) {
        const auto name = ScreenName(value);
        GameObject* screen = Child(screensCanvas, ToLogText(name), false);
        out.screens[size_t(value)] = screen;
        entries.push_back({name, screen, false});
    }
    GameObject* levelComplete = out.Screen(ScreenName::LevelCompleteScreen);
    // The order of these four calls fixes the indices: 0 level complete, 1 last level, 2 time's
    // up, 3 game over. The timer's list and endScreenTimeTexts both depend on it.
    TimeTextHolder(levelComplete, out, timeHolders);
    TimeTextHolder(out.Screen(ScreenName::LastLevelCompleteScreen), out, timeHolders);
    TimeTextHolder(out.Screen(ScreenName::TimesUpScreen), out, timeHolders);
    TimeTextHolder(out.Screen(ScreenName::GameOverScreen), out, timeHolders);
    out.gameOverText = WithComponent<Text>(out.Screen(ScreenName::GameOverScreen), "Reason");
    // Handed over only after the four calls above have filled the list.
    timer->LevelCompletelevelTime = timeHolders;

    // The star row: three slots, each with an animated star image; the row's own animation calls
    // PlayStar1..PlayStarN when the screen appears.
    GameObject* starRow = Child(levelComplete, "StarRow");
    starRow->AddComponent<Animator>();
    starRow->AddComponent<StarRowAnimation>();
    // Slots are named from 1, but as children they count from 0: Slot1 is child 0 of the row. The
    // star is a child of its slot, so it can be switched or animated while the slot stays in
    // place.
    for (int k = 1; k <= 3; ++k) {
        GameObject* slot = Child(starRow, "Slot" + std::to_string(k));
        GameObject* star = Child(slot, "Star");
        star->AddComponent<Image>("star");
        star->AddComponent<Animator>()->AddState({"StarAnim", 0.5f, false, {}});
    }
    out.starRow = starRow;

    GameObject* pause = out.Screen(ScreenName::PauseScreen);
    out.soundsSlider = WithComponent<Slider>(pause, "SoundsSlider");
    out.musicSlider = WithComponent<Slider>(pause, "MusicSlider");
    // The sound manager refers to the slider objects, not the Slider components, and these exist
    // only now that the pause screen is built. That is why the two fields are set here and not
    // with the others above.
    sound->SoundsSlider = &out.soundsSlider->gameObject();
    sound->MusicSlider = &out.musicSlider->gameObject();

    GameObject* uiObject = scene.CreateRoot("LevelsUIManager");
    auto* ui = uiObject->AddComponent<LevelsUIManager>();
    out.ui = ui;
    // The manager is filled in one go because the objects it refers to are ready by now. A new
    // interface part has to be created above this point and assigned here as well.
    ui->Canvases = out.canvases;
    ui->Screens = entries;
    ui->speedSlider = out.speedSlider;
    ui->turnSlider = out.turnSlider;
    ui->YourSpeedUI = yourSpeed;
    ui->PlayerUI = playerUi;
    ui->OpenDoorButton = &out.openDoorButton->gameObject();
    ui->CloseDoorButton = &out.closeDoorButton->gameObject();
    ui->TurnAheadUI = turnAhead;
    ui->LeftTurnImage = leftTurn;
    ui->RightTurnImage = rightTurn;
    ui->SlowDownUI = slowDown;
    ui->GameOverText = &out.gameOverText->gameObject();
    ui->_timerScript = timer;

    // Environments with their skies.
    for (int e = 1; e <= spec.environments; ++e) {
        GameObject* env = scene.CreateRoot("Environment" + std::to_string(e));
        out.environments.push_back(env);
        out.skies.push_back(MakeMaterial("Sky" + std::to_string(e)));
    }

    // The train and the camera.
    GameObject* train = scene.CreateRoot("Train");
    out.train = train;
    auto* player = train->AddComponent<PlayerController>();
    out.player = player;
    out.trainMaterial = MakeMaterial("TrainBody", "Factory");
    player->TrainMaterial = out.trainMaterial;
    // Liveries are named from 0, unlike the environments: a count of 3 gives Livery0, Livery1 and
    // Livery2.
    for (int i = 0; i < spec.liveries; ++i) {
        player->TrainTextures.push_back("Livery" + std::to_string(i));
    }
    // The controller sits on the train itself, so the object it refers to as its player is its
    // own.
    player->m_player = train;
    GameObject* cameraObject = scene.CreateRoot("LevelCamera");
    cameraObject->AddComponent<Camera>();
    out.camera = cameraObject->AddComponent<VehicleCamera>();

    // The hub, the sequencer with its levels and steps, and the star rating below it.
    GameObject* gameObject = scene.CreateRoot("GameController");
    auto* game = gameObject->AddComponent<GameController>();
    out.game = game;
    // Both lists must be complete before this assignment, which is why the environments are built
    // earlier.
    game->GameEnvironments = out.environments;
    game->GameSkyboxes = out.skies;
    game->m_playerController = player;
    game->m_VehicleCameraController = out.camera;

    GameObject* sequencer = Child(gameObject, "LevelsController");
    auto* levels = sequencer->AddComponent<LevelsController>();
    out.levels = levels;
    // Shorter tables than levels are allowed: the error paths need them.
    levels->EnvNoForEachLevel = spec.envNoForEachLevel;
    levels->levelTime = spec.levelTime;
    // Only an empty table is filled in, with environment 1 here and 100 s below for each level. A
    // table that is merely short is kept: {2} with three levels leaves a single entry.
    if (spec.envNoForEachLevel.empty()) {
        levels->EnvNoForEachLevel.assign(size_t(levelCount), 1);
    }
    if (spec.levelTime.empty()) {
        levels->levelTime.assign(size_t(levelCount), 100.0f);
    }
    levels->_timerScript = timer;
    // Sized in advance, so a level without steps still has its own empty list and level n stays at
    // index n - 1.
    out.stepObjects.resize(size_t(levelCount));
    for (int n = 1; n <= levelCount; ++n) {
        GameObject* levelObject = Child(sequencer, "Level" + std::to_string(n));
        out.levelObjects.push_back(levelObject);
        const auto& names = spec.levels[size_t(n - 1)];
        for (int s = 0; s < int(names.size()); ++s) {
            GameObject* step = Child(levelObject, names[size_t(s)]);
            out.stepObjects[size_t(n - 1)].push_back(step);
            if (spec.onStep) {
                // The callback gets the level counted from 1 and the step from 0, so the second
                // step of level 1 arrives as (1, 1). It runs while the level is being assembled:
                // later steps and the star controller do not exist yet, so work that needs them
                // belongs in extend.
                spec.onStep(*step, n, s);
            }
        }
    }
    GameObject* starsObject = Child(gameObject, "StarController");
    auto* stars = starsObject->AddComponent<StarController>();
    stars->LevelCompleteStarUI = starRow;
    out.stars = stars;

    if (spec.extend) {
        // Runs last, when the handles are filled in, and still inside the build callback, so its
        // changes are part of the scene that ReloadLevel then steps.
        spec.extend(out);
    }
    return out;
}

LevelSceneTest::LevelSceneTest() {
    // The chain the level scene's moves travel: start-up, menu, two selection screens, loading,
    // level.
    engine.AddScene("StartUp", [](Scene&) {});
    // The empty scenes let moves out of the level have somewhere to go and hold the indices before
    // Level, which must end up at kLevelSceneIndex because ReloadLevel loads that number.
    engine.AddScene("MainMenu", [](Scene&) {});
    engine.AddScene("VehicleSelection", [](Scene&) {});
    engine.AddScene("LevelSelection", [](Scene&) {});
    engine.AddScene("Loading", [](Scene&) {});
    // Captures this and reads spec_ when the scene is built, so the spec stored by the latest
    // LoadLevel is the one used.
    engine.AddScene("Level", [this](Scene& scene) { level_ = BuildLevelScene(scene, spec_); });
}

LevelScene& LevelSceneTest::LoadLevel(LevelSceneSpec spec) {
    // Stored before the load because the build callback reads it. On the first load there is no
    // run state yet, and the builder creates one from this spec.
    spec_ = std::move(spec);
    // The run state outlives the scene; a new spec is a new choice in the menus.
    if (SceneController* run = SceneController::instance.Get()) {
        run->currentLevel = spec_.currentLevel;
        run->vehicleNumber = spec_.vehicleNumber;
    }
    return ReloadLevel();
}

LevelScene& LevelSceneTest::ReloadLevel() {
    engine.SetTimeScale(1.0f);
    engine.LoadScene(kLevelSceneIndex);
    // A zero-length frame runs the level's first frame without moving its clock, so tests start
    // from time zero.
    engine.Step(0.0f);
    return level_;
}

void LevelSceneTest::InitializeAds() {
    // The delay is cleared before Initialize so that one frame is enough. No PluginsInitialization
    // component is added here to raise the flag, so it is set by hand once that frame has passed.
    ads().script.initDelay = 0.0f;
    ads().Initialize(true);
    engine.Step(0.0f);  // the service reports success at the end of the frame
    PluginsInitialization::isPluginInitialized = true;
}

// Counts scaled level time, while dt is the unscaled frame length: at a time scale of 0.5, one
// level second takes about 120 frames of 1/60 s. The target is checked before each frame, so a
// time already reached steps nothing.
void LevelSceneTest::StepUntilLevelTime(float seconds, float dt) {
    // A bounded loop: a paused game never gets there.
    for (int guard = 0; guard < 1000000 && engine.time().timeSinceLevelLoad < seconds; ++guard) {
        if (engine.time().timeScale == 0.0f) {
            return;
        }
        engine.Step(dt);
    }
}

}  // namespace handbuilt
}  // namespace cl::testing
