#pragma once
// The level scene's driving read-outs, beside the in-level interface: the distance to the stop and
// the stop accuracy, driving hints, boarding progress, the time left for the next star, the route
// strip, and the recorder of each level's best result. One object of components ("HudReadouts")
// and one canvas of texts ("HudCanvas"), painted under the in-level interface so its screens
// cover them.

#include "content/Content.h"
#include "platform/core/Engine.h"

namespace cl::content {

// Object names of the read-outs' texts (tests and tools look for them).
namespace hudnames {
inline constexpr const char* kStopDistance = "StopDistanceText";
inline constexpr const char* kStopAccuracy = "StopAccuracyText";
inline constexpr const char* kHint = "DrivingHintText";
inline constexpr const char* kBoarding = "BoardingText";
inline constexpr const char* kNextStar = "NextStarText";
inline constexpr const char* kRoute = "RouteText";
}  // namespace hudnames

// The level's tips paint over the read-outs and under the in-level interface (order 0), whose
// pause and end screens cover them.
inline constexpr int kTipCanvasOrder = -1;

// Adds the read-outs to a level scene. Call after the in-level interface is built: the read-out
// canvas joins LevelsUIManager's canvases, so it is shown and hidden with them.
void BuildHudParts(Scene& scene, const Content& content);

}  // namespace cl::content
