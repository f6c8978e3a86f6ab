#pragma once
// The sections BuildLevel is made of, in the order it calls them. Each builds one part of the
// level scene from the content; a test that needs just that part can call it alone.
//
//   BuildEnvironment   one environment: ground, tracks, stops, junctions, turn checks, scenery
//   BuildTrain         the train with its followers, sensors, riders and camera views
//   BuildLevelCamera   the chase camera on the train
//   BuildHud           the interface manager, the driving controls, the timer and the prompts
//   BuildScreens       the pause, end and offer screens; returns the level-complete star row
//   BuildSequencer     the levels with their step objects, under the hub
//   BuildObjectives    the objective card of every level and the loading tips
//   BuildSound         the sound manager with its sources and clips
//   HandScreens        the level's rules get the screens and the controls they use

#include <map>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/core/Engine.h"

namespace cl {
class GameController;
class LevelsUIManager;
class PlayerController;
class Spline;
class SoundManager;
class Timer;
class TrainInputController;
}  // namespace cl

namespace cl::content {

struct EnvBuild {
    GameObject* root = nullptr;
    std::map<std::string, Spline*> splines;
};

struct TrainBuild {
    GameObject* root = nullptr;
    PlayerController* player = nullptr;
    TrainInputController* drive = nullptr;
};

struct HudBuild {
    LevelsUIManager* ui = nullptr;
    GameObject* canvas = nullptr;
    Timer* timer = nullptr;
};

// Environment `number` (1-based) as an inactive root; the game shows one at a time.
EnvBuild BuildEnvironment(Scene& scene, const EnvironmentDef& def, int number, float walkSpeed);
TrainBuild BuildTrain(Scene& scene, const Content& content);
void BuildLevelCamera(Scene& scene, const TrainBuild& train, GameController& game);
HudBuild BuildHud(Scene& scene, const TrainDef& train, TrainInputController* drive);
GameObject* BuildScreens(const HudBuild& hud);
// The step objects start inactive: a step starts when the sequencer activates it.
void BuildSequencer(GameObject& hub, const Content& content, const std::vector<EnvBuild>& envs,
                    Timer* timer);
void BuildObjectives(Scene& scene, const Content& content);
SoundManager* BuildSound(Scene& scene, const TrainDef& train);
// Hands the in-level interface, as the screens the rules ask (LevelScreens), and the controls it
// holds to every rule in the scene: the train, its followers and stop sensor, the passenger
// groups, the steps, the sequencer and the timer. Last, once everything is built.
void HandScreens(Scene& scene, LevelsUIManager& ui);

}  // namespace cl::content
