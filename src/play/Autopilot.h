#pragma once
// The autopilot drives like a careful player through the same widgets a player uses: it agrees to
// the consent screen, moves through the menus to the chosen level, sets the speed slider, brakes
// into each stop's parking zone, holds the turn slider before every turn check, opens and closes
// the doors, and presses on at the level-complete screen. Faults on request reach the failure
// paths: missing a turn, rolling through a stop, or idling until the time runs out.

#include <string>

#include "platform/core/Engine.h"

namespace cl::play {

struct AutopilotOptions {
    bool missTurn = false;   // never hold the turn slider
    bool skipStop = false;   // drive through the destination stop
    bool idle = false;       // never move: let the time run out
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
    void DriveLevel(Engine& engine);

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
