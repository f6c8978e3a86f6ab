#include "train/PassengerInsideDetection.h"

#include "platform/physics/Collider.h"
#include "train/PassengersController.h"

namespace cl {

void PassengerInsideDetection::OnTriggerEnter(Collider& other) {
    GetIn(other);
}

void PassengerInsideDetection::OnTriggerStay(Collider& other) {
    // A figure the inside reached while it stood waiting is still in it when boarding begins.
    GetIn(other);
}

void PassengerInsideDetection::GetIn(Collider& other) {
    if (!other.CompareTag("InsideTrigger")) {
        return;
    }
    PassengersController* group = GetComponentInParent<PassengersController>(true);
    if (group == nullptr) {
        Log::Error("PassengerInsideDetection '", name(),
                   "': no PassengersController on its object or parents; not counted");
    } else if (!group->isBoarding) {
        // On a curve the train's straight inside box reaches over the platform; a passenger who
        // is still waiting has not got in.
        return;
    } else {
        ++group->passengersInCount;
    }
    if (GameObject* passenger = gameObject().parent()) {
        passenger->SetActive(false);
    }
}

}  // namespace cl
