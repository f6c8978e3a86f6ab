#pragma once
// Frame time as the game reads it. Scaled values stand still while timeScale is 0 (the pause);
// unscaled values always run.

#include <cstdint>

namespace cl {

struct Time {
    float deltaTime = 0.0f;           // scaled step of this frame
    float time = 0.0f;                // scaled time since the engine started
    float timeSinceLevelLoad = 0.0f;  // scaled time since the active scene was loaded
    float unscaledDeltaTime = 0.0f;
    float unscaledTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;   // scaled seconds per physics step
    float fixedTime = 0.0f;         // scaled time of the last physics step
    int maxFixedStepsPerFrame = 8;  // catch-up cap, so a slow frame cannot spiral
    int64_t frameCount = 0;         // frames fully stepped so far
};

}  // namespace cl
