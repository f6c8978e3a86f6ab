#pragma once
// The autopilot drives like a careful player through the same widgets a player uses: it agrees to
// the consent screen, moves through the menus to the chosen level, sets the speed slider, brakes
// into each stop's parking zone, holds the turn slider before every turn check, opens and closes
// the doors, and presses on at the level-complete screen. Faults on request reach the failure
// paths: missing a turn, rolling through a stop, or idling until the time runs out.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {
class BusStopManager;
class GameController;
class LevelsUIManager;
class TrainInputController;
}  // namespace cl

namespace cl::play {

struct AutopilotOptions {
    bool missTurn = false;   // never hold the turn slider
    bool skipStop = false;   // drive through the destination stop
    bool idle = false;       // never move: let the time run out
    float cruise = 0.0f;     // > 0: the highest speed set (a slow driver); else the slider's top
    bool watchVideo = true;  // take the extra-time offer when it comes
    bool nextLevel = true;   // press on to the next level after a completion
    int train = 0;           // the train to choose on the vehicle screen
    int level = 0;           // > 0: the level to choose on the level screen (else the highest open)
    int stopAfterLevel = 0;  // > 0: stop pressing on after completing this level
};

class Autopilot {
public:
    explicit Autopilot(AutopilotOptions options) : options_(options) {}
    // Looks at the game and gives this frame's input (queued like a player's).
    void Tick(Engine& engine);
    [[nodiscard]] const std::string& state() const { return state_; }

private:
    // What the autopilot reads on a level scene, found once per scene (the scene's interface
    // manager names it) instead of by name every frame.
    struct LevelView {
        uint64_t ui = 0;  // instance id of the interface manager it was found for
        Ref<GameObject> rateUs, lastComplete, complete, timesUp, gameOver, timeOffer, pause,
            noVideo;
        // Every object named like the objective's button, active or not: while none of them is
        // active, clicking it by name cannot succeed, so the search is skipped.
        std::vector<Ref<GameObject>> objectiveOk;
        // Looked up again when the object they come from changes.
        uint64_t environment = 0;
        Ref<BusStopManager> stops;
        uint64_t stop = 0;
        Ref<GameObject> zone;
        uint64_t player = 0;
        Ref<TrainInputController> drive;
    };

    bool ChooseVehicle(Engine& engine);
    void DriveLevel(Engine& engine);
    void Resolve(Engine& engine, LevelsUIManager& ui);
    // The level's screens; true when one of them took this frame.
    bool OnScreens(Engine& engine, GameController& game, double now);
    // The objective, the doors and boarding; true when they took this frame.
    bool AtStop(Engine& engine, LevelsUIManager& ui, double now);
    void Steer(Engine& engine, LevelsUIManager& ui);
    [[nodiscard]] float WantedSpeed(GameController& game);
    GameObject* DestinationZone(GameController& game);
    TrainInputController* Drive(GameController& game);

    LevelView view_;

    AutopilotOptions options_;
    std::string state_ = "start";
    double lastAction_ = -1.0;
    bool choseTrain_ = false;
    bool triedBuy_ = false;
    bool choseLevel_ = false;
    bool askedVideo_ = false;
    bool rewarded_ = false;        // an extra-time video was taken: drive from then on
    double completeSince_ = -1.0;  // when the level-complete screen appeared
};

}  // namespace cl::play
