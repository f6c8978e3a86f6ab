#pragma once
// The scenes of the build list, built from the content:
//   0 "StartUp"          run state, consent screen, splash
//   1 "MainMenu"         main menu, settings, exit confirmation, options panel, links
//   2 "VehicleSelection" the showroom: buy and choose trains
//   3 "LevelSelection"   the strip of levels
//   4 "Loading"          loads the next scene in the background
//   5 "Level"            the level scene that serves every level
//   6 "BicycleSelection" the self-contained bicycle screen (reached by name)
//   7 "ModeSelection"    where the bicycle screen's play leads (reached by name)

#include "content/Content.h"
#include "platform/core/Engine.h"

namespace cl::content {

inline constexpr int kStartUpScene = 0;
inline constexpr int kMainMenuScene = 1;
inline constexpr int kVehicleSelectionScene = 2;
inline constexpr int kLevelSelectionScene = 3;
inline constexpr int kLoadingScene = 4;
inline constexpr int kLevelScene = 5;

// Object names the controls, scripts and the autopilot look for.
namespace names {
inline constexpr const char* kBrakeButton = "BrakeButton";
inline constexpr const char* kSpeedSlider = "SpeedSlider";
inline constexpr const char* kTurnSlider = "TurnSlider";
inline constexpr const char* kOpenDoorButton = "OpenDoorButton";
inline constexpr const char* kCloseDoorButton = "CloseDoorButton";
inline constexpr const char* kCameraButton = "CameraButton";
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kConsentOk = "AgreeButton";
inline constexpr const char* kPlayButton = "PlayButton";
inline constexpr const char* kNextLevelButton = "NextLevelButton";
inline constexpr const char* kObjectiveOk = "ObjectiveOkButton";
inline constexpr const char* kWatchTimeVideo = "WatchTimeVideoButton";
inline constexpr const char* kDeclineTimeVideo = "DeclineTimeVideoButton";
inline constexpr const char* kVehiclePlay = "VehiclePlayButton";
inline constexpr const char* kVehicleBuy = "BuyButton";
inline constexpr const char* kLevelPlay = "LevelPlayButton";
inline constexpr const char* kLevelBadge = "VideoBadge";
inline constexpr const char* kRateLater = "RateLaterButton";
}  // namespace names

// Registers every scene above, in that order. The content must have been validated.
void RegisterScenes(Engine& engine, const Content& content);

void BuildStartUp(Scene& scene, const Content& content);
void BuildMainMenu(Scene& scene, const Content& content);
void BuildVehicleSelection(Scene& scene, const Content& content);
void BuildLevelSelection(Scene& scene, const Content& content);
void BuildLoading(Scene& scene, const Content& content);
void BuildLevel(Scene& scene, const Content& content);
void BuildBicycleSelection(Scene& scene, const Content& content);
void BuildModeSelection(Scene& scene, const Content& content);

}  // namespace cl::content
