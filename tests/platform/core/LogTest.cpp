// Log: lines joined from their parts, written to a sink that tests capture.

#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl {
namespace {

// Checks how Log turns its arguments into one line and where that line goes. Join builds the text,
// the level functions hand it with their level to the current sink, and LogCapture acts as that
// sink for its scope and keeps the lines for inspection. The sink and the quiet and verbose
// settings are reached through static calls and outlive a single test, so a test that changes them
// has to put them back.
TEST(LogTest, PartsAreJoinedWithoutSeparators) {
    Engine engine;
    GameObject* go = engine.CreateObject("Train");
    const std::string text = "text";
    struct Case {
        std::string joined, expected;
    };
    // The rows fix the less obvious formats: booleans as True and False, a null C string as Null,
    // 0.1f without the digits that widening to double would expose, and 3.0f without a fraction.
    // The value 1 << 40 does not fit in 32 bits.
    const Case cases[] = {
        {Log::Join("currentLEvel:", 3), "currentLEvel:3"},
        {Log::Join("isBrakePressed ", true), "isBrakePressed True"},
        {Log::Join("muted=", false), "muted=False"},
        {Log::Join("speed ", 12.5f), "speed 12.5"},
        {Log::Join("ratio ", 0.1f), "ratio 0.1"},
        {Log::Join("whole ", 3.0f), "whole 3"},
        {Log::Join("precise ", 0.1), "precise 0.1"},
        {Log::Join("cash ", -5000), "cash -5000"},
        {Log::Join("count ", size_t(7), " of ", 9u), "count 7 of 9"},
        {Log::Join("big ", int64_t(1) << 40), "big 1099511627776"},
        {Log::Join(text, std::string_view("/view"), std::string("/string")), "text/view/string"},
        {Log::Join("missing ", static_cast<const char*>(nullptr)), "missing Null"},
        {Log::Join("object ", *go), "object Train (GameObject)"},
        {Log::Join(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.joined, c.expected);
    }
    // What Info/Warning/Error write is that joined text.
    LogCapture capture;
    Log::Info("currentLEvel:", 3, " ready ", true);
    // A fatal check, because the next line indexes the first entry.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "currentLEvel:3 ready True");
}

TEST(LogTest, EachLevelReachesTheSinkAsOneLine) {
    LogCapture capture;
    Log::Info("level ", 1);
    Log::Warning("slow");
    Log::Error("bad index ", -1);
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.Lines()[0].text, "level 1");
    EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[2].level, LogLevel::Error);
    EXPECT_EQ(capture.Lines()[2].text, "bad index -1");
    // Without a level, text in a line of any level matches; with one, level and text must match in
    // the same line. Here "index" occurs only in the error.
    EXPECT_TRUE(capture.Contains("index"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "index"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "index"));
    // Counts lines and not occurrences: "level 1" holds two l's but counts once, "slow" is the
    // second line, and "bad index -1" has none.
    EXPECT_EQ(capture.Count("l"), 2);
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_STREQ(LogLevelName(LogLevel::Warning), "warning");
}

TEST(LogTest, CaptureRestoresThePreviousSink) {
    std::vector<std::string> seen;
    // Installs a bottom sink that shows which lines get past the captures, and keeps the previous
    // sink so that it can be put back.
    Log::Sink original = Log::SetSink([&](LogLevel, std::string_view t) { seen.emplace_back(t); });
    Log::Info("before");
    {
        LogCapture outer;
        {
            // The innermost capture takes the lines while it lives; its end hands the sink back to
            // the outer one.
            LogCapture inner;
            Log::Info("inner");
            EXPECT_EQ(inner.Lines().size(), 1u);
        }
        Log::Info("outer");
        // Just one line: "inner" was not passed on to the outer capture.
        ASSERT_EQ(outer.Lines().size(), 1u);
        EXPECT_EQ(outer.Lines()[0].text, "outer");
    }
    Log::Info("after");
    // The temporary sink refers to the local `seen`, so it has to be replaced before this test
    // returns.
    Log::SetSink(std::move(original));
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
}

// The default sink prints to stderr; debug lines only when verbose, info lines unless quiet.
TEST(LogTest, TheDefaultSinkPrintsDebugLinesOnlyWhenVerbose) {
    COMMUTER_NATIVE_ONLY(
        "gtest captures stderr by swapping file descriptor 2, which emscripten's stderr bypasses");
    struct Case {
        bool quiet, verbose;
        bool debug, info;
    };
    const Case cases[] = {
        {false, false, false, true},
        {true, false, false, false},
        {false, true, true, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "quiet " << c.quiet << ", verbose " << c.verbose);
        Log::SetQuiet(c.quiet);
        Log::SetVerbose(c.verbose);
        EXPECT_EQ(Log::IsShown(LogLevel::Debug), c.debug);
        EXPECT_EQ(Log::IsShown(LogLevel::Info), c.info);
        EXPECT_TRUE(Log::IsShown(LogLevel::Warning));
        ::testing::internal::CaptureStderr();
        Log::Debug("HAAAAAAAAWWWWWWWWWWWWWW");
        Log::Info("Opening link x");
        Log::Warning("slow");
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("[debug] HAAAAAAAAWWWWWWWWWWWWWW\n") != std::string::npos, c.debug)
            << printed;
        EXPECT_EQ(printed.find("[info] Opening link x\n") != std::string::npos, c.info) << printed;
        EXPECT_NE(printed.find("[warning] slow\n"), std::string::npos) << printed;
    }
    Log::SetQuiet(false);
    Log::SetVerbose(false);

    // A capture sees debug lines whatever the settings: tests count them like any other.
    LogCapture capture;
    Log::Debug("right");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Debug);
    EXPECT_STREQ(LogLevelName(LogLevel::Debug), "debug");
}

}  // namespace
}  // namespace cl
