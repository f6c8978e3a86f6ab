#pragma once
// On each of the train's followers: judges the held turn direction at every simple turn check
// zone, shows the turn-ahead prompt at prompt zones, and re-centres the turn slider 1 s after the
// train has left a check zone.
//
// A check zone is a collider whose own object carries a TurnType; a prompt zone is tagged
// "SimpleTurn" with a TurnType on it or a parent. The held direction is written every frame by the
// drive controller.

#include "platform/core/Engine.h"
#include "train/TurnDirection.h"

namespace cl {

class Slider;
class LevelScreens;

class SimpleTurnController : public Component {
public:
    std::string_view TypeName() const override { return "SimpleTurnController"; }

    static constexpr float kResetDelay = 1.0f;  // seconds of game time after leaving a check

    // Reset(true).
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // With resetSlider: the shared turn slider back to 0 and m_turnDirection none. Always: the
    // turn-ahead prompt hidden.
    void Reset(bool resetSlider);
    // Reset(true); the name of the timed call.
    void Reset() { Reset(true); }

    TurnDirection pressedTurnDirection = TurnDirection::none;  // written every frame
    TurnDirection m_turnDirection = TurnDirection::none;       // the last check's expectation
    // Handed by the level's builder: the screens the prompt and a game over go to, and the
    // player's turn slider.
    Ref<LevelScreens> screens;
    Ref<Slider> turnSlider;
};

}  // namespace cl
