#pragma once
// The star row of the level-complete screen. Whenever the row becomes active (the screen is shown)
// it plays a row animation whose timed events call PlayStar1..PlayStar<StarCount> by name, one star
// after another, so the screen shows as many stars as the level earned. The calls reach the
// level's StarController through its messages.

#include "platform/core/Engine.h"

namespace cl {

class Animator;
class StarController;

class StarRowAnimation : public Component {
public:
    std::string_view TypeName() const override { return "StarRowAnimation"; }
    StarRowAnimation();
    // Adds the row states "StarRow0".."StarRow3" to the animator on this object.
    void Awake() override;
    // Plays "StarRow<StarCount>".
    void OnEnable() override;

    Ref<StarController> m_starController;  // scene data; found below GameController when empty
    float firstStarDelay = 0.3f;           // seconds after the screen appears
    float starInterval = 0.4f;             // between two stars

private:
    [[nodiscard]] StarController* Stars();
    void Forward(const char* message);
};

}  // namespace cl
