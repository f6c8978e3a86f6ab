#include "play/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/CharConv.h"
#include "platform/core/InputFile.h"
#include "play/Controls.h"

namespace cl::play {

namespace {
// "restart" is accepted here, but ApplyCommand has no branch for it: a host must catch it in its
// own apply function, or it ends in the warning.
const std::set<std::string> kVerbs{"speed",  "brake",   "turn",  "open-doors", "close-doors",
                                   "camera", "pause",   "click", "slide",      "ads",
                                   "store",  "restart", "wait"};
const std::set<std::string> kAdKinds{"complete", "fail", "close", "twice", "none"};

// "<object name> <number>".
std::optional<std::pair<std::string, float>> ParseSlide(const std::string& argument) {
    const auto space = argument.rfind(' ');
    if (space == 0 || space == std::string::npos) {
        return std::nullopt;
    }
    float v = 0.0f;
    const char* first = argument.data() + space + 1;
    const char* last = argument.data() + argument.size();
    const auto r = FromChars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) {
        return std::nullopt;
    }
    return std::pair{argument.substr(0, space), v};
}

// The whole argument as a finite float. One parser for checking and applying, so a value the
// check accepts (a subnormal such as 1e-40) cannot fail later.
std::optional<float> ParseSpeed(const std::string& text) {
    float v = 0.0f;
    const auto r = FromChars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::string Trim(std::string s) {
    // The carriage return is in the set so that scripts with Windows line ends parse too. A blank
    // string has no first character to keep, and calling substr with npos would throw.
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
}
}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text,
                                                      ScriptParseError& error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string timeText, verb;
        words >> timeText >> verb;
        std::string argument;
        std::getline(words, argument);
        argument = Trim(argument);
        ScriptCommand c;
        const auto r = FromChars(timeText.data(), timeText.data() + timeText.size(), c.time);
        if (r.ec != std::errc() || r.ptr != timeText.data() + timeText.size() ||
            !std::isfinite(c.time) || c.time < 0.0) {
            error = {number, "expected a time in seconds, found '" + timeText + "'"};
            return std::nullopt;
        }
        if (c.time > kMaxScriptSeconds) {
            error = {number, "the time " + timeText + " lies beyond " +
                                 std::to_string(int(kMaxScriptSeconds)) +
                                 " s (a week), the longest a script may run"};
            return std::nullopt;
        }
        if (c.time < last) {
            error = {number, "times must not go backwards"};
            return std::nullopt;
        }
        last = c.time;
        if (!kVerbs.count(verb)) {
            error = {number, "unknown command '" + verb + "'"};
            return std::nullopt;
        }
        const bool needsArgument = verb == "speed" || verb == "brake" || verb == "turn" ||
                                   verb == "click" || verb == "slide" || verb == "ads" ||
                                   verb == "store";
        if (needsArgument && argument.empty()) {
            error = {number, "'" + verb + "' needs an argument"};
            return std::nullopt;
        }
        if (verb == "brake" && argument != "on" && argument != "off") {
            error = {number, "brake takes on or off"};
            return std::nullopt;
        }
        if (verb == "turn" && argument != "left" && argument != "right" && argument != "none") {
            error = {number, "turn takes left, right or none"};
            return std::nullopt;
        }
        if (verb == "ads" && !kAdKinds.count(argument)) {
            error = {number, "ads takes complete, fail, close, twice or none"};
            return std::nullopt;
        }
        if (verb == "slide" && !ParseSlide(argument)) {
            error = {number, "slide takes an object name and a number"};
            return std::nullopt;
        }
        if (verb == "store" && !ParseStored(argument)) {
            error = {number, "store takes a key and a number"};
            return std::nullopt;
        }
        if (verb == "speed" && !ParseSpeed(argument)) {
            error = {number, "speed takes a number"};
            return std::nullopt;
        }
        c.verb = verb;
        c.argument = argument;
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path, std::string& error) {
    const InputFile file = ReadInputFile(path, kMaxScriptBytes);
    if (!file.ok()) {
        error = "cannot read the script " + path + ": " + file.problem();
        return std::nullopt;
    }
    ScriptParseError parseError{};
    auto commands = ParseScript(file.bytes, parseError);
    if (!commands) {
        error = "script line " + std::to_string(parseError.line) + ": " + parseError.message;
    }
    return commands;
}

std::string FormatCommand(const ScriptCommand& c) {
    std::ostringstream os;
    // Four fixed decimals: a frame at 1/60 s is written as 0.0167, slightly later than it
    // happened. The margin in ScriptPlayer::Tick makes up for that on replay.
    os.precision(4);
    os << std::fixed << c.time << ' ' << c.verb;
    if (!c.argument.empty()) {
        os << ' ' << c.argument;
    }
    return os.str();
}

bool ApplyCommand(Engine& engine, const ScriptCommand& c) {
    bool ok = false;
    if (c.verb == "speed") {
        // Commands built in code skip ParseScript; a bad number then finds nothing to act on.
        const std::optional<float> v = ParseSpeed(c.argument);
        ok = v && SetSpeed(engine, *v);
    } else if (c.verb == "brake") {
        ok = SetBrake(engine, c.argument == "on");
    } else if (c.verb == "turn") {
        // Whatever is neither left nor right counts as 0, which is how "none" straightens the
        // turn.
        ok = SetTurn(engine, c.argument == "left" ? -1 : c.argument == "right" ? 1 : 0);
    } else if (c.verb == "open-doors") {
        ok = OpenDoors(engine);
    } else if (c.verb == "close-doors") {
        ok = CloseDoors(engine);
    } else if (c.verb == "camera") {
        ok = ChangeCamera(engine);
    } else if (c.verb == "pause") {
        ok = TogglePause(engine);
    } else if (c.verb == "click") {
        ok = ClickByName(engine, c.argument);
    } else if (c.verb == "slide") {
        const auto slide = ParseSlide(c.argument);
        ok = slide && SlideByName(engine, slide->first, slide->second);
    } else if (c.verb == "wait") {
        // Does nothing to the engine, but the player is not finished until this command's time has
        // come.
        ok = true;
    } else if (c.verb == "ads") {
        ok = SetAdBehaviour(engine, c.argument);
    } else if (c.verb == "store") {
        ok = StoreValue(engine, c.argument);
    }
    // A command that fails is logged and the script goes on, since ScriptPlayer ignores the
    // result.
    if (!ok) {
        Log::Warning("Script: '", FormatCommand(c), "' found nothing to act on");
    }
    return ok;
}

void ScriptPlayer::Tick(Engine& engine, double now) {
    Tick(now, [&engine](const ScriptCommand& c) { ApplyCommand(engine, c); });
}

// The index only moves forward, so each command is handed out once, and a late call catches up on
// several in one go. With a recorded time of 0.0167 and a clock at 0.01667, the margin still
// applies the command in the frame it was recorded in.
void ScriptPlayer::Tick(double now, const std::function<void(const ScriptCommand&)>& apply) {
    // Recorded times are rounded; half a millisecond is far below a frame.
    while (next_ < commands_.size() && commands_[next_].time <= now + 5e-4) {
        apply(commands_[next_]);
        ++next_;
    }
}

void ScriptRecorder::Record(double time, std::string verb, std::string argument) {
    double at = time + timeOffset;
    // Callers stamp with different roundings of one clock (the window rounds its player's input
    // down to the millisecond, the controls do not): a command is never put before the one
    // recorded before it, or the script would not read back.
    if (!commands_.empty() && at < commands_.back().time) {
        at = commands_.back().time;
    }
    commands_.push_back({at, std::move(verb), std::move(argument)});
    if (onRecord) {
        onRecord(commands_.back());
    }
}

std::string ScriptRecorder::Text() const {
    // The leading # makes ParseScript skip this header when the recording is replayed.
    std::string out = "# Commuter Line input recording\n";
    for (const auto& c : commands_) {
        out += FormatCommand(c) + "\n";
    }
    return out;
}

bool ScriptRecorder::Save(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        Log::Error("Cannot write the recording to ", path);
        return false;
    }
    f << Text();
    // A full disk shows only when the buffer reaches it.
    f.close();
    if (f.fail()) {
        Log::Error("Cannot write the recording to ", path);
        return false;
    }
    return true;
}

}  // namespace cl::play
