// The shipped game played headless from a fresh store, by the autopilot, through the same widgets
// a player uses.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/SceneBuilders.h"
#include "levels/GameController.h"
#include "platform/prefs/PrefStore.h"
#include "play/Autopilot.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "play/Simulator.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "support/EngineFixture.h"
#include "support/EventsFile.h"

namespace cl::play {
namespace {

using testing::TempDir;

// The stored values in a data folder, read the way the game reads them.
struct Stored {
    // Starts a separate engine on the folder, so the values come from what was stored there and
    // not from the memory of the run under test.
    explicit Stored(const TempDir& dir) {
        EngineConfig c;
        c.dataDir = dir.path().string();
        engine = std::make_unique<Engine>(c);
    }
    // The reference belongs to this object's engine and must not outlive it.
    PrefStore& prefs() { return engine->System<PrefStore>(); }
    std::unique_ptr<Engine> engine;
};

// Puts consent in the folder before a run that starts directly at a level, since such a run does
// not pass through the menus first. The engine used here is gone when the function returns, before
// the run opens the same folder.
void StoreConsent(const TempDir& dir) {
    Stored s(dir);
    s.prefs().SetInt(PrefKeys::UserConsent, 1);
    s.engine->Step(0.0f);  // written at the end of the frame
}

using testing::ReadEvents;

// Options for a run of one level. The number is given three times because the session starts
// there, the autopilot plays it and then stops after it; callers rely on that when they expect
// exactly one entry in the summary.
SimOptions LevelRun(const TempDir& dir, int level) {
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = level;
    o.autopilot.level = level;
    o.autopilot.stopAfterLevel = level;
    return o;
}

// Two runs share one folder. The first starts from nothing and plays all twelve levels; the second
// leaves the session's level unset, so it goes through the menus and can spend the cash the first
// one earned.
TEST(EndToEnd, TheWholeLineFromConsentToLevelTwelveThenASecondTrain) {
    TempDir dir;
    const std::string events = (dir.path() / "events.jsonl").string();
    SimOptions o;
    o.session.dataDir = dir.path().string();
    o.all = true;
    o.eventsPath = events;
    std::ostringstream out;
    SimSummary summary;
    EXPECT_EQ(RunSimulation(o, out, &summary), 0) << out.str();
    ASSERT_EQ(summary.levels.size(), 12u) << out.str();
    for (size_t i = 0; i < summary.levels.size(); ++i) {
        EXPECT_EQ(summary.levels[i].level, int(i + 1));
        EXPECT_EQ(summary.levels[i].result, "complete") << out.str();
        EXPECT_GE(summary.levels[i].stars, 1)
            << "level " << i + 1 << " should leave stars to spare";
    }
    {
        // The inner block closes this engine before the second run uses the folder.
        Stored s(dir);
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::UserConsent), 1);
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::LevelsUnlocked), 12);
        // Twelve levels bring 60000, which is 5000 a level, the same sum the second run adds below
        // for its one level.
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::PlayerCash), 60000);
        for (int n = 1; n <= 12; ++n) {
            EXPECT_TRUE(s.prefs().HasKey(PrefKeys::LevelTimeKey(n))) << n;
            // The best time is kept in whole seconds with the fraction dropped, so a run of 83.9 s
            // is stored as 83. Level n sits at index n - 1 in the summary.
            EXPECT_EQ(s.prefs().GetInt(PrefKeys::LevelTimeKey(n)),
                      int(summary.levels[size_t(n - 1)].seconds));
        }
    }
    std::vector<int> rateUsAt;
    for (const auto& e : ReadEvents(events)) {
        if (e["event"] == "screen" && e["screen"] == "RateUsScreen") {
            rateUsAt.push_back(e["level"].get<int>());
        }
    }
    // Comparing the whole list checks the order as well, and that the screen came once after each
    // of these levels and after no other.
    EXPECT_EQ(rateUsAt, (std::vector<int>{3, 7}));

    // Back through the menus with that cash: buy the second train and drive level 12 with it.
    SimOptions again;
    again.session.dataDir = dir.path().string();
    // Trains are counted from 0, so 1 is the second train here, in the catalogue and in the
    // vehicle key.
    again.autopilot.train = 1;
    again.autopilot.level = 12;
    again.autopilot.stopAfterLevel = 12;
    std::string livery;
    // The livery is copied while the run is going, because there is no controller to ask outside a
    // level. The string keeps the last value seen, which is the train that drove level 12.
    again.onFrame = [&](Engine&) {
        if (GameController* g = GameController::instance.Get(); g && g->m_playerController) {
            livery = g->m_playerController->TrainMaterial->mainTexture;
        }
    };
    std::ostringstream out2;
    EXPECT_EQ(RunSimulation(again, out2, &summary), 0) << out2.str();
    // The summary object is reused, so a size of 1 also shows that the second run replaced the
    // first one's twelve entries instead of adding to them.
    ASSERT_EQ(summary.levels.size(), 1u) << out2.str();
    EXPECT_EQ(summary.levels[0].level, 12);
    // Price and livery are taken from the shipped catalogue, so changing either there does not
    // break this test.
    const content::LoadResult shipped = content::LoadContent(content::DefaultContentDir());
    const auto& trains = shipped.content.catalogue.trains;
    EXPECT_EQ(livery, trains[1].livery);
    Stored s(dir);
    EXPECT_EQ(s.prefs().GetInt(PrefKeys::VehicleKey(1)), 1);
    EXPECT_EQ(s.prefs().GetInt(PrefKeys::currentVehicle), 1);
    // The price is paid and level 12 pays again: with a price of 20000 this would be 60000 - 20000
    // + 5000 = 45000.
    EXPECT_EQ(s.prefs().GetInt(PrefKeys::PlayerCash), 60000 - trains[1].price + 5000);
}

// The fault is set through a plain function pointer, so the lambdas in the table cannot capture
// anything. The result must match the summary's text exactly, quotes included.
struct FailureCase {
    const char* name;
    void (*configure)(AutopilotOptions&);
    const char* result;
};

TEST(EndToEnd, FaultsReachTheirGameOverMessages) {
    const FailureCase cases[] = {
        {"skip stop", [](AutopilotOptions& a) { a.skipStop = true; },
         "game over: \"YOU DID NOT STOP AT THE BUS STOP\""},
        {"miss turn", [](AutopilotOptions& a) { a.missTurn = true; },
         "game over: \"YOU FORGOT TO TURN\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each fault, so the check for unlocked levels starts from an empty
        // store.
        TempDir dir;
        SimOptions o = LevelRun(dir, 1);
        c.configure(o.autopilot);
        std::ostringstream out;
        SimSummary summary;
        // A lost level makes the run return 1, yet the level is still listed in the summary with
        // its reason.
        EXPECT_EQ(RunSimulation(o, out, &summary), 1);
        ASSERT_EQ(summary.levels.size(), 1u) << out.str();
        EXPECT_EQ(summary.levels[0].result, c.result);
        Stored s(dir);
        EXPECT_EQ(s.prefs().GetInt(PrefKeys::LevelsUnlocked), 0) << "a lost level opens nothing";
    }
}

TEST(EndToEnd, RunningOutOfTimeOffersAVideoForSeventyFiveSeconds) {
    {
        // Watched: the clock gets 75 s more each time, and the careful driver then finishes.
        TempDir dir;
        StoreConsent(dir);
        SimOptions o = LevelRun(dir, 5);
        o.autopilot.idle = true;
        o.eventsPath = (dir.path() / "events.jsonl").string();
        std::ostringstream out;
        SimSummary summary;
        EXPECT_EQ(RunSimulation(o, out, &summary), 0) << out.str();
        ASSERT_EQ(summary.levels.size(), 1u) << out.str();
        EXPECT_EQ(summary.levels[0].result, "complete");
        EXPECT_GT(summary.levels[0].seconds, 260.0f) << "the level's own time had run out";
        // Each comparison adds 0 or 1, so these count matching events. Asking for at least one
        // offer matters, since 0 offers and 0 completions would also be equal.
        int offers = 0, completions = 0;
        for (const auto& e : ReadEvents(o.eventsPath)) {
            offers += e["event"] == "screen" && e["screen"] == "TimeRewardedVideoScreen";
            completions += e["event"] == "ad completed";
        }
        EXPECT_GE(offers, 1);
        EXPECT_EQ(offers, completions);
    }
    {
        TempDir dir;
        StoreConsent(dir);
        SimOptions o = LevelRun(dir, 5);
        o.autopilot.idle = true;
        // The same idle driver, but the offer is turned down, so the level ends there and the run
        // returns 1.
        o.autopilot.watchVideo = false;
        std::ostringstream out;
        SimSummary summary;
        EXPECT_EQ(RunSimulation(o, out, &summary), 1);
        ASSERT_EQ(summary.levels.size(), 1u) << out.str();
        EXPECT_EQ(summary.levels[0].result, "time's up");
    }
}

// The session is stepped by hand here because the autopilot has to bring the game to the level
// screen and then be left out while the video plays.
TEST(EndToEnd, TheLevelSelectionVideoOpensOneMoreLevel) {
    TempDir dir;
    SessionOptions so;
    so.dataDir = dir.path().string();
    Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    Engine& e = session.engine();
    AutopilotOptions ao;
    ao.level = 99;  // never found: the autopilot waits on the level screen
    Autopilot pilot(ao);
    bool clicked = false;
    // At most 3600 frames of 1/60 s, a minute of game time, and the loop ends at the first click
    // that lands.
    for (int frame = 0; frame < 60 * 60 && !clicked; ++frame) {
        pilot.Tick(e);
        e.Step(1.0f / 60.0f);
        if (e.ActiveSceneIndex() == content::kLevelSelectionScene &&
            e.time().frameCount % 30 == 0) {
            // Tried once every 30 frames, twice a second, until the badge can be clicked.
            clicked = ClickByName(e, "Canvas/Content/Level2/VideoBadge");
        }
    }
    ASSERT_TRUE(clicked) << "the second level's badge was never offered";
    // Six seconds without the autopilot, for the video to finish and its reward to be stored.
    for (int frame = 0; frame < 60 * 6; ++frame) {
        e.Step(1.0f / 60.0f);
    }
    // Read from the running session's own store, as the session is still open on the folder.
    EXPECT_EQ(e.System<PrefStore>().GetInt(PrefKeys::LevelsUnlocked), 2);
}

// Records a run in one folder and replays its script in another, so equal stores can only come
// from the replay having done the same things.
TEST(EndToEnd, ARecordedRunReplaysToTheSameState) {
    TempDir first, second;
    const std::string script = (first.path() / "run.script").string();
    SimOptions o = LevelRun(first, 1);
    o.recordPath = script;
    std::ostringstream out;
    SimSummary a, b;
    ASSERT_EQ(RunSimulation(o, out, &a), 0) << out.str();

    std::ifstream f(script);
    std::stringstream text;
    text << f.rdbuf();
    ScriptParseError err{};
    auto commands = ParseScript(text.str(), err);
    // This must stop the test on failure, because the commands are taken out of the optional
    // below.
    ASSERT_TRUE(commands.has_value()) << err.message;
    SimOptions replay = LevelRun(second, 1);
    replay.script = std::move(*commands);
    ASSERT_EQ(RunSimulation(replay, out, &b), 0) << out.str();

    ASSERT_EQ(b.levels.size(), 1u);
    EXPECT_EQ(b.levels[0].result, a.levels[0].result);
    // The seconds are compared exactly, with no tolerance: a replay that ends even one frame later
    // fails.
    EXPECT_EQ(b.levels[0].seconds, a.levels[0].seconds);
    Stored sa(first), sb(second);
    for (const auto& key : sa.prefs().Keys()) {
        EXPECT_EQ(sa.prefs().Get(key), sb.prefs().Get(key)) << key;
    }
    // The loop above goes through the first store's keys only; this catches a key that just the
    // replay wrote.
    EXPECT_EQ(sa.prefs().Keys(), sb.prefs().Keys());
}

}  // namespace
}  // namespace cl::play
