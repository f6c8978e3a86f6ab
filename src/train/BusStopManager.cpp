#include "train/BusStopManager.h"

namespace cl {

namespace {

// The parent of a marker, which is what showing and hiding act on.
GameObject* ParentOf(const std::vector<Ref<GameObject>>& list, size_t i, const char* field) {
    GameObject* marker = list[i].Get();
    if (marker == nullptr) {
        Log::Error("BusStopManager: ", field, "[", int(i), "] is missing");
        return nullptr;
    }
    if (marker->parent() == nullptr) {
        Log::Error("BusStopManager: ", field, "[", int(i), "] ('", marker->name(),
                   "') has no parent to show or hide; put the marker under a holder object");
    }
    return marker->parent();
}

void SetParentsActive(const std::vector<Ref<GameObject>>& list, bool active, const char* field) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (GameObject* parent = ParentOf(list, i, field)) {
            parent->SetActive(active);
        }
    }
}

}  // namespace

void BusStopManager::LockBusStops(int _busStopNumber, bool shouldHideOtherStops) {
    const int count = int(busStops.size());
    if (_busStopNumber < 1 || _busStopNumber > count) {
        Log::Error("BusStopManager '", name(), "': bus stop ", _busStopNumber,
                   " is outside busStops (1..", count, "); no stop is shown");
    }
    for (int n = 1; n <= count; ++n) {
        GameObject* stop = busStops[size_t(n - 1)].Get();
        if (n == _busStopNumber) {
            if (stop == nullptr) {
                Log::Error("BusStopManager '", name(), "': busStops[", n - 1, "] is missing");
                continue;
            }
            stop->SetActive(true);
            busStopnumber = n;
        } else if (shouldHideOtherStops && stop != nullptr) {
            stop->SetActive(false);
        }
    }
}

void BusStopManager::LockTurns(int _turnNumber, bool shouldHideOtherTurns) {
    for (size_t i = 0; i < Turns.size(); ++i) {
        if (int(i) != _turnNumber && !shouldHideOtherTurns) {
            continue;
        }
        if (GameObject* parent = ParentOf(Turns, i, "Turns")) {
            parent->SetActive(int(i) == _turnNumber);
        }
    }
}

void BusStopManager::LockSimpleTurnsForward(bool shouldShow) {
    SetParentsActive(SimpleTurnsForward, shouldShow, "SimpleTurnsForward");
}

void BusStopManager::LockSimpleTurnsReverse(bool shouldShow) {
    SetParentsActive(SimpleTurnsReverse, shouldShow, "SimpleTurnsReverse");
}

GameObject* BusStopManager::currentBusStop() const {
    if (busStopnumber < 1 || busStopnumber > int(busStops.size())) {
        Log::Error("BusStopManager '", name(), "': no current bus stop (busStopnumber ",
                   busStopnumber, ", ", int(busStops.size()), " stops)");
        return nullptr;
    }
    GameObject* stop = busStops[size_t(busStopnumber - 1)].Get();
    if (stop == nullptr) {
        Log::Error("BusStopManager '", name(), "': busStops[", busStopnumber - 1, "] is missing");
    }
    return stop;
}

}  // namespace cl
