#pragma once
// Drives the player's train: turns the speed slider, the turn slider and the brake into the speed
// and play state of the train's two spline followers, shows the speed read-out, feeds the engine
// and hand-brake sounds, tells each follower's turn components which direction the player holds,
// decides when the train counts as stopped, places the train for a step and opens and closes the
// doors.
//
// Sections: lifecycle, operations, speed model, scene data and state.
//
// Speed model (per frame, rates per second of scaled time, "max" the slider's maximum):
//   speeding up   a follower below the target first jumps to 2 when the target is below 2, then
//                 gains target x acceleration x dt; at or above the target it takes the target
//   slowing down  a follower above the target and at least 2 loses (max - target) x acceleration
//                 x dt; at or below the target it takes the target; between the target and 2 it
//                 is paused and the train counts as stopped
//   reverse       the same on negative speeds (direction -1)
//   brake         forces the slider to 0 and grows acceleration by 0.1 per frame held
// The damping of each follower's facing follows its speed through dampingValues.

#include <array>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace cl {

class Slider;
class Text;
class Animator;
class SplineFollower;
class Spline;
class SoundManager;
class BusStopManager;
class LevelScreens;
class JunctionController;
class SimpleTurnController;

class TrainInputController : public Component {
public:
    std::string_view TypeName() const override { return "TrainInputController"; }

    static constexpr float kLowestMovingSpeed = 2.0f;  // slowing below it stops the train
    static constexpr float kBrakeHissSpeed = 7.0f;     // the hand brake hisses from this speed
    static constexpr float kBaseAcceleration = 0.2f;
    static constexpr float kBrakeAccelerationStep = 0.1f;  // per frame the brake is held
    static constexpr float kFollowerSpacing = 25.0f;       // leading follower ahead of the rear
    static constexpr size_t kDampingEntries = 16;

    // --- Lifecycle ------------------------------------------------------------------------------
    // Starts the start routine: the followers are put on newSpline and waited for, then the
    // handed controls (sliders and read-out), the animator and the sound manager are taken. Until
    // then Update does nothing.
    void Start() override;
    Routine StartRoutine();
    // The per-frame step; does nothing while the speed slider is missing or hidden, and keeps the
    // train standing once the level has ended.
    void Update() override;

    // --- Operations -----------------------------------------------------------------------------
    // The route switch of the step, logged and handed to each follower's JunctionController.
    void SetFollowDirection(bool value);
    // A routine for the caller to start: once every follower is initialised, the leading one is
    // put at _newPos + 25 and the trailing one at _newPos, and both are applied at once.
    [[nodiscard]] Routine SetPosition(float _newPos);
    void ApplyBrake(bool isPressed) { isBrakePressed = isPressed; }
    // Doors open, then every active passenger group on the train starts alighting, handed
    // busStops to find the group that boards.
    void OpenTrainDoors();
    // Brake released, open-door button shown, doors closed, then onDoorsClosed (the running step
    // ends on it).
    void CloseTrainDoors();
    void UpdateForwardSpeed();
    void UpdateReverseSpeed();

    // The dampingValues index for a follower speed: the whole part of its absolute value; speeds
    // of 16 or more (and NaN) use the last entry.
    [[nodiscard]] static size_t DampingIndex(float speed);

    // --- Scene data and state -------------------------------------------------------------------
    // The player's controls, handed by the level's builder; taken into speedSlider, turnSlider
    // and YourSpeedText once the start routine has the followers ready.
    struct DrivingControls {
        Ref<Slider> speed;
        Ref<Slider> turn;
        Ref<GameObject> speedReadOut;  // carries the read-out text among its children
    };
    DrivingControls controls;
    // Handed by the level's builder: whether the level has ended, and the open-door button.
    Ref<LevelScreens> screens;
    Ref<Slider> speedSlider;
    Ref<Slider> turnSlider;
    float PrevSpeed = 0.0f;
    bool shouldIncrease = true;
    std::array<float, kDampingEntries> dampingValues = {300.0f, 4.0f, 2.0f, 1.4f, 1.1f, 0.9f,
                                                        0.7f,   0.7f, 0.6f, 0.6f, 0.5f, 0.5f,
                                                        0.4f,   0.4f, 0.3f, 0.3f};
    float acceleration = kBaseAcceleration;
    std::vector<Ref<SplineFollower>> m_SplineControllers;  // scene data: leading, trailing
    bool hasTrainStopped = true;
    Ref<Animator> m_Animator;
    Ref<GameObject> platformFPView;  // scene data: the camera's target during stop steps
    Ref<Text> YourSpeedText;
    float direction = 0.0f;  // exactly -1 is reverse; anything else forward
    Ref<SoundManager> m_soundManager;
    Ref<Spline> newSpline;
    bool isBrakePressed = false;
    // The environment's stops, handed by each step as it starts.
    Ref<BusStopManager> busStops;
    // Raised, synchronously, once the doors have been told to close.
    Event<> onDoorsClosed;

    // Whether the start routine has finished (the train reacts to input from then on).
    [[nodiscard]] bool isStarted() const { return started_; }

private:
    void SampleSlider(float value);
    void StandStill();
    struct FollowerParts {
        Ref<SplineFollower> follower;
        Ref<JunctionController> junction;
        Ref<SimpleTurnController> simpleTurn;
    };
    static Routine PlaceTrain(Ref<TrainInputController> self, float newPos);
    void TakeFollowerParts();
    void UpdateFollowers();
    void UpdateReadOut();
    [[nodiscard]] SplineFollower* Leader() const;

    std::vector<FollowerParts> parts_;  // rebuilt when m_SplineControllers changes
    bool started_ = false;
    bool missingFollowerLogged_ = false;
};

}  // namespace cl
