#pragma once
// The headless simulator: the real game from build index 0 (or a chosen scene or level) with fixed
// 1/60 s frames, driven by the autopilot or by an input script, reporting one line per level.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "play/Autopilot.h"
#include "play/Script.h"
#include "play/Session.h"

namespace cl::play {

struct SimOptions {
    play::SessionOptions session;
    play::AutopilotOptions autopilot;
    bool all = false;  // play every level from the first
    std::optional<std::vector<play::ScriptCommand>> script;
    std::string eventsPath;
    std::string recordPath;   // writes the input given (by the autopilot) as a script
    double maxSeconds = 0.0;  // 0: a limit from the levels' allowed times (or the script's end)
    bool quiet = true;
    bool verbose = false;  // the game's debug lines too
    // Called after every frame (tests and tools look at the running game through it).
    std::function<void(Engine&)> onFrame;
};

struct LevelResult {
    int level = 0;
    std::string result;  // "complete", "game over: <text>", "time's up"
    float seconds = 0.0f;
    int stars = 0;
    int cash = 0;
};

struct SimSummary {
    std::vector<LevelResult> levels;
    double simulatedSeconds = 0.0;
    int64_t frames = 0;
    std::string finalState;
};

// With the autopilot: runs until it has nothing more to do, the line is complete, a level ends in
// failure, or the time limit. With a script: plays it to its last command and 5 s more, end
// screens included, restarting the game where the script says so. Writes the per-level lines to
// `out`; the events file tells scenes, steps, stored values, input, ads and screens shown and
// hidden ("screen", "screen-hidden").
int RunSimulation(const SimOptions& options, std::ostream& out, SimSummary* summary = nullptr);

}  // namespace cl::play
