#include "support/GameScenes.h"

#include <filesystem>

#include "ads/PluginsInitialization.h"
#include "content/SceneBuilders.h"
#include "levels/ObjectiveManager.h"
#include "levels/Timer.h"
#include "platform/ui/Ui.h"

namespace cl::testing {

std::string TestContentDir() {
    // This file sits in tests/support; the content folder beside it in tests/data.
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "content")
        .string();
}

content::Content LoadContentOrFail(const std::string& dir) {
    content::LoadResult loaded = content::LoadContent(dir);
    for (const auto& e : loaded.errors) {
        // ADD_FAILURE is not fatal: the test is marked as failed, but the content is still
        // returned and the fixture goes on being built.
        ADD_FAILURE() << content::FormatError(e);
    }
    return std::move(loaded.content);
}

namespace {

template <class T>
T* FirstInChildren(GameObject* go) {
    return go != nullptr ? go->GetComponentInChildren<T>(true) : nullptr;
}

void FindInterfaceParts(LevelScene& out) {
    LevelsUIManager* ui = out.ui.Get();
    out.canvases = ui->Canvases;
    out.hud = ui->PlayerUI;
    // One slot more than the real screens, so that indexing with ScreenName::none is in range and
    // yields an empty handle.
    out.screens.assign(size_t(ScreenName::none) + 1, Ref<GameObject>());
    for (const DialogScreen& d : ui->Screens) {
        out.screens[size_t(d._ScreenName)] = d.ScreenObject;
    }
    out.timer = ui->_timerScript;
    if (Timer* timer = out.timer.Get()) {
        out.countdownText = timer->gameObject().GetChild(0)->GetComponent<Text>();
        for (const auto& holder : timer->LevelCompletelevelTime) {
            // A holder without a Text still adds a null entry, which keeps the positions in step
            // with the timer's own list.
            out.endScreenTimeTexts.push_back(FirstInChildren<Text>(holder.Get()));
        }
    }
    out.gameOverText = ui->GameOverText ? ui->GameOverText->GetComponent<Text>() : nullptr;
    out.speedSlider = ui->speedSlider;
    out.turnSlider = ui->turnSlider;
    out.speedText = FirstInChildren<Text>(ui->YourSpeedUI.Get()->FindChild("Speed"));
    out.openDoorButton = ui->OpenDoorButton->GetComponent<Button>();
    out.closeDoorButton = ui->CloseDoorButton->GetComponent<Button>();
}

// A step list from names: the builder's own names become drive and stop steps, others characters.
std::vector<content::StepDef> StepsNamed(const std::vector<std::string>& names) {
    std::vector<content::StepDef> steps;
    int drives = 0, stops = 0;
    for (const std::string& name : names) {
        content::StepDef step;
        step.destination = 1;
        // Names are matched against running counters, so the numbers must rise from 1 within a
        // level. DrivingTask1, PickingTask1, DrivingTask2 gives drive, stop, drive; a level that
        // opens with DrivingTask2 gets a character step of that name instead.
        if (name == "DrivingTask" + std::to_string(drives + 1)) {
            ++drives;
            step.kind = content::StepKind::Driving;
        } else if (name == "PickingTask" + std::to_string(stops + 1)) {
            ++stops;
            step.kind = content::StepKind::Picking;
        } else {
            step.kind = content::StepKind::Character;
            step.name = name;
        }
        // Only a level's opening step gets a spline and a start position, and only when it is a
        // drive; steps is still empty at that point.
        if (steps.empty() && step.kind == content::StepKind::Driving) {
            step.spline = "Line";
            step.start = 50.0f;
        }
        steps.push_back(step);
    }
    return steps;
}

content::Content EditedContent(content::Content c, const LevelSceneSpec& spec) {
    if (!spec.levels.empty()) {
        const content::LevelDef first = c.levels.front();
        // Each level starts as a copy of the content's first one, so whatever is not overwritten
        // below comes from there. The copy is taken before assign replaces the list, and the
        // content must hold at least one level.
        c.levels.assign(spec.levels.size(), first);
        for (size_t i = 0; i < spec.levels.size(); ++i) {
            c.levels[i].steps = StepsNamed(spec.levels[i]);
            c.levels[i].environment = 1;
        }
    }
    // The tables are applied up to the shorter length: two entries for four levels change levels 1
    // and 2 and leave 3 and 4 as they were.
    for (size_t i = 0; i < spec.envNoForEachLevel.size() && i < c.levels.size(); ++i) {
        c.levels[i].environment = spec.envNoForEachLevel[i];
    }
    for (size_t i = 0; i < spec.levelTime.size() && i < c.levels.size(); ++i) {
        c.levels[i].time = spec.levelTime[i];
    }
    c.train.pressureBrake = spec.isPressureBrake;
    if (spec.edit) {
        // The caller's edit comes last, so it sees the values set above and can override them.
        spec.edit(c);
    }
    return c;
}

}  // namespace

// Walks the built objects from the controllers found in the scene. The main controllers are
// dereferenced without a check, so the scene must come from the level builder. Children are read
// in order, which puts level n at index n - 1 of both levelObjects and stepObjects.
LevelScene FindLevelParts(Scene& scene) {
    LevelScene out;
    out.scene = &scene;
    out.run = SceneController::instance;
    GameController* game = FindInScene<GameController>(scene);
    out.game = game;
    out.levels = game->GetComponentInChildren<LevelsController>(true);
    for (int n = 0; n < out.levels->gameObject().childCount(); ++n) {
        GameObject* levelObject = out.levels->gameObject().GetChild(n);
        out.levelObjects.push_back(levelObject);
        out.stepObjects.emplace_back();
        for (int k = 0; k < levelObject->childCount(); ++k) {
            out.stepObjects.back().push_back(levelObject->GetChild(k));
        }
    }
    out.environments = game->GameEnvironments;
    out.skies = game->GameSkyboxes;
    out.stars = game->GetComponentInChildren<StarController>(true);
    out.starRow = out.stars->LevelCompleteStarUI;
    out.player = FindInScene<PlayerController>(scene);
    out.train = out.player->m_player;
    out.trainMaterial = out.player->TrainMaterial;
    out.camera = FindInScene<VehicleCamera>(scene);

    out.ui = FindInScene<LevelsUIManager>(scene);
    FindInterfaceParts(out);

    SoundManager* sound = FindInScene<SoundManager>(scene);
    out.sound = sound;
    out.soundSource = sound->SoundAudioSource;
    out.brakeSource = sound->PressureBrakeAudioSource;
    out.engineSource = sound->TrainEngineAudioSource;
    out.trafficSource = sound->TrafficAmbiance;
    out.musicSource = sound->MusicAudioSource;
    return out;
}

namespace {

using Builder = void (*)(Scene&, const content::Content&);

// The game's build list, in the game's order.
const std::vector<std::pair<std::string, Builder>>& GameBuildList() {
    using namespace content;
    // The position in this list becomes the build index when the whole list is registered, so
    // Loading must stay at 4 and Level at 5 to agree with the scene index constants.
    static const std::vector<std::pair<std::string, Builder>> list = {
        {"StartUp", BuildStartUp},
        {"MainMenu", BuildMainMenu},
        {"VehicleSelection", BuildVehicleSelection},
        {"LevelSelection", BuildLevelSelection},
        {"Loading", BuildLoading},
        {"Level", BuildLevel},
        {"BicycleSelection", BuildBicycleSelection},
        {"ModeSelection", BuildModeSelection},
    };
    return list;
}

std::vector<std::string> AllSceneNames() {
    std::vector<std::string> names;
    for (const auto& [name, build] : GameBuildList()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace

GameSceneTest::GameSceneTest() : GameSceneTest(AllSceneNames()) {}

GameSceneTest::GameSceneTest(const std::vector<std::string>& scenes)
    : content(LoadContentOrFail(TestContentDir())) {
    for (const std::string& name : scenes) {
        Builder build = nullptr;
        for (const auto& [listed, builder] : GameBuildList()) {
            // The search has no early exit: build keeps its earlier value on a mismatch, so a name
            // that is not listed leaves it null.
            build = listed == name ? builder : build;
        }
        if (build == nullptr) {
            ADD_FAILURE() << "the game has no scene '" << name << "'";
            continue;
        }
        // The count before AddScene is the index the new scene gets. Rejected names take no index,
        // and a shorter list shifts the numbers: with only MainMenu and Level, Level is 1, not 5.
        const int index = engine.sceneCountInBuildList();
        // The callback reads the content member through this when the scene is built, not now, so
        // changes made after construction still reach the builder.
        engine.AddScene(name, [this, index, build](Scene& s) {
            build(s, content);
            if (onSceneBuilt) {
                onSceneBuilt(index, s);
            }
        });
    }
}

void GameSceneTest::InitializeAds() {
    // The delay has to be zero before Initialize for the single zero-length frame below to be
    // enough.
    ads().script.initDelay = 0.0f;
    ads().Initialize(true);
    engine.Step(0.0f);  // the service reports success at the end of the frame
    PluginsInitialization::isPluginInitialized = true;
}

SceneController& GameSceneTest::RunState() {
    if (SceneController* run = SceneController::instance.Get()) {
        return *run;
    }
    GameObject* runObject = engine.CreateObject("SceneController");
    return *runObject->AddComponent<SceneController>();
}

MenuSound GameSceneTest::LoadMainMenuSound() {
    // The run state is put in place before the load, so the menu's components find it when they
    // start.
    RunState();
    engine.LoadScene(content::kMainMenuScene);
    engine.Step(0.0f);
    MenuSound out;
    SoundManager* sound = FindInScene<SoundManager>(engine.ActiveScene());
    out.sound = sound;
    if (sound != nullptr) {
        out.soundsSlider =
            sound->SoundsSlider ? sound->SoundsSlider->GetComponent<Slider>() : nullptr;
        out.musicSlider = sound->MusicSlider ? sound->MusicSlider->GetComponent<Slider>() : nullptr;
    }
    return out;
}

// The base class has already loaded content, so shipped_ keeps an unedited copy for LoadLevel to
// start from.
LevelSceneTest::LevelSceneTest() : shipped_(content) {
    onSceneBuilt = [this](int buildIndex, Scene& scene) {
        if (buildIndex != kLevelSceneIndex) {
            return;
        }
        level_ = FindLevelParts(scene);
        // Tables cut short, as in a damaged scene.
        if (!spec_.envNoForEachLevel.empty() &&
            spec_.envNoForEachLevel.size() < level_.levels->EnvNoForEachLevel.size()) {
            // EditedContent can change values but not shorten the built table. With four levels
            // and two entries in the spec, the table arrives here with four and leaves with two.
            level_.levels->EnvNoForEachLevel = spec_.envNoForEachLevel;
        }
        if (!spec_.levelTime.empty() && spec_.levelTime.size() < level_.levels->levelTime.size()) {
            level_.levels->levelTime = spec_.levelTime;
        }
        if (spec_.extend) {
            spec_.extend(level_);
        }
    };
}

LevelScene& LevelSceneTest::LoadLevel(LevelSceneSpec spec) {
    spec_ = std::move(spec);
    // Editing starts from shipped_ each time, so changes from an earlier LoadLevel do not pile up.
    // Both spec_ and content must be set before ReloadLevel, because the build callback reads
    // them.
    content = EditedContent(shipped_, spec_);
    // The run state outlives the scene; a new spec is a new choice in the menus.
    SceneController& run = RunState();
    run.currentLevel = spec_.currentLevel;
    run.vehicleNumber = spec_.vehicleNumber;
    return ReloadLevel();
}

LevelScene& LevelSceneTest::ReloadLevel() {
    engine.SetTimeScale(1.0f);
    engine.LoadScene(kLevelSceneIndex);
    engine.Step(0.0f);
    if (spec_.readObjective) {
        // The card's own button, pressed at once: the clock starts with the load.
        Scene& scene = engine.ActiveScene();
        for (int i = 0; i < scene.rootCount(); ++i) {
            auto* card = scene.GetRoot(i)->GetComponent<ObjectiveManager>();
            GameObject* ui = card != nullptr ? card->ObjectiveUI.Get() : nullptr;
            for (int k = 0; ui != nullptr && k < ui->childCount(); ++k) {
                GameObject* ok = ui->GetChild(k)->FindChild(content::names::kObjectiveOk);
                if (ok != nullptr && ok->activeInHierarchy()) {
                    ok->GetComponent<Button>()->Click();
                    break;
                }
            }
        }
        if (Timer* timer = level_.timer.Get()) {
            (void)timer->LevelClock();
        }
    }
    return level_;
}

void LevelSceneTest::StepUntilLevelTime(float seconds, float dt) {
    // A bounded loop: a paused game never gets there.
    for (int guard = 0; guard < 1000000 && Timer::RunningLevelClock(engine) < seconds; ++guard) {
        if (engine.time().timeScale == 0.0f) {
            return;
        }
        engine.Step(dt);
    }
}

void MenuTest::InitialiseAds() {
    GameObject* go = engine.CreateObject("AdsStartUp");
    // The listening component is added before Initialize so that it is there when success is
    // reported, and its object is kept across the scene loads that follow.
    go->AddComponent<PluginsInitialization>();
    engine.DontDestroyOnLoad(*go);
    ads().script.initDelay = 0.0f;
    ads().Initialize(true);
    for (int i = 0; i < 10 && !PluginsInitialization::isPluginInitialized; ++i) {
        StepFrames(1);
    }
    // A fatal assertion leaves only this function, so the calling test carries on unless it checks
    // for the failure itself.
    ASSERT_TRUE(PluginsInitialization::isPluginInitialized);
}

void MenuTest::LoadAndSettle(int buildIndex) {
    ASSERT_TRUE(engine.LoadScene(buildIndex));
    StepFrames(2);
    ASSERT_EQ(activeIndex(), buildIndex);
}

int MenuTest::CountExact(std::string_view text) const {
    int n = 0;
    // Compares the whole text, so a line that merely contains the wanted words is not counted.
    for (const auto& line : log.Lines()) {
        n += line.text == text ? 1 : 0;
    }
    return n;
}

}  // namespace cl::testing
