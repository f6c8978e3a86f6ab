#pragma once
// The renderer's own test scene (--demo): a track with a red liveried train on it, a platform
// with passengers, water, buildings and trees, and a driving HUD (speed slider, brake, turn
// slider, doors, stars, a radial timer, a rewarded-video button). The speed slider drives the
// train along the track, so the window can be tried without the game's content.
//
// Buttons and sliders carry the game's object names (content::names), so the keys that click
// buttons (brake, doors, camera, pause) work here too; the speed and turn keys go through the
// level's interface manager, which the demo does not have.

#include "platform/core/Engine.h"

namespace cl::frontend {

// Builds the demo scene into `scene` (a SceneBuilder).
void BuildDemoScene(Scene& scene);

// Where the demo's known things are, for the window test.
struct DemoLayout {
    static constexpr float kSpeedSliderX = 1190.0f, kSpeedSliderY = 430.0f;  // reference pixels
    static constexpr float kSpeedSliderW = 80.0f, kSpeedSliderH = 380.0f;
    static constexpr float kBrakeX = 1060.0f, kBrakeY = 610.0f, kBrakeSize = 150.0f;
};

}  // namespace cl::frontend
