#pragma once
// The monkey: the real game from build index 0 played with random, plausible input (presses on any
// widget the pointer reaches, sometimes several in a frame or the same twice, sliders, the driving
// keys, pause, idle stretches that let the time run out, stretches of careful driving, every kind
// of advertising result, restarts of the game and now and then a damaged stored value before one)
// while MonkeyChecks looks at every frame. Everything it does is written as a script as it goes,
// so the first broken rule replays from a fresh data folder. Same seed, same run.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "play/MonkeyChecks.h"
#include "play/Script.h"

namespace cl::play {

struct MonkeyOptions {
    uint64_t seed = 1;
    int64_t steps = 0;       // frames of 1/60 s; a replay with 0 plays the whole script
    std::string dataDir;     // a fresh folder; empty: one is made under the temporary folder
    std::string contentDir;  // empty: the shipped content
    std::string scriptPath;  // where the run's script is written; empty: next to the data folder
    // Goes on after a break and prints the first break of every kind (a survey; the script then
    // replays to the first one only).
    bool keepGoing = false;
};

struct MonkeyResult {
    bool broken = false;
    std::string rule;    // the first rule broken
    int64_t frame = 0;   // the frame after which it was seen
    std::string script;  // the script of the run up to that frame
    std::string dataDir;
    MonkeyTally tally;
    std::vector<std::pair<int64_t, std::string>> kinds;  // with keepGoing: each kind's first break
    int restarts = 0;
    int64_t frames = 0;
};

// Plays and prints one line: the break (seed, frame, rule, script) or the summary. Exit status 1
// for a break, 0 for a clean run, 2 when the game cannot start.
int RunMonkey(const MonkeyOptions& options, std::ostream& out, MonkeyResult* result = nullptr);

// Plays a script (a monkey's, or any other) with the same checks, to its last command and 5 s
// more (or options.steps frames when that is set); prints one line like RunMonkey.
int ReplayWithChecks(const std::vector<ScriptCommand>& script, const MonkeyOptions& options,
                     std::ostream& out, MonkeyResult* result = nullptr);

}  // namespace cl::play
