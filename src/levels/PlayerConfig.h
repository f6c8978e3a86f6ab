#pragma once
// On every step object: prepares the world for the step when the sequencer activates it. The
// train gets its track, start position, direction of travel and route switch; the destination stop
// is shown (with its parking marker and waiting passengers on a driving step); the turn checks for
// the direction are shown; the stop's parking marker and the train's camera pivots are turned to
// face the direction of travel. While the step runs it listens to the train: the doors closing
// or a stop made in a parking zone ends it (the sequencer's ChangeTask).

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace cl {

class Spline;
class TrainInputController;
class GameController;
class TriggerController;

class PlayerConfig : public Component {
public:
    std::string_view TypeName() const override { return "PlayerConfig"; }

    void OnEnable() override;
    // Stops listening to the train.
    void OnDisable() override;

    bool hasPlayerStartingPoint = false;  // place the train at trainPosition
    Ref<Spline> newSpline;                // the track for the train, when set
    float trainPosition = 0.0f;           // the rear follower's position along the track
    Ref<TrainInputController> _trainInputController;  // found when enabled
    int destBusTopNumber = 1;  // 1-based destination stop in the environment's busStops
    bool shouldHideOtherBusStops = false;
    Ref<GameController> _gameController;  // found when enabled
    bool shouldReverse = false;
    bool followDirection = false;  // the followers' route switch at connections

private:
    void FaceTravelDirection(GameObject& train, GameObject* stop);
    void ListenToTrain(GameObject& train, TrainInputController& drive);
    void EndStep(const char* cause);

    Ref<TrainInputController> listenedDrive_;
    Ref<TriggerController> listenedSensor_;
    SubscriptionId doorsClosed_ = 0;
    SubscriptionId stoppedInZone_ = 0;
};

}  // namespace cl
