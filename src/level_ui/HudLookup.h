#pragma once
// What the HUD read-outs look at in the running level, found through the level's hub
// (GameController.instance) without changing anything: the running step, the train, its stop
// sensor, the current stop's parking zone and waiting group, the star rating. Every look-up
// answers nullptr when the scene does not (yet) have the thing, and logs nothing, since the
// read-outs ask every frame; what lies deep in a tree is found once and kept through a Ref, so a
// new scene finds it afresh.
//
// Also the read-outs' shared text formats.

#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Engine.h"

namespace cl {

class BoxCollider;
class Spline;
class DrivingTaskController;
class PassengersController;
class PickingTaskController;
class StarController;
class TrainInputController;
class LevelsController;
class GameObject;

namespace hud {

[[nodiscard]] LevelsController* Sequencer();
// The running step's object, while a step is running and the level has not ended.
[[nodiscard]] GameObject* RunningStep();
[[nodiscard]] DrivingTaskController* RunningDrive();
// The driving controller of a step RunningStep() gave (RunningDrive() without finding the step
// again).
[[nodiscard]] DrivingTaskController* DriveOf(GameObject* step);
[[nodiscard]] PickingTaskController* RunningStop();
[[nodiscard]] TrainInputController* Train();
// The stop sensor's box on the train (the one carrying the TriggerController).
[[nodiscard]] BoxCollider* StopSensor();
// The passenger group riding on the train, while it is shown.
[[nodiscard]] PassengersController* RidingGroup();
// The shown environment's current bus stop, or nullptr before a step has chosen one.
[[nodiscard]] GameObject* CurrentBusStop();
// The current stop's "Parking" zone while it is shown.
[[nodiscard]] BoxCollider* ParkingZone();
// The waiting group of the current stop, shown or not.
[[nodiscard]] PassengersController* WaitingGroup();
[[nodiscard]] StarController* Stars();
// True while the level's objective card is up: the read-outs beside it wait until it is put
// away, so nothing lies under it or under the window's controls card next to it.
[[nodiscard]] bool ObjectiveShowing();

// The distance along `spline` of its point nearest to `world` (measured horizontally); true when
// that point is within `reach` of it, that is when the place lies on that track. A search over
// the whole track (the coarse samples of the last few tracks are kept): callers keep the answer.
[[nodiscard]] bool PlaceOnSpline(const Spline& spline, glm::vec3 world, float reach,
                                 float& distance);
// Horizontal distance between two world points.
[[nodiscard]] float Horizontal(glm::vec3 a, glm::vec3 b);

// Seconds as the level's clock shows them, truncated toward zero to whole seconds ("1:15",
// "1:05", "0:00"; see run/ClockText.h).
[[nodiscard]] std::string ClockText(float seconds);

}  // namespace hud
}  // namespace cl
