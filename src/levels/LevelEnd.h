#pragma once
// How the running level ended. The level keeps it (its sequencer holds one per level scene); the
// screens show it and answer the rules' "has the level ended" from it.

#include <optional>
#include <string>

#include "train/LevelScreens.h"

namespace cl {

struct LevelEnd {
    std::optional<LevelOutcome> outcome;  // empty while the level is played
    std::string reason;                   // the game over's, as stored (quotes and all)

    [[nodiscard]] bool ended() const { return outcome.has_value(); }
    // The first end stands: false, and nothing recorded, once the level has ended.
    bool Record(LevelOutcome how) {
        if (ended()) {
            return false;
        }
        outcome = how;
        return true;
    }
};

}  // namespace cl
