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
// Blank lines and lines starting with # are ignored.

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

// Parses a script; stops at the first bad line and reports it.
[[nodiscard]] std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text,
                                                                    ScriptParseError& error);
[[nodiscard]] std::string FormatCommand(const ScriptCommand& c);

// Plays a script against the engine: every command whose time has come is applied.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
    // Applies due commands; `now` is unscaled seconds since the session started.
    void Tick(Engine& engine, double now);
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
    void Record(double time, std::string verb, std::string argument = {});
    [[nodiscard]] std::string Text() const;
    [[nodiscard]] bool Save(const std::string& path) const;

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace cl::play
