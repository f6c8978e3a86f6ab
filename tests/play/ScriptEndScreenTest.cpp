// Scripts on the shipped game: they play on past an end screen to their last command, the event
// file tells screens shown and hidden, and the monkey's commands (store, restart, ads, slide, wait)
// read and act as written.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "play/Script.h"
#include "play/Simulator.h"
#include "run/PrefKeys.h"
#include "support/EngineFixture.h"
#include "support/EventsFile.h"

namespace cl::play {
namespace {

// A script that does not parse is recorded as a failure and becomes an empty list, so the caller
// goes on without reading an empty optional.
std::vector<ScriptCommand> Parse(const std::string& text) {
    ScriptParseError err{};
    auto commands = ParseScript(text, err);
    EXPECT_TRUE(commands.has_value()) << "line " << err.line << ": " << err.message;
    return commands.value_or(std::vector<ScriptCommand>{});
}

using testing::ReadEvents;

// The index of the first event at or after `from` matching event (and screen or name), or -1.
int Find(const std::vector<nlohmann::json>& events, size_t from, const std::string& event,
         const std::string& what = {}) {
    for (size_t i = from; i < events.size(); ++i) {
        const auto& e = events[i];
        // Relies on every event having this field, since reading a missing key of a constant JSON
        // object is not allowed.
        if (e["event"] != event) {
            continue;
        }
        // The default "" keeps an event without the field from matching, because an empty `what`
        // has already been accepted as matching anything.
        if (what.empty() || e.value("screen", "") == what || e.value("name", "") == what) {
            return int(i);
        }
    }
    // Callers turn the result into an unsigned index for the next search, so they have to rule out
    // -1 before doing so.
    return -1;
}

TEST(ScriptEndScreens, AScriptPressesOnPastTimesUpAndTheEventsTellEveryScreenHidden) {
    testing::TempDir dir;
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = 1;
    o.eventsPath = (dir.path() / "events.jsonl").string();
    // Level 1 allows 360 s: the offer comes, is declined, and time's up offers a restart.
    o.script = Parse(
        "0.0167 click ObjectiveOkButton\n"
        "370.0 click DeclineTimeVideoButton\n"
        "372.0 click RestartButton\n");
    std::ostringstream out;
    SimSummary summary;
    RunSimulation(o, out, &summary);

    ASSERT_EQ(summary.levels.size(), 1u) << out.str();
    EXPECT_EQ(summary.levels[0].result, "time's up");
    // To the last command and 5 s more.
    EXPECT_NEAR(summary.simulatedSeconds, 377.0, 1.0);

    const auto events = ReadEvents(o.eventsPath);
    const int offer = Find(events, 0, "screen", "TimeRewardedVideoScreen");
    ASSERT_GE(offer, 0);
    const int offerHidden = Find(events, size_t(offer), "screen-hidden", "TimeRewardedVideoScreen");
    ASSERT_GT(offerHidden, offer);
    const int timesUp = Find(events, size_t(offer), "screen", "TimesUpScreen");
    ASSERT_GT(timesUp, offer);
    const int timesUpHidden = Find(events, size_t(timesUp), "screen-hidden", "TimesUpScreen");
    const int reloaded = Find(events, size_t(timesUp), "scene", "Level");
    ASSERT_GT(reloaded, timesUp) << "the restart on the time's-up screen was not played";
    EXPECT_GT(timesUpHidden, timesUp);
    EXPECT_LE(timesUpHidden, reloaded);
    EXPECT_NEAR(events[size_t(reloaded)]["t"].get<double>(), 372.0, 0.2);
}

TEST(ScriptEndScreens, StoreAndRestartActOnTheSameDataFolder) {
    testing::TempDir dir;
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.eventsPath = (dir.path() / "events.jsonl").string();
    // Three commands share the time 1.0 and have to run as written, both stores before the
    // restart. The last one does nothing but move the end of the script to 3 s.
    o.script = Parse(
        "1.0 store PlayerCash 700\n"
        "1.0 store SoundVolume 0.250\n"
        "1.0 restart\n"
        "3.0 wait\n");
    std::ostringstream out;
    SimSummary summary;
    RunSimulation(o, out, &summary);
    // One clock across the restart: 3 s, then 5 s more.
    EXPECT_NEAR(summary.simulatedSeconds, 8.0, 0.5);
    // 8 s at 60 frames a second is 480 frames, give or take 40.
    EXPECT_NEAR(double(summary.frames), 8.0 * 60, 40);

    const auto events = ReadEvents(o.eventsPath);
    const int first = Find(events, 0, "scene", "StartUp");
    ASSERT_GE(first, 0);
    // Starts one past the first match, which would otherwise be found again.
    const int second = Find(events, size_t(first) + 1, "scene", "StartUp");
    ASSERT_GT(second, first) << "the game was not started again";
    // The second start is stamped 1 s, not 0: event times carry on over the restart.
    EXPECT_NEAR(events[size_t(second)]["t"].get<double>(), 1.0, 0.1);

    EngineConfig c;
    c.dataDir = dir.path().string();
    // A separate engine on the same folder can only know these values from what was saved there,
    // which shows that the stores outlived the restart and the end of the run.
    Engine reader(c);
    EXPECT_EQ(reader.System<PrefStore>().GetInt(PrefKeys::PlayerCash), 700);
    EXPECT_FLOAT_EQ(reader.System<PrefStore>().GetFloat(PrefKeys::SoundVolume), 0.25f);
}

TEST(ScriptEndScreens, TheMonkeysCommandsParseAndBadOnesAreRefusedWithTheirLine) {
    const auto good = Parse(
        "0.5 ads twice\n"
        "0.6 ads none\n"
        "1.0 store LevelsUnlocked -3\n"
        "1.0 store RateUs 0.500\n"
        "1.5 slide MusicSlider 0.25\n"
        "2.0 restart\n"
        "2.5 wait\n");
    ASSERT_EQ(good.size(), 7u);
    // Times are written with four decimals, while a whole number keeps its form: -3 does not
    // become -3.000.
    EXPECT_EQ(FormatCommand(good[2]), "1.0000 store LevelsUnlocked -3");
    EXPECT_EQ(FormatCommand(good[4]), "1.5000 slide MusicSlider 0.25");

    // Missing, misspelt and unusable arguments share one message for each command. 99999999999 is
    // more than a 32-bit integer can hold, nan is not accepted as a number, and "slide 0.5" leaves
    // only one word where a name and a number are needed.
    const struct {
        const char* line;
        const char* message;
    } bad[] = {
        {"1.0 ads sometimes", "ads takes complete, fail, close, twice or none"},
        {"1.0 ads", "'ads' needs an argument"},
        {"1.0 store LevelsUnlocked", "store takes a key and a number"},
        {"1.0 store LevelsUnlocked lots", "store takes a key and a number"},
        {"1.0 store LevelsUnlocked 99999999999", "store takes a key and a number"},
        {"1.0 store SoundVolume nan", "store takes a key and a number"},
        {"1.0 slide MusicSlider", "slide takes an object name and a number"},
        {"1.0 slide 0.5", "slide takes an object name and a number"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        ScriptParseError err{};
        // A valid command goes first, so the expected line is 2; a parser that reported a fixed 0
        // or 1 would fail.
        const std::string text = std::string("0.0 wait\n") + b.line + "\n";
        EXPECT_FALSE(ParseScript(text, err).has_value());
        EXPECT_EQ(err.line, 2);
        // The wording is compared in full, so these messages have to be changed together with the
        // parser.
        EXPECT_EQ(err.message, b.message);
    }
}

}  // namespace
}  // namespace cl::play
