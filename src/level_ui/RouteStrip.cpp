#include "level_ui/RouteStrip.h"

#include <algorithm>
#include <cmath>

#include "level_ui/HudLookup.h"
#include "level_ui/StopDistanceReadout.h"
#include "levels/DrivingTaskController.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "levels/PickingTaskController.h"
#include "levels/PlayerConfig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "train/BusStopManager.h"
#include "train/JunctionType.h"
#include "train/TrainInputController.h"
#include "train/TurnType.h"

namespace cl {

namespace {

constexpr const char* kSeparator = " > ";
// Stops named after the next one: the strip is short, the rest show as they come.
constexpr int kStopsAfterNext = 0;
// The next turn's distance is shown in steps of this many metres, so the strip changes a few
// times a second at most.
constexpr float kMetresStep = 10.0f;
// How near the train's track a marker must be to lie on it (markers are wider than the track).
constexpr float kOnTrack = 3.0f;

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

// The environment number is one-based. It is written even when the result is nullptr, and is 0
// without a GameController.
BusStopManager* ShownStops(int& environment) {
    GameController* game = GameController::instance.Get();
    environment = game != nullptr ? game->envNumber : 0;
    if (game == nullptr || environment < 1 || environment > int(game->GameEnvironments.size())) {
        return nullptr;
    }
    GameObject* env = game->GameEnvironments[size_t(environment - 1)].Get();
    return env != nullptr ? env->GetComponent<BusStopManager>() : nullptr;
}

// An index outside Turns, or an empty slot there, gives nullptr, so callers can pass the values of
// turnsActive unchecked.
JunctionType* JunctionOf(const BusStopManager* stops, int t) {
    GameObject* marker = stops != nullptr && t >= 0 && t < int(stops->Turns.size())
                             ? stops->Turns[size_t(t)].Get()
                             : nullptr;
    return marker != nullptr ? marker->GetComponentInParent<JunctionType>(true) : nullptr;
}

void Append(std::string& out, const std::string& item) {
    if (!out.empty()) {
        out += kSeparator;
    }
    out += item;
}

// The leading follower: where the train is on its track, and which way it travels along it.
SplineFollower* Leader(float& travel) {
    TrainInputController* train = hud::Train();
    SplineFollower* leader = train != nullptr && !train->m_SplineControllers.empty()
                                 ? train->m_SplineControllers.front().Get()
                                 : nullptr;
    travel = 1.0f;
    if (leader != nullptr) {
        // Only a direction of exactly -1 flips the sign; any other value, 0 included, counts as
        // forwards. Multiplying a difference of track positions by travel makes it positive ahead
        // of the train: with travel -1, a turn at 40 seen from 100 is 60 ahead.
        travel = float(leader->heading()) * (train->direction == -1.0f ? -1.0f : 1.0f);
    }
    return leader;
}

}  // namespace

void RouteStrip::Start() {
    distance_ = GetComponent<StopDistanceReadout>();
    const Scene* scene = gameObject().scene();
    for (int i = 0; scene != nullptr && i < scene->rootCount() && !card_; ++i) {
        card_ = scene->GetRoot(i)->GetComponent<ObjectiveManager>();
    }
}

// Both numbers are one-based. An environment or stop outside the table, or a blank name in it,
// falls back to the number, so stop 3 reads "Stop 3".
std::string RouteStrip::StopName(int environment, int stop) const {
    if (environment >= 1 && environment <= int(stopNames.size())) {
        const auto& names = stopNames[size_t(environment - 1)];
        if (stop >= 1 && stop <= int(names.size()) && !names[size_t(stop - 1)].empty()) {
            return names[size_t(stop - 1)];
        }
    }
    return "Stop " + std::to_string(stop);
}

// Gathers the turn checks and junctions of the step, places them on the leader's track where
// possible, drops those outside this leg and sorts the rest into driving order. The step and track
// are stored before the early return, so a step without the needed components is not tried again
// every frame.
void RouteStrip::PlaceTurns(GameObject& step) {
    float travel = 1.0f;
    SplineFollower* leader = Leader(travel);
    Spline* track = leader != nullptr ? leader->spline.Get() : nullptr;
    // When only the track changes, turns already passed must stay passed, or they would be listed
    // as ahead again.
    if (&step != turnsStep_.Get()) {
        passed_.clear();
        entered_.clear();
    }
    turnsStep_ = &step;
    turnsTrack_ = track;
    turns_.clear();
    int environment = 0;
    const BusStopManager* stops = ShownStops(environment);
    const PlayerConfig* config = step.GetComponent<PlayerConfig>();
    const DrivingTaskController* drive = step.GetComponent<DrivingTaskController>();
    if (stops == nullptr || config == nullptr || drive == nullptr) {
        return;
    }
    auto place = [&](GameObject* marker, const char* word, bool junction) {
        Turn turn{marker, word, false, 0.0f, junction, false, {}};
        // Only junctions need a box: TurnsAhead tests it against the train's sensor, while a plain
        // check is judged by its position alone.
        if (const BoxCollider* box = junction ? marker->GetComponent<BoxCollider>() : nullptr) {
            turn.zone = box->WorldBox();
        }
        // With no track nothing has a position, and the filter below then keeps the junctions
        // only.
        if (track == nullptr) {
            turns_.push_back(turn);
            return;
        }
        turn.onTrack =
            hud::PlaceOnSpline(*track, marker->transform().position(), kOnTrack, turn.at);
        if (!turn.onTrack && !junction) {
            // A check on the track beyond a junction, announced by a prompt on this one.
            for (int i = 0; i < marker->childCount() && !turn.onTrack; ++i) {
                GameObject* prompt = marker->GetChild(i);
                if (prompt->CompareTag("SimpleTurn")) {
                    // The position stored is the prompt's and not the turn's, so byPrompt stops
                    // TurnsAhead from taking the turn as passed when the train goes by the prompt.
                    turn.onTrack = turn.byPrompt = hud::PlaceOnSpline(
                        *track, prompt->transform().position(), kOnTrack, turn.at);
                }
            }
        }
        turns_.push_back(turn);
    };
    const auto& checks =
        config->shouldReverse ? stops->SimpleTurnsReverse : stops->SimpleTurnsForward;
    for (const auto& ref : checks) {
        GameObject* check = ref.Get();
        const TurnType* type = check != nullptr ? check->GetComponent<TurnType>() : nullptr;
        if (type != nullptr && check->activeInHierarchy()) {
            place(check, TurnWord(type->m_turnDirection), false);
        }
    }
    for (int t : drive->turnsActive) {
        if (JunctionType* junction = JunctionOf(stops, t)) {
            place(&junction->gameObject(), TurnWord(junction->m_junctionProperties.m_turnDirection),
                  true);
        }
    }
    // The stop ends the leg when it lies on this track: turns beyond it are for a later step.
    float stopAt = 0.0f;
    const BoxCollider* zone = hud::ParkingZone();
    const bool stopOnTrack = track != nullptr && zone != nullptr &&
                             hud::PlaceOnSpline(*track, zone->WorldBox().center, kOnTrack, stopAt);
    const float from = leader != nullptr ? leader->GetPosition() : 0.0f;
    // Distances are compared in the direction of travel. With travel -1, the train at 100 and the
    // stop at 70, the stop is 30 ahead: a turn at 40 is 60 ahead and goes, one at 85 is 15 ahead
    // and stays. Junctions off this track stay, as they have no distance to compare.
    turns_.erase(std::remove_if(turns_.begin(), turns_.end(),
                                [&](const Turn& t) {
                                    if (!t.onTrack) {
                                        return !t.junction;  // a check on another track
                                    }
                                    const float ahead = (t.at - from) * travel;
                                    return stopOnTrack && ahead > (stopAt - from) * travel;
                                }),
                 turns_.end());
    // Junctions off this track compare equal to each other, so the sort has to be stable to keep
    // them in the order of turnsActive.
    std::stable_sort(turns_.begin(), turns_.end(), [&](const Turn& a, const Turn& b) {
        // Turns on this track in the order they come; the others (further on) after them.
        if (a.onTrack != b.onTrack) {
            return a.onTrack;
        }
        return a.onTrack && (a.at - from) * travel < (b.at - from) * travel;
    });
}

// Counts the turns not yet passed and records the newly passed ones. A turn in passed_ is skipped
// from then on, so backing up over it does not bring it back within the step.
int RouteStrip::TurnsAhead(const SplineFollower* leader, float travel,
                           const StopDistanceReadout* distance) {
    const float at = leader != nullptr ? leader->GetPosition() : 0.0f;
    const Obb* sensor = distance != nullptr ? distance->sensorBox() : nullptr;
    auto has = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& go) {
        return std::find(list.begin(), list.end(), go) != list.end();
    };
    // Both lists are reserved when the turns are placed, so this allocates nothing.
    int ahead = 0;
    for (const Turn& t : turns_) {
        if (has(passed_, t.marker)) {
            continue;
        }
        bool passed = t.onTrack && !t.byPrompt && (t.at - at) * travel < 0.0f;
        if (t.junction) {
            const bool inside = sensor != nullptr && Overlaps(t.zone, *sensor);
            if (inside && !has(entered_, t.marker)) {
                entered_.push_back(t.marker);
            }
            // A junction still touching the sensor is not passed, even when its position is
            // already behind the train. Leaving it after having been inside is enough, which also
            // settles junctions that have no position on this track.
            passed = !inside && (passed || has(entered_, t.marker));
        }
        if (passed) {
            passed_.push_back(t.marker);
            continue;
        }
        ++ahead;
    }
    return ahead;
}

int RouteStrip::NextTurnMetres(const SplineFollower* leader, float travel) const {
    if (leader == nullptr) {
        return -1;
    }
    const float at = leader->GetPosition();
    for (const Turn& t : turns_) {
        if (std::find(passed_.begin(), passed_.end(), t.marker) != passed_.end()) {
            continue;
        }
        if (!t.onTrack || t.byPrompt) {
            return -1;  // the next turn is off this track: no distance to give
        }
        const float ahead = (t.at - at) * travel;
        // At the turn (in a junction's zone) it is the turn itself, with no distance left.
        return ahead > 0.5f ? int(std::ceil(ahead / kMetresStep) * kMetresStep) : -1;
    }
    return -1;
}

std::string RouteStrip::RouteText() {
    const LevelsController* levels = hud::Sequencer();
    int environment = 0;
    const BusStopManager* stops = ShownStops(environment);
    if (levels == nullptr || levels->m_level.currentTaskNo < 0) {
        return {};
    }
    const Level& level = levels->m_level;
    int drives = 0, done = 0, named = 0;
    float travel = 1.0f;
    const int metres = NextTurnMetres(Leader(travel), travel);
    std::string items;
    for (size_t i = 0; i < level.m_TaskObjects.size(); ++i) {
        const GameObject* step = level.m_TaskObjects[i].Get();
        const PlayerConfig* config = step != nullptr ? step->GetComponent<PlayerConfig>() : nullptr;
        if (config == nullptr) {
            continue;  // a character slot or the end marker
        }
        const auto* drive = step->GetComponent<DrivingTaskController>();
        drives += drive != nullptr ? 1 : 0;
        const int at = int(i) - level.currentTaskNo;
        if (at < 0) {
            done += drive != nullptr ? 1 : 0;
            continue;
        }
        if (drive != nullptr && named > kStopsAfterNext) {
            continue;  // counted in the header, named when it comes
        }
        named += drive != nullptr ? 1 : 0;
        const std::string name = StopName(environment, config->destBusTopNumber);
        if (drive == nullptr) {
            if (at == 0) {
                Append(items, "at " + name);
            }
            continue;
        }
        if (at == 0) {
            const char* last = nullptr;
            for (const Turn& t : turns_) {
                const bool passed =
                    std::find(passed_.begin(), passed_.end(), t.marker) != passed_.end();
                if (!passed && (last == nullptr || std::string_view(last) != t.word)) {
                    // The first turn still ahead is the one the distance is to.
                    const bool first = last == nullptr && t.onTrack && metres >= 0;
                    Append(items, first
                                      ? std::string(t.word) + " in " + std::to_string(metres) + " m"
                                      : std::string(t.word));
                }
                last = passed ? last : t.word;
            }
        } else {
            for (int t : drive->turnsActive) {
                if (const JunctionType* junction = JunctionOf(stops, t)) {
                    Append(items, TurnWord(junction->m_junctionProperties.m_turnDirection));
                }
            }
        }
        Append(items, config->shouldReverse ? name + " (reverse)" : name);
    }
    return std::to_string(done) + "/" + std::to_string(drives) + "  " + items;
}

void RouteStrip::LateUpdate() {
    GameObject* step = hud::RunningStep();
    const bool driving = hud::DriveOf(step) != nullptr;
    float travel = 1.0f;
    const SplineFollower* leader = driving ? Leader(travel) : nullptr;
    if (driving) {
        const Spline* track = leader != nullptr ? leader->spline.Get() : nullptr;
        if (step != turnsStep_.Get() || track != turnsTrack_.Get()) {
            PlaceTurns(*step);
            passed_.reserve(passed_.size() + turns_.size());
            entered_.reserve(entered_.size() + turns_.size());
            builtAhead_ = -1;
        }
    } else if (!turns_.empty()) {
        turns_.clear();
        turnsStep_ = nullptr;
    }
    // PlaceTurns leaves the train as it was: the leader found above still holds.
    const StopDistanceReadout* distance = distance_.Get();
    const int ahead = driving ? TurnsAhead(leader, travel, distance) : 0;
    const int metres = driving ? NextTurnMetres(leader, travel) : -1;
    if (step != builtFor_.Get() || ahead != builtAhead_ || metres != builtMetres_) {
        builtFor_ = step;
        builtAhead_ = ahead;
        builtMetres_ = metres;
        if (Text* t = RouteLabel.Get(); t != nullptr && step != nullptr) {
            t->text = RouteText();
        }
    }
    const ObjectiveManager* card = card_.Get();
    const bool shown = step != nullptr && (card == nullptr || !card->isObjectiveShowing());
    if (GameObject* ui = RouteUI.Get(); ui != nullptr && ui->activeSelf() != shown) {
        ui->SetActive(shown);
    }
    UpdateProgress(step, driving, distance);
}

void RouteStrip::UpdateProgress(GameObject* step, bool driving,
                                const StopDistanceReadout* distance) {
    Image* fill = ProgressFill.Get();
    if (fill == nullptr || step == nullptr) {
        return;
    }
    if (!driving || distance == nullptr) {
        fill->fillAmount = 1.0f;  // at a stop: this part of the way is done
        return;
    }
    const StopDistanceReadout::Measure& m = distance->lastMeasure();
    if (step != measuredStep_.Get()) {
        // The longest gap belongs to one step; carried over, it could make the next bar start
        // partly filled.
        measuredStep_ = step;
        startGap_ = 0.0f;
    }
    if (!m.valid) {
        fill->fillAmount = 0.0f;
        return;
    }
    // The bar is measured against the largest gap seen in this step, so it starts at 0 and backing
    // further away lengthens the scale. From 80 down to 20 it shows 1 - 20/80, or 0.75. While the
    // largest gap is 0 the bar is full, which also avoids dividing by zero.
    startGap_ = std::max(startGap_, m.toZone);
    fill->fillAmount =
        startGap_ > 0.0f ? std::clamp(1.0f - m.toZone / startGap_, 0.0f, 1.0f) : 1.0f;
}

}  // namespace cl
