#include "train/PassengersController.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "train/BusStopManager.h"
#include "train/LevelScreens.h"

namespace cl {

float PassengersController::WalkValueFor(std::string_view figureName) {
    // Matches anywhere in the name and is case-sensitive: "Child_02" gives 0.75, while a name
    // holding both words stops here with 0.39.
    if (figureName.find("Granny") != std::string_view::npos) {
        return kGrannyWalk;
    }
    if (figureName.find("Child") != std::string_view::npos) {
        return kChildWalk;
    }
    return kAdultWalk;
}

int PassengersController::passengerCount() const {
    const GameObject* parent = passengersParent.Get();
    return parent != nullptr ? parent->childCount() : 0;
}

GameObject* PassengersController::Holder(int index) const {
    GameObject* parent = passengersParent.Get();
    // Only the upper bound is tested, so an index has to be 0 or more.
    return parent != nullptr && index < parent->childCount() ? parent->GetChild(index) : nullptr;
}

GameObject* PassengersController::Figure(int index) const {
    GameObject* holder = Holder(index);
    return holder != nullptr && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
}

void PassengersController::OnEnable() {
    isOutside = false;
    isInside = false;
    shouldStartMoving = false;
    isBoarding = false;
    passengersInCount = 0;
    passengersOutCount = 0;
    currentPath.clear();
    PassengersWaitingForTrain();
}

void PassengersController::PassengersWaitingForTrain() {
    if (!passengersParent) {
        Log::Error("PassengersController '", name(), "': passengersParent is not set");
        // With anims empty, Move returns at its range check for whatever index it is given.
        anims.clear();
        return;
    }
    const int count = passengerCount();
    // Sized up front with empty handles, so that an index means the same passenger in anims as
    // among the holders even when a holder has no animator.
    anims.assign(size_t(count), Ref<Animator>());
    for (int i = 0; i < count; ++i) {
        GameObject* holder = Holder(i);
        holder->SetActive(true);
        Animator* anim = holder->GetComponentInChildren<Animator>(true);
        anims[size_t(i)] = anim;
        if (GameObject* figure = Figure(i)) {
            // Back at its start spot, shown and standing: a figure that walked away last time was
            // hidden when it got off or boarded, and its animator kept the walk value.
            figure->transform().SetPosition(holder->transform().position());
            figure->transform().SetRotation(holder->transform().rotation());
            figure->SetActive(true);
        } else {
            Log::Error("PassengersController '", name(), "': holder '", holder->name(),
                       "' has no figure (first child)");
        }
        if (anim != nullptr) {
            anim->SetFloat("Forward", 0.0f);
        }
        // Comes after the figure has been aligned with its holder; the figure is the holder's
        // child and turns along with it.
        if (GameObject* target = lookAtDirection.Get()) {
            holder->transform().LookAt(target->transform().position());
        }
    }
}

void PassengersController::Move(int index) {
    if (index < 0 || index >= int(anims.size())) {
        return;
    }
    Animator* anim = anims[size_t(index)].Get();
    if (anim == nullptr || !anim->gameObject().activeInHierarchy()) {
        return;
    }
    static const std::string kForward = "Forward";  // every walking figure, every frame
    anim->SetFloat(kForward, WalkValueFor(anim->gameObject().name()));
}

void PassengersController::MoveOutOfBus() {
    doorWaypoints.clear();
    if (GameObject* doors = DoorParent.Get()) {
        for (int i = 0; i < doors->childCount(); ++i) {
            doorWaypoints.emplace_back(doors->GetChild(i));
        }
    } else {
        Log::Error("PassengersController '", name(),
                   "': DoorParent is not set; the passengers vanish at once");
    }
    // Move skips an animator whose object is inactive, so hidden ones are shown before the walk
    // starts.
    for (const Ref<Animator>& anim : anims) {
        if (Animator* a = anim.Get()) {
            a->gameObject().SetActive(true);
        }
    }
    const int count = passengerCount();
    for (int i = 0; i < count; ++i) {
        StartCoroutine(MoveOut(i));
    }
}

Routine PassengersController::MoveOut(int index) {
    // There is no suspension between reading the size and appending, so no two routines can claim
    // the same entry.
    const size_t slot = currentPath.size();
    currentPath.push_back(0);
    // With a delayTime of 0.5, passenger 0 starts after 0.5 s and passenger 2 after 1.5 s. MoveIn
    // differs: its passenger 0 starts at once.
    co_await WaitForSeconds{delayTime * float(index + 1)};
    const int count = passengerCount();
    while (!isOutside) {
        GameObject* figure = Figure(index);
        const int w = currentPath[slot];
        if (w < int(doorWaypoints.size())) {
            GameObject* waypoint = doorWaypoints[size_t(w)].Get();
            if (figure != nullptr && waypoint != nullptr) {
                // Read again every frame, so the figure keeps heading for a waypoint that moves.
                const glm::vec3 target = waypoint->transform().position();
                figure->transform().LookAt(target);
                Move(index);
                // The cast drops the fraction, so a waypoint counts as reached at any distance
                // below 1: 0.9 becomes 0, 1.2 becomes 1.
                if (int(glm::distance(figure->transform().position(), target)) == 0) {
                    ++currentPath[slot];
                }
            } else {
                ++currentPath[slot];  // a waypoint or figure that is gone is skipped
            }
        } else if (figure != nullptr && figure->activeInHierarchy()) {
            figure->SetActive(false);
            ++passengersOutCount;
        }
        // isOutside is shared, so setting it here ends the loops of the other passengers at their
        // next check too.
        if (passengersOutCount >= count) {
            Log::Debug("isoutside");
            isOutside = true;
        }
        // Integer division: of 5 passengers, the second one out triggers boarding. The count can
        // stay at that value for many frames and several routines see it, so the shared flag
        // limits the call to one.
        if (!shouldStartMoving && passengersOutCount == count / 2) {
            shouldStartMoving = true;
            if (PassengersController* waiting = WaitingGroup()) {
                waiting->MoveToBus();
            }
        }
        co_await NextFrame{};
    }
}

void PassengersController::MoveToBus() {
    if (!isActiveAndEnabled()) {
        Log::Error("PassengersController '", name(),
                   "': the waiting group is not active, so nobody boards");
        return;
    }
    isBoarding = true;
    const int count = passengerCount();
    for (int i = 0; i < count; ++i) {
        StartCoroutine(MoveIn(i));
    }
}

Routine PassengersController::MoveIn(int index) {
    if (index > 0) {
        co_await WaitForSeconds{delayTime * float(index)};
    }
    const int count = passengerCount();
    while (!isInside) {
        Move(index);
        if (passengersInCount >= count) {
            isInside = true;
            LevelScreens* ui = screens.Get();
            if (ui != nullptr && !ui->hasLevelEnded()) {
                ui->ShowDoorButton(DoorButton::Close, true);
            }
            gameObject().SetActive(false);  // ends this group's routines
        }
        co_await NextFrame{};
    }
}

PassengersController* PassengersController::WaitingGroup() const {
    const BusStopManager* stops = busStops.Get();
    GameObject* stop = stops != nullptr ? stops->currentBusStop() : nullptr;
    PassengersController* waiting =
        stop != nullptr ? stop->GetComponentInChildren<PassengersController>(true) : nullptr;
    if (waiting == nullptr) {
        Log::Error("PassengersController '", name(),
                   "': no waiting group under the current bus stop; nobody boards");
    }
    return waiting;
}

}  // namespace cl
