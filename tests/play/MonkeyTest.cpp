// The monkey on the shipped game: bounded runs keep every rule, a seed always plays the same run,
// and the script it writes replays that run from a fresh data folder.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/prefs/PrefStore.h"
#include "play/Monkey.h"
#include "support/EngineFixture.h"

namespace cl::play {
namespace {

// One temporary folder for a whole test, with a data folder and a script file for each name. The
// same name always gives the same paths, so a test can call Options again just to find a script
// written earlier.
struct MonkeyDirs {
    testing::TempDir root;
    MonkeyOptions Options(uint64_t seed, int64_t steps, const std::string& name) const {
        MonkeyOptions o;
        o.seed = seed;
        o.steps = steps;
        o.dataDir = (root.path() / (name + "-data")).string();
        o.scriptPath = (root.path() / (name + ".script")).string();
        return o;
    }
};

// Gives an empty string when the file cannot be opened, so two missing files would compare as
// equal; callers have to rule that out themselves.
std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Monkey, BoundedRunsOnTheShippedGameKeepEveryRule) {
    MonkeyDirs dirs;
    int settingsOpened = 0;
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::ostringstream out;
        MonkeyResult r;
        const int status =
            RunMonkey(dirs.Options(seed, 30000, "run" + std::to_string(seed)), out, &r);
        EXPECT_EQ(status, 0) << out.str();
        EXPECT_FALSE(r.broken) << r.rule;
        EXPECT_EQ(r.frames, 30000);
        EXPECT_EQ(r.tally.checks, 30000);
        EXPECT_NE(out.str().find("no rule broken"), std::string::npos) << out.str();
        settingsOpened += r.tally.settingsOpened;
    }
    EXPECT_GT(settingsOpened, 0) << "random play reaches the settings screen";
}

TEST(Monkey, TheSameSeedPlaysTheSameRun) {
    MonkeyDirs dirs;
    MonkeyResult a, b;
    std::ostringstream outA, outB;
    RunMonkey(dirs.Options(20, 12000, "a"), outA, &a);
    RunMonkey(dirs.Options(20, 12000, "b"), outB, &b);
    // Only the path is used here, so the step count of 0 has no effect.
    const std::string scriptA = ReadText(dirs.Options(20, 0, "a").scriptPath);
    // Guards the comparison below, which two empty or nearly empty scripts would also pass.
    EXPECT_GT(std::count(scriptA.begin(), scriptA.end(), '\n'), 20) << scriptA;
    EXPECT_EQ(scriptA, ReadText(dirs.Options(20, 0, "b").scriptPath));
    // The outcome is compared, not required to be free of breaks: a run that breaks a rule has to
    // break the same one in the same frame.
    EXPECT_EQ(a.rule, b.rule);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.tally.sceneLoads, b.tally.sceneLoads);
    EXPECT_EQ(a.tally.scenesVisited, b.tally.scenesVisited);

    MonkeyResult other;
    std::ostringstream outOther;
    RunMonkey(dirs.Options(21, 12000, "other"), outOther, &other);
    // A different seed must give a different script; otherwise the equality above could come from
    // a seed that is ignored.
    EXPECT_NE(ReadText(dirs.Options(21, 0, "other").scriptPath), scriptA);
}

TEST(Monkey, ItsScriptReplaysTheRunFromAFreshDataFolder) {
    MonkeyDirs dirs;
    // A seed that restarts the game, stores edited values, changes the ads and plays levels.
    MonkeyOptions o = dirs.Options(10, 20000, "run");
    MonkeyResult played;
    std::ostringstream out;
    RunMonkey(o, out, &played);
    // The chosen seed has to restart the game and finish a level, or the replay would prove
    // little. A change in the monkey's choices can stop the test here, and another seed is then
    // needed.
    ASSERT_GE(played.restarts, 1) << out.str();
    ASSERT_GE(played.tally.levelsCompleted + played.tally.levelsFailed, 1) << out.str();

    ScriptParseError err{};
    auto commands = ParseScript(ReadText(o.scriptPath), err);
    ASSERT_TRUE(commands.has_value()) << "line " << err.line << ": " << err.message;
    // Uses the frames really played, not the 20000 asked for, so that a run cut short is replayed
    // to the same length.
    MonkeyOptions again = dirs.Options(10, played.frames, "replay");
    MonkeyResult replayed;
    std::ostringstream replayOut;
    ReplayWithChecks(*commands, again, replayOut, &replayed);
    // Both runs have to agree on whether a rule was broken, which one and when, and then on what
    // happened along the way.
    EXPECT_EQ(replayed.broken, played.broken) << out.str() << replayOut.str();
    EXPECT_EQ(replayed.rule, played.rule);
    EXPECT_EQ(replayed.frame, played.frame);
    EXPECT_EQ(replayed.restarts, played.restarts);
    EXPECT_EQ(replayed.tally.sceneLoads, played.tally.sceneLoads);
    EXPECT_EQ(replayed.tally.levelsCompleted, played.tally.levelsCompleted);
    EXPECT_EQ(replayed.tally.levelsFailed, played.tally.levelsFailed);
    EXPECT_EQ(replayed.tally.purchases, played.tally.purchases);

    // Both data folders hold the same stored values.
    EngineConfig a, b;
    a.dataDir = o.dataDir;
    b.dataDir = again.dataDir;
    // Opened only after both runs are over, so each engine reads what was left in its folder.
    Engine ea(a), eb(b);
    auto& pa = ea.System<PrefStore>();
    auto& pb = eb.System<PrefStore>();
    // The key lists must match first, because the loop goes through one side only and would miss a
    // key held by the other.
    EXPECT_EQ(pa.Keys(), pb.Keys());
    for (const auto& key : pa.Keys()) {
        EXPECT_EQ(pa.Get(key), pb.Get(key)) << key;
    }
}

// Seed 5507 reached level 7's reverse run with the train stopped where, on the curve at Pier
// Head, its straight inside box lay over the waiting figures: all three counted as boarded before
// boarding began, the first to walk ended the group and the others could not start.
TEST(Monkey, TheSeedThatBoardedAWaitingGroupBeforeItWalkedNowKeepsEveryRule) {
    MonkeyDirs dirs;
    const std::string path = (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                              "replays" / "monkey-5507.txt")
                                 .string();
    ScriptParseError err{};
    auto commands = ParseScript(ReadText(path), err);
    ASSERT_TRUE(commands.has_value()) << "line " << err.line << ": " << err.message;
    std::ostringstream out;
    MonkeyResult r;
    const int status = ReplayWithChecks(*commands, dirs.Options(5507, 0, "replay"), out, &r);
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_FALSE(r.broken) << r.rule;
    // Past the frame of the break, with the levels around it played out.
    EXPECT_GT(r.frames, 129058);
    EXPECT_GE(r.tally.levelsCompleted, 6) << out.str();
}

TEST(Monkey, RefusesADataFolderThatIsNotFresh) {
    MonkeyDirs dirs;
    MonkeyOptions o = dirs.Options(1, 10, "used");
    std::filesystem::create_directories(o.dataDir);
    // An almost empty file is enough: the refusal depends on the folder having something in it.
    std::ofstream(std::filesystem::path(o.dataDir) / "prefs.json") << "{}";
    std::ostringstream out;
    // Status 2 marks a run that was refused, as against 0 for one that kept every rule. The result
    // argument is left out here.
    EXPECT_EQ(RunMonkey(o, out), 2);
    EXPECT_NE(out.str().find("is not empty"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace cl::play
