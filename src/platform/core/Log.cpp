#include "platform/core/Log.h"
#include "platform/core/CharConv.h"

#include <charconv>
#include <cstdio>

namespace cl {

namespace {
bool quiet = false;
bool verbose = false;

void DefaultSink(LogLevel level, std::string_view text) {
    if (!Log::IsShown(level)) {
        return;
    }
    // A string_view need not end in a zero byte, so the precision argument bounds the read.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
}

Log::Sink& CurrentSink() {
    // Built on first use, so logging from another static constructor already finds a sink.
    static Log::Sink sink = DefaultSink;
    return sink;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

namespace detail {
void AppendLogPart(std::string& out, std::string_view v) {
    out += v;
}
void AppendLogPart(std::string& out, const char* v) {
    out += v ? v : "Null";
}
void AppendLogPart(std::string& out, const std::string& v) {
    out += v;
}
void AppendLogPart(std::string& out, bool v) {
    out += v ? "True" : "False";
}
void AppendLogPart(std::string& out, float v) {
    char buf[32];
    auto r = ToChars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
void AppendLogPart(std::string& out, double v) {
    char buf[32];
    auto r = ToChars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
void AppendLogPart(std::string& out, long long v) {
    out += std::to_string(v);
}
void AppendLogPart(std::string& out, unsigned long long v) {
    out += std::to_string(v);
}
}  // namespace detail

void Log::Write(LogLevel level, std::string_view text) {
    // Calling an empty std::function throws, so an empty sink simply discards lines.
    if (CurrentSink()) {
        CurrentSink()(level, text);
    }
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetQuiet(bool q) {
    quiet = q;
}

void Log::SetVerbose(bool v) {
    verbose = v;
}

bool Log::IsShown(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return verbose;
        case LogLevel::Info:
            return verbose || !quiet;
        case LogLevel::Warning:
        case LogLevel::Error:
            return true;
    }
    return true;
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
        // The view may point into a temporary string that dies after the call, so the text is
        // copied.
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& l : lines_) {
        if (l.level == level && l.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_) {
        // Counts matching lines, not occurrences: "a" in the line "aa" adds 1.
        if (l.text.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) {
        n += l.level == level ? 1 : 0;
    }
    return n;
}

}  // namespace cl
