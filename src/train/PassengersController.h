#pragma once
// A group of passengers: either riding in the train or waiting at a bus stop.
//
// Layout: the children of passengersParent are the holders, one per passenger, in order; each
// holder's first child is the walking figure, and somewhere under the holder sits the figure's
// animator. Figures walk by their animator's walk motion; the code turns them and sets the float
// "Forward".
//
//   enable          reset, then every figure back at its holder, the holders facing lookAtDirection
//   MoveOutOfBus    a riding group alights along the door waypoints (children of DoorParent), one
//                   passenger every delayTime; once half of them are out, the waiting group of the
//                   current bus stop starts boarding
//   MoveToBus       the waiting group walks toward the doors; each inside sensor in the train's
//                   inside from now on counts in passengersInCount; when all are in, the close-door
//                   button is shown and the group's object is deactivated

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace cl {

class BusStopManager;
class LevelScreens;

class PassengersController : public Component {
public:
    std::string_view TypeName() const override { return "PassengersController"; }

    // Walk values of the animations, by the figure's name (tested in this order).
    static constexpr float kGrannyWalk = 0.39f;
    static constexpr float kChildWalk = 0.75f;
    static constexpr float kAdultWalk = 0.45f;

    void OnEnable() override;

    void PassengersWaitingForTrain();
    void MoveOutOfBus();
    void MoveToBus();
    Routine MoveOut(int index);
    Routine MoveIn(int index);
    // Sets the walk value of passenger `index`, unless its animator's object is inactive.
    void Move(int index);

    // The walk value for a figure of that name.
    [[nodiscard]] static float WalkValueFor(std::string_view figureName);

    Ref<GameObject> passengersParent;  // scene data: parent of the holders
    float delayTime = 0.5f;            // stagger between passengers, seconds of game time
    Ref<GameObject> lookAtDirection;   // scene data: what waiting passengers face
    std::vector<Ref<Animator>> anims;  // one per holder, built on enable
    bool isInside = false;
    Ref<GameObject> DoorParent;  // scene data: its children are a riding group's exit waypoints
    std::vector<Ref<GameObject>> doorWaypoints;
    bool isOutside = false;
    std::vector<int> currentPath;  // per riding passenger, the waypoint it walks to
    int passengersInCount = 0;
    int passengersOutCount = 0;
    bool shouldStartMoving = false;
    bool isBoarding = false;  // MoveToBus has begun: only now does the inside count anyone
    // The environment's stops, handed by the train as the doors open: a riding group's waiting
    // group is the one at the current stop.
    Ref<BusStopManager> busStops;
    // Handed by the level's builder: a waiting group that has boarded shows the close-door
    // button there.
    Ref<LevelScreens> screens;

private:
    [[nodiscard]] int passengerCount() const;
    [[nodiscard]] GameObject* Holder(int index) const;
    [[nodiscard]] GameObject* Figure(int index) const;
    // The waiting group of the current bus stop, or nullptr (logged).
    [[nodiscard]] PassengersController* WaitingGroup() const;
};

}  // namespace cl
