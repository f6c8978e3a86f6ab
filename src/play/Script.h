#pragma once
// Timed input scripts: one command per line, "<seconds> <command> [argument]", seconds of unscaled
// time since the session started. The window records the player's input in this format and the
// simulator replays it.
//
//   0.0 speed 6            speed slider value
//   3.5 brake on|off
//   9.0 turn left|right|none
//   12.0 open-doors
//   20.0 close-doors
//   21.0 camera
//   22.0 pause
//   30.0 click <object name>
//   31.0 ads complete|fail|close|twice|none    how the advertising service behaves from now on
//   32.0 store <key> <number>                  a stored value (a number with a point is a float)
//   33.0 restart                               the game started again on the same data folder
//   34.0 slide <object name> <number>          any slider (the settings' volumes)
//   35.0 wait                                  nothing: the script lasts at least until here
// Blank lines and lines starting with # are ignored. A restart needs the host: Session::Apply
// carries it out (the simulator plays its scripts that way); ApplyCommand alone cannot.
// Times run from 0 to kMaxScriptSeconds (a week): a later one would make a run last for ever.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl::play {

struct ScriptCommand {
    double time = 0.0;
    std::string verb;
    std::string argument;
};

struct ScriptParseError {
    int line;
    std::string message;
};

inline constexpr double kMaxScriptSeconds = 7 * 24 * 3600.0;
// A script longer than this is not a recording of play (a day's recording is a few megabytes).
inline constexpr size_t kMaxScriptBytes = size_t(64) << 20;

// Parses a script; stops at the first bad line and reports it.
[[nodiscard]] std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text,
                                                                    ScriptParseError& error);
[[nodiscard]] std::string FormatCommand(const ScriptCommand& c);

// Reads and parses a script file, a regular file of at most kMaxScriptBytes (a FIFO, a device or
// a directory is refused without reading it). On failure `error` says "cannot read the script
// <path>: <why>" or "script line N: <what>".
[[nodiscard]] std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path,
                                                                   std::string& error);

// Plays a script against the engine: every command whose time has come is applied.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
    // Applies due commands; `now` is unscaled seconds since the session started.
    void Tick(Engine& engine, double now);
    // Hands each due command to `apply` instead (a host that can restart the game).
    void Tick(double now, const std::function<void(const ScriptCommand&)>& apply);
    [[nodiscard]] bool finished() const { return next_ >= commands_.size(); }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

// Applies one command; false (logged) when it could not be applied.
bool ApplyCommand(Engine& engine, const ScriptCommand& c);

// Collects commands as the player gives them, for --record.
class ScriptRecorder {
public:
    // `time` is the engine's clock; timeOffset is added (the run's clock across restarts). A time
    // before the last command's is recorded at the last command's.
    void Record(double time, std::string verb, std::string argument = {});
    double timeOffset = 0.0;
    // Called with every command as it is recorded (a tool writing the script as it goes).
    std::function<void(const ScriptCommand&)> onRecord;
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] bool Save(const std::string& path) const;

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace cl::play
