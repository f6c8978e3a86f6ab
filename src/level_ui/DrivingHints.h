#pragma once
// Short hints during a driving step, for the two moments a new driver is stuck without a word:
//   - the train stands at speed 0 outside the stop's zone (after the brake the speed slider stays
//     at 0): "Raise the speed to move";
//   - Open Doors is pressed while the doors cannot open (not yet stopped in the zone):
//     "Stop inside the yellow zone to open the doors", for a few seconds.
// The first is read from the scene every frame; the second is told by the controls that found
// no door button to press (DoorsRefused). While the train stands short of the stop and is told
// to raise the speed, the approach warning ("SLOW DOWN - STOP AHEAD") steps aside: the two
// would contradict each other. It comes back when the train moves again. No hint shows while the
// driving controls are held (the objective card, a dialog screen).

#include <string>

#include "platform/core/Engine.h"

namespace cl {

class Text;
class StopDistanceReadout;

class DrivingHints : public Component {
public:
    std::string_view TypeName() const override { return "DrivingHints"; }

    static constexpr const char* kRaiseSpeed = "Raise the speed to move";
    static constexpr const char* kDoorsRefused = "Stop inside the yellow zone to open the doors";

    // The live hints of the level (the newest wins).
    static inline Ref<DrivingHints> instance;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // An Open Doors press that found no door button: shown when a driving step is running.
    static void DoorsRefused();

    Ref<GameObject> HintUI;
    Ref<Text> HintLabel;
    float refusedSeconds = 3.0f;  // of level time

private:
    [[nodiscard]] bool StandingOutsideTheZone() const;

    // Hides or gives back the interface's approach warning as the raise-speed hint shows.
    void SetWarningAside(bool aside);

    Ref<StopDistanceReadout> distance_;  // on the same object, when there
    float refusedUntil_ = -1.0f;
    Ref<GameObject> warningAside_;  // the approach warning while this hid it
};

}  // namespace cl
