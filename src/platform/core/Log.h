#pragma once
// The log: debug, info, warning and error lines written to one sink.
//
// A line is the concatenation of its parts ("label" followed by a value), so
// Log::Info("currentLEvel:", 3) writes "currentLEvel:3". Booleans print as True / False, floats in
// their shortest round-trip form. Tests swap the sink with LogCapture, which sees every level.
//
// Debug lines are the game's own trace (marker lines, per-frame values): always written to the
// sink, but the default sink prints them only when asked (the programs' --verbose).

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cl {

enum class LogLevel { Debug, Info, Warning, Error };

[[nodiscard]] const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace detail {
void AppendLogPart(std::string& out, std::string_view v);
void AppendLogPart(std::string& out, const char* v);
void AppendLogPart(std::string& out, const std::string& v);
void AppendLogPart(std::string& out, bool v);
void AppendLogPart(std::string& out, float v);
void AppendLogPart(std::string& out, double v);
void AppendLogPart(std::string& out, long long v);
void AppendLogPart(std::string& out, unsigned long long v);
inline void AppendLogPart(std::string& out, int v) {
    AppendLogPart(out, (long long)v);
}
inline void AppendLogPart(std::string& out, long v) {
    AppendLogPart(out, (long long)v);
}
inline void AppendLogPart(std::string& out, unsigned v) {
    AppendLogPart(out, (unsigned long long)v);
}
inline void AppendLogPart(std::string& out, unsigned long v) {
    AppendLogPart(out, (unsigned long long)v);
}
template <class T>
auto AppendLogPart(std::string& out, const T& v) -> decltype(out += ToLogText(v), void()) {
    out += ToLogText(v);
}
}  // namespace detail

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... Parts>
    static void Debug(const Parts&... parts) {
        Write(LogLevel::Debug, Join(parts...));
    }
    template <class... Parts>
    static void Info(const Parts&... parts) {
        Write(LogLevel::Info, Join(parts...));
    }
    template <class... Parts>
    static void Warning(const Parts&... parts) {
        Write(LogLevel::Warning, Join(parts...));
    }
    template <class... Parts>
    static void Error(const Parts&... parts) {
        Write(LogLevel::Error, Join(parts...));
    }

    template <class... Parts>
    static std::string Join(const Parts&... parts) {
        std::string out;
        (detail::AppendLogPart(out, parts), ...);
        return out;
    }

    static void Write(LogLevel level, std::string_view text);
    // Replaces the sink; returns the previous one. The default sink writes to stderr.
    static Sink SetSink(Sink sink);
    // Drops info lines from the default sink (the simulator keeps its output readable).
    static void SetQuiet(bool quiet);
    // Lets the default sink print debug lines too (and info lines, whatever SetQuiet says).
    static void SetVerbose(bool verbose);
    // Whether the default sink prints a line of this level under the current settings.
    [[nodiscard]] static bool IsShown(LogLevel level);
};

// Captures every line written while it lives; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<LogLine>& Lines() const { return lines_; }
    [[nodiscard]] bool Contains(std::string_view text) const;
    [[nodiscard]] bool Contains(LogLevel level, std::string_view text) const;
    [[nodiscard]] int Count(std::string_view text) const;
    [[nodiscard]] int CountLevel(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
};

}  // namespace cl
