#include "level_ui/RouteStrip.h"

#include <algorithm>

#include "level_ui/HudLookup.h"
#include "level_ui/StopDistanceReadout.h"
#include "levels/BusStopManager.h"
#include "levels/DrivingTaskController.h"
#include "levels/JunctionType.h"
#include "levels/LevelsController.h"
#include "levels/PickingTaskController.h"
#include "levels/PlayerConfig.h"
#include "platform/ui/Ui.h"
#include "run/GameController.h"

namespace cl {

namespace {

constexpr const char* kSeparator = "  >  ";

const char* TurnWord(TurnDirection d) {
    switch (d) {
        case TurnDirection::Left:
            return "LEFT";
        case TurnDirection::Right:
            return "RIGHT";
        case TurnDirection::none:
            return "STRAIGHT";
    }
    return "STRAIGHT";
}

BusStopManager* ShownStops(int& environment) {
    GameController* game = GameController::instance.Get();
    environment = game != nullptr ? game->envNumber : 0;
    if (game == nullptr || environment < 1 || environment > int(game->GameEnvironments.size())) {
        return nullptr;
    }
    GameObject* env = game->GameEnvironments[size_t(environment - 1)].Get();
    return env != nullptr ? env->GetComponent<BusStopManager>() : nullptr;
}

void Append(std::string& out, const std::string& item) {
    if (!out.empty()) {
        out += kSeparator;
    }
    out += item;
}

}  // namespace

void RouteStrip::Start() {
    distance_ = GetComponent<StopDistanceReadout>();
}

std::string RouteStrip::StopName(int environment, int stop) const {
    if (environment >= 1 && environment <= int(stopNames.size())) {
        const auto& names = stopNames[size_t(environment - 1)];
        if (stop >= 1 && stop <= int(names.size()) && !names[size_t(stop - 1)].empty()) {
            return names[size_t(stop - 1)];
        }
    }
    return "Stop " + std::to_string(stop);
}

std::string RouteStrip::RouteText() const {
    const LevelsController* levels = hud::Sequencer();
    int environment = 0;
    const BusStopManager* stops = ShownStops(environment);
    if (levels == nullptr || levels->m_level.currentTaskNo < 0) {
        return {};
    }
    const Level& level = levels->m_level;
    int drives = 0, done = 0;
    std::string items;
    for (size_t i = 0; i < level.m_TaskObjects.size(); ++i) {
        const GameObject* step = level.m_TaskObjects[i].Get();
        const PlayerConfig* config = step != nullptr ? step->GetComponent<PlayerConfig>() : nullptr;
        if (config == nullptr) {
            continue;  // a character slot or the end marker
        }
        const bool driving = step->GetComponent<DrivingTaskController>() != nullptr;
        drives += driving ? 1 : 0;
        const int at = int(i) - level.currentTaskNo;
        if (at < 0) {
            done += driving ? 1 : 0;
            continue;
        }
        const std::string name = StopName(environment, config->destBusTopNumber);
        if (!driving) {
            if (at == 0) {
                Append(items, "at " + name);
            }
            continue;
        }
        const auto* drive = step->GetComponent<DrivingTaskController>();
        for (int t : drive->turnsActive) {
            const GameObject* marker = stops != nullptr && t >= 0 && t < int(stops->Turns.size())
                                           ? stops->Turns[size_t(t)].Get()
                                           : nullptr;
            const JunctionType* junction =
                marker != nullptr ? marker->GetComponentInParent<JunctionType>(true) : nullptr;
            if (junction != nullptr) {
                Append(items, TurnWord(junction->m_junctionProperties.m_turnDirection));
            }
        }
        Append(items, config->shouldReverse ? name + " (reverse)" : name);
    }
    return std::to_string(done) + "/" + std::to_string(drives) + "   " + items;
}

void RouteStrip::LateUpdate() {
    GameObject* step = hud::RunningStep();
    if (step != builtFor_.Get()) {
        builtFor_ = step;
        if (Text* t = RouteLabel.Get(); t != nullptr && step != nullptr) {
            t->text = RouteText();
        }
    }
    if (GameObject* ui = RouteUI.Get(); ui != nullptr && ui->activeSelf() != (step != nullptr)) {
        ui->SetActive(step != nullptr);
    }

    Image* fill = ProgressFill.Get();
    if (fill == nullptr || step == nullptr) {
        return;
    }
    const StopDistanceReadout* distance = distance_.Get();
    if (step->GetComponent<DrivingTaskController>() == nullptr || distance == nullptr) {
        fill->fillAmount = 1.0f;  // at a stop: this part of the way is done
        return;
    }
    const StopDistanceReadout::Measure& m = distance->lastMeasure();
    if (step != measuredStep_.Get()) {
        measuredStep_ = step;
        startGap_ = 0.0f;
    }
    if (!m.valid) {
        fill->fillAmount = 0.0f;
        return;
    }
    startGap_ = std::max(startGap_, m.toZone);
    fill->fillAmount =
        startGap_ > 0.0f ? std::clamp(1.0f - m.toZone / startGap_, 0.0f, 1.0f) : 1.0f;
}

}  // namespace cl
