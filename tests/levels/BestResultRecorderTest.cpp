// Each level's best stars and best completed time, stored on the shipped levels as the autopilot
// plays them: written by a completion in time, kept when a later run is worse, never written by a
// completion in a video's extra time or by a lost level.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/prefs/PrefStore.h"
#include "play/Simulator.h"
#include "run/BestResultKeys.h"
#include "support/EngineFixture.h"

namespace cl::play {
namespace {

using testing::TempDir;

// The store of a data folder, read (and written) the way the game does.
struct Stored {
    explicit Stored(const TempDir& dir) {
        EngineConfig c;
        c.dataDir = dir.path().string();
        engine = std::make_unique<Engine>(c);
    }
    ~Stored() { engine->Step(0.0f); }  // what was set is written at the end of the frame
    PrefStore& prefs() { return engine->System<PrefStore>(); }
    std::unique_ptr<Engine> engine;
};

SimOptions LevelRun(const TempDir& dir, int level) {
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = level;
    o.autopilot.level = level;
    o.autopilot.stopAfterLevel = level;
    return o;
}

LevelResult Play(SimOptions o) {
    std::ostringstream out;
    SimSummary summary;
    RunSimulation(o, out, &summary);
    EXPECT_EQ(summary.levels.size(), 1u) << out.str();
    return summary.levels.empty() ? LevelResult{} : summary.levels[0];
}

TEST(BestResults, ACompletionInTimeStoresItsStarsAndSecondsWhereTheyAreBest) {
    struct Case {
        const char* name;
        std::optional<int> storedStars, storedTime;  // before the run
        bool keepsStars, keepsTime;                  // the stored values beat the run
    };
    const Case cases[] = {
        {"first completion", std::nullopt, std::nullopt, false, false},
        {"an earlier run was worse", 0, 250, false, false},
        {"an earlier run was better", 3, 60, true, true},
        {"more stars, but slower", 3, 200, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            Stored s(dir);
            if (c.storedStars) {
                s.prefs().SetInt(PrefKeys::LevelBestStarsKey(1), *c.storedStars);
                s.prefs().SetInt(PrefKeys::LevelBestTimeKey(1), *c.storedTime);
            }
        }
        const LevelResult r = Play(LevelRun(dir, 1));
        ASSERT_EQ(r.result, "complete");
        ASSERT_LT(r.seconds, 280.0f) << "level 1 allows 280 s";
        Stored s(dir);
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::LevelBestStarsKey(1)),
                  c.keepsStars ? *c.storedStars : r.stars);
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::LevelBestTimeKey(1)),
                  c.keepsTime ? *c.storedTime : int(r.seconds));
        EXPECT_FALSE(s.prefs().HasKey(PrefKeys::LevelBestStarsKey(2))) << "only the level played";
    }
}

TEST(BestResults, ExtraTimeAndLostLevelsStoreNoBest) {
    {
        // Completed only in the 75 s a video gave: a result, but not one in time.
        TempDir dir;
        Stored(dir).prefs().SetInt(PrefKeys::UserConsent, 1);  // so the videos can play
        SimOptions o = LevelRun(dir, 5);
        o.autopilot.idle = true;
        const LevelResult r = Play(o);
        ASSERT_EQ(r.result, "complete");
        ASSERT_GT(r.seconds, 260.0f);
        Stored s(dir);
        EXPECT_FALSE(s.prefs().HasKey(PrefKeys::LevelBestStarsKey(5)));
        EXPECT_FALSE(s.prefs().HasKey(PrefKeys::LevelBestTimeKey(5)));
        EXPECT_TRUE(s.prefs().HasKey(PrefKeys::LevelTimeKey(5))) << "the end-screen time is kept";
    }
    {
        TempDir dir;
        SimOptions o = LevelRun(dir, 1);
        o.autopilot.skipStop = true;
        const LevelResult r = Play(o);
        ASSERT_EQ(r.result.rfind("game over", 0), 0u) << r.result;
        Stored s(dir);
        EXPECT_FALSE(s.prefs().HasKey(PrefKeys::LevelBestStarsKey(1)));
        EXPECT_FALSE(s.prefs().HasKey(PrefKeys::LevelBestTimeKey(1)));
    }
}

}  // namespace
}  // namespace cl::play
