#include "play/Autopilot.h"

#include <cmath>

#include "content/SceneBuilders.h"
#include "level_ui/LevelsUIManager.h"
#include "levels/BusStopManager.h"
#include "levels/LevelsController.h"
#include "levels/ParkingParentDetection.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "run/GameController.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "train/TrainInputController.h"

namespace cl::play {

namespace {

using content::names::kConsentOk;

bool Showing(LevelsUIManager& ui, ScreenName s) {
    GameObject* go = ui.getScreenObject(s);
    return go != nullptr && go->activeInHierarchy();
}

bool Active(const Ref<GameObject>& go) {
    return go && go->activeInHierarchy();
}

// The destination's parking zone of the running step, or nullptr.
GameObject* DestinationZone(GameController& game) {
    GameObject* env = game.currentEnvironment();
    auto* stops = env ? env->GetComponent<BusStopManager>() : nullptr;
    if (stops == nullptr || stops->busStopnumber < 1 ||
        stops->busStopnumber > int(stops->busStops.size())) {
        return nullptr;
    }
    GameObject* stop = stops->busStops[size_t(stops->busStopnumber - 1)].Get();
    auto* marker = stop ? stop->GetComponentInChildren<ParkingParentDetection>(true) : nullptr;
    return marker ? marker->gameObject().FindChild("ParkingZone") : nullptr;
}

}  // namespace

void Autopilot::Tick(Engine& engine) {
    const double now = engine.time().unscaledTime;
    // Acting on every frame would be inhuman; a careful player reacts in about a tenth of a second.
    auto ready = [&](double gap) { return now - lastAction_ >= gap; };
    auto acted = [&] { lastAction_ = now; };
    const int scene = engine.ActiveSceneIndex();

    if (scene == content::kStartUpScene) {
        state_ = "start-up";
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
        case content::kVehicleSelectionScene: {
            state_ = "vehicle selection";
            if (!ready(0.6)) {
                return;
            }
            auto& prefs = engine.System<PrefStore>();
            const int want = options_.train;
            if (!choseTrain_) {
                choseTrain_ = ClickByName(engine, "Vehicle" + std::to_string(want));
                acted();
                return;
            }
            if (prefs.GetInt(PrefKeys::VehicleKey(want)) != 1 && !triedBuy_) {
                triedBuy_ = ClickByName(engine, content::names::kVehicleBuy);
                acted();
                return;
            }
            if (ClickByName(engine, "CloseNotEnough") || ClickByName(engine, "CrossButton")) {
                // Cannot have that train yet: take the first one.
                options_.train = 0;
                choseTrain_ = false;
                acted();
                return;
            }
            if (ClickByName(engine, content::names::kVehiclePlay)) {
                choseTrain_ = triedBuy_ = false;
                acted();
            }
            return;
        }
        case content::kLevelSelectionScene: {
            state_ = "level selection";
            if (!ready(0.6)) {
                return;
            }
            const int open = engine.System<PrefStore>().GetInt(PrefKeys::LevelsUnlocked);
            const int level = options_.level > 0 ? std::min(options_.level, std::max(open, 1))
                                                 : std::max(open, 1);
            const std::string item = "Canvas/Content/Level" + std::to_string(level) + "/Button";
            if (!choseLevel_) {
                // An item already selected shows its selected look instead of its button.
                ClickByName(engine, item);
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

void Autopilot::DriveLevel(Engine& engine) {
    const double now = engine.time().unscaledTime;
    auto ready = [&](double gap) { return now - lastAction_ >= gap; };
    auto acted = [&] { lastAction_ = now; };
    LevelsUIManager* ui = LevelsUIManager::instance.Get();
    GameController* game = GameController::instance.Get();
    if (ui == nullptr || game == nullptr) {
        return;
    }
    if (Showing(*ui, ScreenName::RateUsScreen)) {
        if (ready(0.5) && ClickByName(engine, content::names::kRateLater)) {
            acted();
        }
        return;
    }
    if (Showing(*ui, ScreenName::LastLevelCompleteScreen)) {
        state_ = "line complete";
        return;
    }
    if (Showing(*ui, ScreenName::LevelCompleteScreen)) {
        state_ = "level complete";
        if (completeSince_ < 0.0) {
            completeSince_ = now;  // let the stars come in before pressing on
        }
        const int level = game->m_levelController ? game->m_levelController->currentLevel : 0;
        const bool more =
            options_.nextLevel && (options_.stopAfterLevel <= 0 || level < options_.stopAfterLevel);
        if (more && now - completeSince_ >= 3.0 &&
            ClickByName(engine, content::names::kNextLevelButton)) {
            acted();
        }
        return;
    }
    completeSince_ = -1.0;
    if (Showing(*ui, ScreenName::TimesUpScreen) || Showing(*ui, ScreenName::GameOverScreen)) {
        state_ = Showing(*ui, ScreenName::TimesUpScreen) ? "time's up" : "game over";
        return;
    }
    if (Showing(*ui, ScreenName::TimeRewardedVideoScreen)) {
        state_ = "time offer";
        if (ready(1.0)) {
            if (options_.watchVideo && !askedVideo_) {
                askedVideo_ = ClickByName(engine, content::names::kWatchTimeVideo);
                rewarded_ = true;
            } else if (!options_.watchVideo) {
                ClickByName(engine, content::names::kDeclineTimeVideo);
            }
            acted();
        }
        return;
    }
    if (Showing(*ui, ScreenName::VideoNotAvailableScreen)) {
        state_ = "no video";
        if (ready(1.0) && ClickByName(engine, "CloseNoVideo")) {
            acted();
        }
        return;
    }
    askedVideo_ = false;
    if (Showing(*ui, ScreenName::PauseScreen)) {
        if (ready(0.5) && ClickByName(engine, content::names::kResumeButton)) {
            acted();
        }
        return;
    }
    if (ClickByName(engine, content::names::kObjectiveOk)) {
        // Read the objective first.
        if (!ready(1.5)) {
            return;
        }
        acted();
        return;
    }
    if (Active(ui->OpenDoorButton)) {
        state_ = "at a stop";
        if (ready(0.6) && OpenDoors(engine)) {
            acted();
        }
        return;
    }
    if (Active(ui->CloseDoorButton)) {
        if (ready(0.6) && CloseDoors(engine)) {
            acted();
        }
        return;
    }
    if (!Active(ui->PlayerUI)) {
        state_ = "boarding";
        return;
    }
    state_ = "driving";

    // Turns: hold the slider the way the prompt points, as long as it shows.
    if (!options_.missTurn && Active(ui->TurnAheadUI)) {
        const int want = Active(ui->LeftTurnImage) ? -1 : 1;
        Slider* turn = ui->turnSlider.Get();
        if (turn && int(turn->value()) != want) {
            SetTurn(engine, want);
        }
    }

    // Speed: cruise, slow on the approach, and settle into the destination's parking zone.
    float want = 0.0f;
    PlayerController* player = game->m_playerController.Get();
    auto* drive = player ? player->GetComponent<TrainInputController>() : nullptr;
    GameObject* zone = DestinationZone(*game);
    const bool idling = options_.idle && !rewarded_;
    if (drive != nullptr && !drive->m_SplineControllers.empty() && !idling) {
        SplineFollower* front = drive->m_SplineControllers.front().Get();
        if (zone == nullptr || !zone->activeInHierarchy() || front == nullptr) {
            want = 0.0f;
        } else if (options_.skipStop) {
            want = 10.0f;
        } else {
            const glm::vec3 sensor = front->transform().position();
            const glm::vec3 target = zone->transform().position();
            const float sign = drive->direction == -1.0f ? -1.0f : 1.0f;
            const glm::vec3 travel = front->transform().forward() * sign;
            const float distance = glm::length(target - sensor);
            const float ahead = glm::dot(target - sensor, travel);
            if (distance > 140.0f) {
                want = 11.0f;
            } else if (ahead > 30.0f) {
                want = 6.0f;
            } else if (ahead > 2.0f) {
                want = 4.0f;
            } else {
                want = 0.0f;
            }
        }
    }
    if (std::abs(CurrentSpeedSetting(engine) - want) > 0.01f) {
        SetSpeed(engine, want);
    }
}

}  // namespace cl::play
