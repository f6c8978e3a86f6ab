#pragma once
// The level sequencer: one child object per level (child 0 is level 1), one grandchild per step.
// On its first frame it shows the level's environment, activates the level's object alone, derives
// each step's kind from the step object's name and starts the first step. ChangeTask ends the
// running step and starts the next one; after the last it records progress and shows the result.

#include <vector>

#include "levels/LevelEnd.h"
#include "levels/Task.h"
#include "platform/core/Engine.h"

namespace cl {

class Timer;
class LevelScreens;

class LevelsController : public Component {
public:
    std::string_view TypeName() const override { return "LevelsController"; }
    void Start() override;

    // Builds m_level from the children of the level object; every child is deactivated.
    void SetTasks(GameObject* currentLevelObject);
    // Ends the running step and starts the next one, skipping character slots, or completes the
    // level. Called by the running step when the train tells it the stop was made or the doors
    // closed, and once at start-up.
    // A call after the level is complete is ignored (logged).
    void ChangeTask();
    // Shows the rate-us prompt at the levels that ask for it (3 always, 7 until rated).
    void RateUs();
    // The number of levels: the children of the sequencer's object.
    [[nodiscard]] int totalLevels() const;

    int currentLevel = 2;  // 1-based; replaced on the first frame by the run state's
    Level m_level;
    std::vector<int> EnvNoForEachLevel;  // per level: 1-based environment number
    std::vector<float> levelTime;        // per level: the time allowed, seconds
    bool shouldShowLevelCompleteStars = false;
    Ref<Timer> _timerScript;
    Ref<LevelScreens> screens;  // handed by the level's builder
    // How the level ended, once it has; the screens record it as they show an end screen.
    LevelEnd levelEnd;

private:
    void ActivateLevel();
    void CompleteLevel();
};

}  // namespace cl
