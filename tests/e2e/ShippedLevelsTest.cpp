// Every shipped level driven by the autopilot as a skilled player drives, watched as the player
// watches it: each turn prompt comes early enough to act on at full speed, and the route strip
// stays one short line that never trails off in "...".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "content/HudParts.h"
#include "level_ui/HudLookup.h"
#include "level_ui/ShippedLevel.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "train/TrainInputController.h"

namespace cl {
namespace {

using testing::ShippedLevel;

constexpr int kLevels = 12;
// A turn prompt comes at least this long before its turn at the speed slider's top.
constexpr float kPromptSeconds = 5.0f;

struct LevelWatch {
    std::vector<float> promptLeads;  // metres from each turn prompt's appearance to its marker
    size_t longestRoute = 0;
    std::string longestRouteText;
    bool routeTrailsOff = false;
    float routeFont = 0.0f, routeWidth = 0.0f;  // the strip's text size and width
    float topSpeed = 0.0f;                      // the speed slider's top
    bool completed = false;
    bool timesUp = false;
    float seconds = 0.0f;  // on the level's clock when the level ended
    float allowed = 0.0f;  // the level's time
    int stars = -1;
};

const Text* RouteText(Engine& engine) {
    GameObject* canvas = engine.ActiveScene().Find(std::string("HudCanvas"));
    GameObject* route = canvas != nullptr ? canvas->Find("RouteUI/RouteText") : nullptr;
    return route != nullptr && route->activeInHierarchy() ? route->GetComponent<Text>() : nullptr;
}

LevelWatch Watch(int level, play::AutopilotOptions pilot = {}) {
    LevelWatch w;
    ShippedLevel game(level);
    game.StartDriving();
    pilot.nextLevel = false;
    w.allowed = game.levels()->levelTime[size_t(level - 1)];
    w.topSpeed = game.ui()->speedSlider->maxValue;
    bool prompt = false, measuring = false;
    const Spline* shownOn = nullptr;
    float travelled = 0.0f, shownAt = 0.0f;
    glm::vec3 last = game.TrainPosition();
    game.DriveUntil(
        pilot,
        [&] {
            LevelsUIManager* ui = game.ui();
            if (ui == nullptr) {
                return true;
            }
            const glm::vec3 now = game.TrainPosition();
            travelled += glm::length(now - last);
            last = now;
            // A prompt leads up to its turn: a turn check (which takes the prompt down once
            // passed) or a junction, where the train changes track.
            const bool shown = ui->TurnAheadUI && ui->TurnAheadUI->activeInHierarchy();
            const SplineFollower* leader = game.leader();
            const Spline* track = leader != nullptr ? leader->spline.Get() : nullptr;
            if (shown && !prompt) {
                shownAt = travelled;
                measuring = true;
            } else if (measuring && (!shown || track != shownOn)) {
                w.promptLeads.push_back(travelled - shownAt);
                measuring = false;
            }
            if (!measuring || !shown) {
                shownOn = track;
            }
            prompt = shown;
            if (const Text* route = RouteText(game.engine())) {
                w.routeTrailsOff |= route->text.find("...") != std::string::npos;
                if (route->text.size() > w.longestRoute) {
                    w.longestRoute = route->text.size();
                    w.longestRouteText = route->text;
                }
                w.routeFont = route->fontSize;
                w.routeWidth = route->gameObject().GetComponent<UiRect>()->size.x;
            }
            if (ui->hasLevelEnded()) {
                w.completed = game.Showing(ScreenName::LevelCompleteScreen) ||
                              game.Showing(ScreenName::LastLevelCompleteScreen);
                w.timesUp = game.Showing(ScreenName::TimesUpScreen);
                w.seconds = Timer::RunningLevelClock(game.engine());
                w.stars = hud::Stars() != nullptr ? hud::Stars()->StarCount : -1;
                return true;
            }
            return false;
        },
        1200.0f);
    return w;
}

// At full speed every turn prompt shows at least kPromptSeconds before the train reaches its
// turn, and the route strip is one line at its full size, never trailing off in "...".
TEST(ShippedLevels, TurnPromptsComeInTimeAndTheRouteStripStaysOneLine) {
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelWatch w = Watch(level);
        ASSERT_TRUE(w.completed);
        for (float lead : w.promptLeads) {
            EXPECT_GE(lead / w.topSpeed, kPromptSeconds) << lead << " m at " << w.topSpeed;
        }
        EXPECT_FALSE(w.routeTrailsOff) << w.longestRouteText;
        // A character of this font is at most 0.6 of its size wide.
        EXPECT_LE(0.6f * w.routeFont * float(w.longestRoute), w.routeWidth) << w.longestRouteText;
    }
}

// The level times are tuned so that a skilled run (the autopilot: full speed between stops,
// braking late) earns three stars with a small margin, on at least 9 of the 12 levels, while a
// slow run (the slider never above 1.5, "15" on the read-out) runs out of time everywhere. The
// star limits are quarters of the level time, so a run four times slower than the best still
// finishes: the slow run has to be slower than that.
TEST(ShippedLevels, ASkilledRunEarnsThreeStarsAndASlowOneRunsOutOfTime) {
    int threeStars = 0;
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelWatch fast = Watch(level);
        ASSERT_TRUE(fast.completed);
        const float limit = fast.allowed * 0.25f;
        threeStars += fast.stars == 3 ? 1 : 0;
        if (fast.stars == 3) {
            EXPECT_GE(fast.seconds, limit * 0.85f)
                << "the margin stays small: " << fast.seconds << " s against " << limit << " s";
        }
        play::AutopilotOptions slow;
        slow.cruise = 1.5f;
        slow.watchVideo = false;
        const LevelWatch crawl = Watch(level, slow);
        EXPECT_FALSE(crawl.completed)
            << "finished in " << crawl.seconds << " s of " << crawl.allowed;
        EXPECT_TRUE(crawl.timesUp);
    }
    EXPECT_GE(threeStars, 9);
}

}  // namespace
}  // namespace cl
