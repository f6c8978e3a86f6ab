#include "play/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ParkingParentDetection.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "train/BusStopManager.h"
#include "train/TrainInputController.h"

namespace cl::play {

namespace {

using content::names::kConsentOk;

// An empty reference counts as not showing, and so does a screen that is switched on itself but
// sits under an inactive parent.
bool Showing(const Ref<GameObject>& screen) {
    GameObject* go = screen.Get();
    return go != nullptr && go->activeInHierarchy();
}

bool Active(const Ref<GameObject>& go) {
    const GameObject* object = go.Get();
    return object != nullptr && object->activeInHierarchy();
}

// Goes on below a match and ignores whether objects are active, so the list also holds buttons
// that only appear later in the level.
void CollectNamed(GameObject& go, std::string_view name, std::vector<Ref<GameObject>>& out) {
    if (go.name() == name) {
        out.emplace_back(&go);
    }
    for (int i = 0; i < go.childCount(); ++i) {
        CollectNamed(*go.GetChild(i), name, out);
    }
}

}  // namespace

void Autopilot::Tick(Engine& engine) {
    // lastAction_ starts at -1, so at time 0 a step with a gap of 0.8 is already ready: 0 - (-1) =
    // 1.
    const double now = engine.time().unscaledTime;
    // Acting on every frame would be inhuman; a careful player reacts in about a tenth of a second.
    auto ready = [&](double gap) { return now - lastAction_ >= gap; };
    auto acted = [&] { lastAction_ = now; };
    const int scene = engine.ActiveSceneIndex();

    if (scene == content::kStartUpScene) {
        state_ = "start-up";
        // While the button cannot be clicked, ClickByName fails and lastAction_ stays as it was,
        // so the search is repeated on the next frame without a new wait.
        if (ready(0.5) && ClickByName(engine, kConsentOk)) {
            acted();
        }
        return;
    }
    switch (scene) {
        case content::kMainMenuScene:
            state_ = "main menu";
            if (ready(0.8) && ClickByName(engine, content::names::kPlayButton)) {
                acted();
            }
            return;
        case content::kVehicleSelectionScene:
            state_ = "vehicle selection";
            if (ready(0.6) && ChooseVehicle(engine)) {
                acted();
            }
            return;
        case content::kLevelSelectionScene: {
            state_ = "level selection";
            if (!ready(0.6)) {
                return;
            }
            const int open = engine.System<PrefStore>().GetInt(PrefKeys::LevelsUnlocked);
            // The wanted level is capped at the highest open one, and that is taken as at least 1:
            // wanting 5 with 3 open gives 3, wanting 5 with nothing stored as open gives 1, and
            // wanting 0 with 3 open gives 3.
            const int level = options_.level > 0 ? std::min(options_.level, std::max(open, 1))
                                                 : std::max(open, 1);
            const std::string item = "Canvas/Content/Level" + std::to_string(level) + "/Button";
            if (!choseLevel_) {
                // An item already selected shows its selected look instead of its button.
                ClickByName(engine, item);
                // Set whether or not the click landed, so the step after the gap goes for the play
                // button instead of looking for the item again.
                choseLevel_ = true;
                acted();
                return;
            }
            if (ClickByName(engine, content::names::kLevelPlay)) {
                choseLevel_ = false;
                acted();
            }
            return;
        }
        case content::kLevelScene:
            DriveLevel(engine);
            return;
        default:
            state_ = "waiting";
            return;
    }
}

// One step on the vehicle screen: the wanted train, buying it, falling back to the first, playing.
// True when it acted.
bool Autopilot::ChooseVehicle(Engine& engine) {
    auto& prefs = engine.System<PrefStore>();
    const int want = options_.train;
    // The flag follows the click, but the step reports that it acted either way, so a train button
    // that is not there yet is looked for again after Tick's gap and not on the next frame.
    if (!choseTrain_) {
        choseTrain_ = ClickByName(engine, "Vehicle" + std::to_string(want));
        return true;
    }
    // A stored value other than 1 means the train still has to be bought. triedBuy_ lets one
    // successful press through; after that the steps below deal with whatever screen the purchase
    // brought up.
    if (prefs.GetInt(PrefKeys::VehicleKey(want)) != 1 && !triedBuy_) {
        triedBuy_ = ClickByName(engine, content::names::kVehicleBuy);
        return true;
    }
    if (ClickByName(engine, "CloseNotEnough") || ClickByName(engine, "CrossButton")) {
        // Cannot have that train yet: take the first one.
        options_.train = 0;
        // The next step selects the first train. triedBuy_ keeps its value, so after a purchase
        // was tried no second one follows, and the overwritten option makes later visits ask for
        // train 0 too.
        choseTrain_ = false;
        return true;
    }
    if (ClickByName(engine, content::names::kVehiclePlay)) {
        // Both flags are cleared so that the next visit to this screen begins with choosing a
        // train again.
        choseTrain_ = triedBuy_ = false;
        return true;
    }
    return false;
}

void Autopilot::Resolve(Engine& engine, LevelsUIManager& ui) {
    // Starting from an empty view also sets the player, environment and stop ids back to 0, so
    // Drive and DestinationZone look their objects up afresh.
    view_ = LevelView{};
    view_.ui = ui.InstanceId();
    view_.rateUs = ui.getScreenObject(ScreenName::RateUsScreen);
    view_.lastComplete = ui.getScreenObject(ScreenName::LastLevelCompleteScreen);
    view_.complete = ui.getScreenObject(ScreenName::LevelCompleteScreen);
    view_.timesUp = ui.getScreenObject(ScreenName::TimesUpScreen);
    view_.gameOver = ui.getScreenObject(ScreenName::GameOverScreen);
    view_.timeOffer = ui.getScreenObject(ScreenName::TimeRewardedVideoScreen);
    view_.pause = ui.getScreenObject(ScreenName::PauseScreen);
    view_.noVideo = ui.getScreenObject(ScreenName::VideoNotAvailableScreen);
    // These are the two scenes that a click by name searches, so a button that such a click could
    // reach is not left out of the list.
    for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            CollectNamed(*scene->GetRoot(i), content::names::kObjectiveOk, view_.objectiveOk);
        }
    }
}

void Autopilot::DriveLevel(Engine& engine) {
    const double now = engine.time().unscaledTime;
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    GameController* game = GameController::instance.Get();
    if (ui == nullptr || game == nullptr) {
        return;
    }
    // A new interface manager means the level was built anew, and references taken from the
    // previous one must not be used for it.
    if (view_.ui != ui->InstanceId()) {
        Resolve(engine, *ui);
    }
    // The order matters: AtStop runs only when no screen took the frame, and the sliders are
    // touched only when both report false.
    if (OnScreens(engine, *game, now) || AtStop(engine, *ui, now)) {
        return;
    }
    state_ = "driving";
    Steer(engine, *ui);
    const float want = WantedSpeed(*game);
    const Slider* speed = ui->speedSlider.Get();  // what CurrentSpeedSetting reads
    // The slider is set only when it is off by more than 0.01, which keeps a steady speed from
    // queueing an input on each frame.
    if (std::abs((speed != nullptr ? speed->value() : 0.0f) - want) > 0.01f) {
        SetSpeed(engine, want);
    }
}

// The order of the checks is the priority between screens that show together. A showing screen
// takes the frame even if nothing is pressed, for example while a gap still runs.
bool Autopilot::OnScreens(Engine& engine, GameController& game, double now) {
    auto ready = [&](double gap) { return now - lastAction_ >= gap; };
    auto acted = [&] { lastAction_ = now; };
    if (Showing(view_.rateUs)) {
        if (ready(0.5) && ClickByName(engine, content::names::kRateLater)) {
            acted();
        }
        return true;
    }
    if (Showing(view_.lastComplete)) {
        state_ = "line complete";
        return true;
    }
    if (Showing(view_.complete)) {
        state_ = "level complete";
        if (completeSince_ < 0.0) {
            completeSince_ = now;  // let the stars come in before pressing on
        }
        // With stopAfterLevel at 3 the next-level button is pressed after levels 1 and 2 and left
        // alone after 3. Without a level controller the number reads 0, which is below any
        // positive limit.
        const int level = game.m_levelController ? game.m_levelController->currentLevel : 0;
        const bool more =
            options_.nextLevel && (options_.stopAfterLevel <= 0 || level < options_.stopAfterLevel);
        if (more && now - completeSince_ >= 3.0 &&
            ClickByName(engine, content::names::kNextLevelButton)) {
            acted();
        }
        return true;
    }
    // The completion screen is not up here, so its next appearance starts a wait of its own. A
    // negative time stands for not seen yet.
    completeSince_ = -1.0;
    if (Showing(view_.timesUp) || Showing(view_.gameOver)) {
        state_ = Showing(view_.timesUp) ? "time's up" : "game over";
        return true;
    }
    if (Showing(view_.timeOffer)) {
        state_ = "time offer";
        if (ready(1.0)) {
            // One video is asked for per offer. rewarded_ is set along with the request, and from
            // then on WantedSpeed no longer obeys the idle option.
            if (options_.watchVideo && !askedVideo_) {
                askedVideo_ = ClickByName(engine, content::names::kWatchTimeVideo);
                rewarded_ = true;
            } else if (!options_.watchVideo) {
                ClickByName(engine, content::names::kDeclineTimeVideo);
            }
            acted();
        }
        return true;
    }
    if (Showing(view_.noVideo)) {
        state_ = "no video";
        if (ready(1.0) && ClickByName(engine, "CloseNoVideo")) {
            acted();
        }
        return true;
    }
    // Reached only when neither the offer nor the no-video screen shows. Going from the offer to
    // the no-video screen and back therefore does not count as a new offer.
    askedVideo_ = false;
    if (Showing(view_.pause)) {
        if (ready(0.5) && ClickByName(engine, content::names::kResumeButton)) {
            acted();
        }
        return true;
    }
    return false;
}

bool Autopilot::AtStop(Engine& engine, LevelsUIManager& ui, double now) {
    auto ready = [&](double gap) { return now - lastAction_ >= gap; };
    auto acted = [&] { lastAction_ = now; };
    bool objectiveShown = false;
    for (const Ref<GameObject>& ok : view_.objectiveOk) {
        if (Active(ok)) {
            objectiveShown = true;
            break;
        }
    }
    if (objectiveShown && ClickByName(engine, content::names::kObjectiveOk)) {
        // Read the objective first.
        if (ready(1.5)) {
            acted();
        }
        return true;
    }
    if (Active(ui.OpenDoorButton)) {
        state_ = "at a stop";
        if (ready(0.6) && OpenDoors(engine)) {
            acted();
        }
        return true;
    }
    if (Active(ui.CloseDoorButton)) {
        if (ready(0.6) && CloseDoors(engine)) {
            acted();
        }
        return true;
    }
    // With no door button up and the driving interface hidden there is nothing to press, so the
    // frame is taken and the sliders are left alone.
    if (!Active(ui.PlayerUI)) {
        state_ = "boarding";
        return true;
    }
    return false;
}

void Autopilot::Steer(Engine& engine, LevelsUIManager& ui) {
    // Turns: hold the slider the way the prompt points, as long as it shows.
    if (!options_.missTurn && Active(ui.TurnAheadUI)) {
        const int want = Active(ui.LeftTurnImage) ? -1 : 1;
        Slider* turn = ui.turnSlider.Get();
        // The cast drops the fraction, so a slider at 0.9 reads as 0 and is pushed again until it
        // reaches the full 1 or -1.
        if (turn && int(turn->value()) != want) {
            SetTurn(engine, want);
        }
    }
}

TrainInputController* Autopilot::Drive(GameController& game) {
    PlayerController* player = game.m_playerController.Get();
    if (player == nullptr) {
        return nullptr;
    }
    TrainInputController* drive = view_.drive.Get();
    // Looked up again when the player object changes, and also when the kept reference no longer
    // resolves.
    if (view_.player != player->InstanceId() || drive == nullptr) {
        view_.player = player->InstanceId();
        view_.drive = player->GetComponent<TrainInputController>();
        drive = view_.drive.Get();
    }
    return drive;
}

// The destination's parking zone of the running step, or nullptr.
GameObject* Autopilot::DestinationZone(GameController& game) {
    GameObject* env = game.currentEnvironment();
    if (env == nullptr) {
        return nullptr;
    }
    BusStopManager* stops = view_.stops.Get();
    if (view_.environment != env->InstanceId() || stops == nullptr) {
        view_.environment = env->InstanceId();
        view_.stops = env->GetComponent<BusStopManager>();
        // Forgetting the stop forces the zone lookup below to run again for the new environment.
        view_.stop = 0;
        stops = view_.stops.Get();
    }
    // Stop numbers count from 1: number 1 is busStops[0], and with three stops the numbers 0 and 4
    // both give no destination.
    if (stops == nullptr || stops->busStopnumber < 1 ||
        stops->busStopnumber > int(stops->busStops.size())) {
        return nullptr;
    }
    GameObject* stop = stops->busStops[size_t(stops->busStopnumber - 1)].Get();
    if (stop == nullptr) {
        return nullptr;
    }
    // The zone is searched once per stop. A stop without a marker keeps an empty zone until the
    // destination changes.
    if (view_.stop != stop->InstanceId()) {
        view_.stop = stop->InstanceId();
        auto* marker = stop->GetComponentInChildren<ParkingParentDetection>(true);
        view_.zone = marker ? marker->gameObject().FindChild("ParkingZone") : nullptr;
    }
    return view_.zone.Get();
}

// Speed: as a skilled player drives, the slider at its top between stops and braking late, on
// the approach, to settle into the destination's parking zone. From the top speed the train takes
// about 50 m to slow to the approach speed (it sheds (max - target) x 0.2 per second).
float Autopilot::WantedSpeed(GameController& game) {
    TrainInputController* drive = Drive(game);
    GameObject* zone = DestinationZone(game);
    const bool idling = options_.idle && !rewarded_;
    if (drive == nullptr || drive->m_SplineControllers.empty() || idling) {
        return 0.0f;
    }
    SplineFollower* front = drive->m_SplineControllers.front().Get();
    if (zone == nullptr || !zone->activeInHierarchy() || front == nullptr) {
        return 0.0f;
    }
    if (options_.skipStop) {
        return 10.0f;
    }
    const glm::vec3 sensor = front->transform().position();
    const glm::vec3 target = zone->transform().position();
    const float distance = glm::length(target - sensor);
    if (distance > 80.0f) {
        // Far off, which way the train faces does not matter yet.
        const Slider* slider = drive->speedSlider.Get();
        const float top = slider != nullptr ? slider->maxValue : 11.0f;
        return options_.cruise > 0.0f ? std::min(options_.cruise, top) : top;
    }
    const float sign = drive->direction == -1.0f ? -1.0f : 1.0f;
    const glm::vec3 travel = front->transform().forward() * sign;
    const float ahead = glm::dot(target - sensor, travel);
    const float approach = options_.cruise > 0.0f ? std::min(options_.cruise, 6.0f) : 6.0f;
    if (ahead > 30.0f) {
        return approach;
    }
    return ahead > 2.0f ? std::min(approach, 4.0f) : 0.0f;
}

}  // namespace cl::play
