/*
 * Feeds the boarding count: an entry into the inside zone raises the passengersInCount that
 * PassengersController::MoveIn compares with its number of holders.
 */
#include "train/PassengerInsideDetection.h"

#include "platform/physics/Collider.h"
#include "train/PassengersController.h"

namespace cl {

void PassengerInsideDetection::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("InsideTrigger")) {
        return;
    }
    if (PassengersController* group = GetComponentInParent<PassengersController>(true)) {
        ++group->passengersInCount;
    } else {
        Log::Error("PassengerInsideDetection '", name(),
                   "': no PassengersController on its object or parents; not counted");
    }
    // The passenger is hidden even when no group was found to count it.
    if (GameObject* passenger = gameObject().parent()) {
        passenger->SetActive(false);
    }
}

}  // namespace cl
