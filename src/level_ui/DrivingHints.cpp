#include "level_ui/DrivingHints.h"

#include <cmath>

#include "level_ui/HudLookup.h"
#include "level_ui/LevelsUIManager.h"
#include "level_ui/StopDistanceReadout.h"
#include "levels/DrivingTaskController.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "train/TrainInputController.h"

namespace cl {

void DrivingHints::Awake() {
    instance = this;
}

void DrivingHints::Start() {
    distance_ = GetComponent<StopDistanceReadout>();
}

void DrivingHints::DoorsRefused() {
    DrivingHints* self = instance.Get();
    if (self == nullptr || hud::RunningDrive() == nullptr) {
        return;
    }
    // A deadline, not a countdown: a press at 12 s with the default 3 s holds the hint until 15 s,
    // and another at 14 s moves it to 17 s.
    self->refusedUntil_ = self->engine().time().timeSinceLevelLoad + self->refusedSeconds;
}

bool DrivingHints::StandingOutsideTheZone() const {
    const TrainInputController* train = hud::Train();
    if (train == nullptr || !train->isStarted() || train->m_SplineControllers.empty()) {
        return false;
    }
    const Slider* speed = train->speedSlider.Get();
    const SplineFollower* leader = train->m_SplineControllers.front().Get();
    if (speed == nullptr || leader == nullptr || speed->value() != 0.0f) {
        return false;
    }
    const bool standing = !leader->isPlaying() || leader->speed == 0.0f;
    const StopDistanceReadout* distance = distance_.Get();
    // Without a distance read-out the train counts as outside the zone.
    const bool inZone = distance != nullptr && distance->lastMeasure().inZone;
    return standing && !inZone;
}

void DrivingHints::SetWarningAside(bool aside) {
    if (aside) {
        const LevelsUIManager* ui = LevelsUIManager::instance.Get();
        GameObject* warning = ui != nullptr ? ui->SlowDownUI.Get() : nullptr;
        if (warning != nullptr && warning->activeSelf()) {
            warning->SetActive(false);
            warningAside_ = warning;
        }
        return;
    }
    if (GameObject* warning = warningAside_.Get()) {
        // Moving again towards the stop: the warning holds as before the train stood.
        const StopDistanceReadout* distance = distance_.Get();
        const bool inZone = distance != nullptr && distance->lastMeasure().inZone;
        if (hud::RunningDrive() != nullptr && !inZone) {
            warning->SetActive(true);
        }
    }
    warningAside_ = nullptr;
}

void DrivingHints::LateUpdate() {
    const char* hint = nullptr;
    // Nothing to tell while the controls are held (the objective card, a screen): the player
    // could not act on it.
    const LevelsUIManager* ui = LevelsUIManager::instance.Get();
    if (hud::RunningDrive() != nullptr && (ui == nullptr || !ui->BlocksDrivingInput())) {
        if (engine().time().timeSinceLevelLoad < refusedUntil_) {
            hint = kDoorsRefused;
        } else if (StandingOutsideTheZone()) {
            hint = kRaiseSpeed;
        }
    }
    SetWarningAside(hint == kRaiseSpeed);
    if (Text* t = hint != nullptr ? HintLabel.Get() : nullptr; t != nullptr && t->text != hint) {
        t->text = hint;
    }
    if (GameObject* go = HintUI.Get(); go != nullptr && go->activeSelf() != (hint != nullptr)) {
        go->SetActive(hint != nullptr);
    }
}

}  // namespace cl
