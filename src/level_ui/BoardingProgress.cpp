/*
 * After each frame's updates, reads the doors and the passenger counts of the running stop and
 * turns them into one line of instruction or tally. The panel shows only while a stop is running
 * and a train is found. Five values are compared with those last shown, so the text is rebuilt
 * only when one of them changes.
 */
#include "level_ui/BoardingProgress.h"

#include <algorithm>

#include "level_ui/HudLookup.h"
#include "levels/PickingTaskController.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Ui.h"
#include "train/PassengersController.h"
#include "train/TrainInputController.h"

namespace cl {

namespace {

// The group's total is the number of children under its passengersParent, or 0 when that is unset.
int CountOf(const PassengersController& group) {
    const GameObject* holders = group.passengersParent.Get();
    return holders != nullptr ? holders->childCount() : 0;
}

}  // namespace

// With the doors open, 2 of 3 riders out and 1 of 4 waiting passengers in, this gives "Off 2/3
// On 1/4".
std::string BoardingProgress::ProgressText(bool doorsOpen, int out, int riders, int in,
                                           int waiting) {
    // Tested before the doors, so a full train is told to close them whatever their state. Without
    // waiting > 0, a stop with nobody to board would pass as 0 >= 0.
    if (waiting > 0 && in >= waiting) {
        return "All aboard - close the doors";
    }
    if (!doorsOpen) {
        return "Open the doors";
    }
    return "Off " + std::to_string(out) + "/" + std::to_string(riders) + "   On " +
           std::to_string(in) + "/" + std::to_string(waiting);
}

void BoardingProgress::LateUpdate() {
    // Null when no stop is running or no train is found; both hide the panel.
    const TrainInputController* train = hud::RunningStop() != nullptr ? hud::Train() : nullptr;
    GameObject* ui = BoardingUI.Get();
    if (train == nullptr) {
        if (ui != nullptr && ui->activeSelf()) {
            ui->SetActive(false);
        }
        return;
    }
    // The riding group is the active one on the train; the stop's group hides itself once in.
    const PassengersController* riders = hud::RidingGroup();
    const PassengersController* waiting = hud::WaitingGroup();
    const Animator* doors = train->m_Animator.Get();
    static const std::string kShouldOpen = "ShouldOpen";  // asked every frame of a stop
    // The order must match ProgressText's parameters, as the values are passed on by index. A
    // missing animator or group counts as 0.
    const int values[5] = {doors != nullptr && doors->GetBool(kShouldOpen) ? 1 : 0,
                           riders != nullptr ? riders->passengersOutCount : 0,
                           riders != nullptr ? CountOf(*riders) : 0,
                           waiting != nullptr ? waiting->passengersInCount : 0,
                           waiting != nullptr ? CountOf(*waiting) : 0};
    if (!std::equal(std::begin(values), std::end(values), std::begin(shown_))) {
        std::copy(std::begin(values), std::end(values), std::begin(shown_));
        if (Text* t = BoardingLabel.Get()) {
            t->text = ProgressText(values[0] != 0, values[1], values[2], values[3], values[4]);
        }
    }
    // Shown only after the text is set, so the panel does not come on with an earlier stop's line.
    if (ui != nullptr && !ui->activeSelf()) {
        ui->SetActive(true);
    }
}

}  // namespace cl
