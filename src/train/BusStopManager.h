#pragma once
// An environment's bus stops, junction turn markers and simple turn checks, and which stop is the
// running step's destination.
//
// Stops are numbered from 1 (stop n is busStops[n - 1]); turns are indexed from 0. Showing or
// hiding a turn marker or a turn check acts on its parent object.

#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class BusStopManager : public Component {
public:
    std::string_view TypeName() const override { return "BusStopManager"; }

    // Activates stop _busStopNumber and makes it the current one; the other stops are hidden when
    // shouldHideOtherStops, otherwise left as they are. A number outside 1..count activates
    // nothing and keeps the current stop (logged).
    void LockBusStops(int _busStopNumber, bool shouldHideOtherStops);
    // Activates the parent of Turns[_turnNumber]; the other parents are hidden when
    // shouldHideOtherTurns, otherwise left as they are. LockTurns(-1, true) hides every turn.
    void LockTurns(int _turnNumber, bool shouldHideOtherTurns);
    // Sets the active state of the parent of every forward (reverse) turn check.
    void LockSimpleTurnsForward(bool shouldShow);
    void LockSimpleTurnsReverse(bool shouldShow);

    // busStops[busStopnumber - 1]; nullptr (logged) before a stop is chosen or when the entry is
    // missing.
    [[nodiscard]] GameObject* currentBusStop() const;

    std::vector<Ref<GameObject>> busStops;
    std::vector<Ref<GameObject>> Turns;
    std::vector<Ref<GameObject>> SimpleTurnsForward;
    std::vector<Ref<GameObject>> SimpleTurnsReverse;
    int busStopnumber = 0;  // 1-based; 0 until a stop is chosen
};

}  // namespace cl
