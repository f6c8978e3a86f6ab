// An offer never strands the player: with no video to show, watching brings up the no-video
// screen, and its button goes on to time's up.

#include <gtest/gtest.h>

#include <sstream>

#include "level_ui/ShippedLevel.h"
#include "play/Simulator.h"

namespace cl {
namespace {

using testing::ShippedLevel;
using testing::ShippedLevelOptions;

// The three cases fail at different points but must look the same to the player: the offer gives
// way to the no-video screen with the game still frozen, and closing that ends the level on time's
// up.
TEST(NoVideo, WatchingWithNoVideoToShowSaysSoAndLetsThePlayerGoOn) {
    AdScript gone;
    gone.instanceExists = false;
    AdScript failing;
    failing.video = AdScript::Video::Fail;
    struct Case {
        const char* name;
        ShippedLevelOptions options;
        // Tells how far the press got. Just the failing video is actually requested; in the other
        // two cases the watch press stops before asking.
        int videosAsked;
    };
    const Case cases[] = {
        {"the ads never started (no consent given)", {5, false, {}, {}}, 0},
        {"the ads' object is gone", {5, true, gone, {}}, 0},
        {"the video cannot be shown", {5, true, failing, {}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedLevel game(c.options);
        game.StartDriving();
        game.RunOutIn(1.0f);
        game.Seconds(2.0f);
        ASSERT_TRUE(game.Showing(ScreenName::TimeRewardedVideoScreen));
        EXPECT_TRUE(game.Click("WatchTimeVideoButton"));
        game.Frames(2);
        EXPECT_TRUE(game.Showing(ScreenName::VideoNotAvailableScreen));
        EXPECT_FALSE(game.Showing(ScreenName::TimeRewardedVideoScreen));
        EXPECT_EQ(game.engine().time().timeScale, 0.0f) << "still paused while it says so";
        EXPECT_EQ(Ads(game.engine()).CountCalls("show-video"), c.videosAsked);

        EXPECT_TRUE(game.Click("CloseNoVideo"));
        game.Frames(2);
        // Comparing the whole list makes sure that time's up is the one end screen showing, not
        // merely one among several.
        EXPECT_EQ(game.EndScreensShowing(), std::vector<ScreenName>{ScreenName::TimesUpScreen});
        EXPECT_FALSE(game.Showing(ScreenName::VideoNotAvailableScreen));
        EXPECT_FALSE(game.ui()->isPausePressed());
    }
}

TEST(NoVideo, ALevelStartedDirectlyEndsWhenItsTimeRunsOut) {
    // `commuter-sim play --level 5 --idle` on a fresh data folder: no consent, so no ads.
    testing::TempDir dir;
    play::SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = 5;
    o.autopilot.level = 5;
    o.autopilot.idle = true;
    o.quiet = true;
    std::ostringstream out;
    play::SimSummary summary;
    EXPECT_EQ(play::RunSimulation(o, out, &summary), 1) << out.str();
    ASSERT_EQ(summary.levels.size(), 1u) << out.str();
    EXPECT_EQ(summary.levels[0].result, "time's up");
    EXPECT_LT(summary.simulatedSeconds, 390.0) << "the level's 350 s and a few more, not forever";
}

}  // namespace
}  // namespace cl
