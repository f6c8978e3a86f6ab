// The level cards show each level's best result: after the autopilot has completed level 1 on the
// shipped game, the level selection built from the shipped content shows it on both faces of the
// card; a level never completed shows nothing.

#include <gtest/gtest.h>

#include <sstream>

#include "content/LevelCardParts.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "play/Session.h"
#include "play/Simulator.h"
#include "run/BestResultKeys.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

using testing::TempDir;

TEST(LevelCardResults, ACompletedLevelShowsItsBestOnItsCard) {
    TempDir dir;
    play::SimOptions o;
    o.session.dataDir = dir.path().string();
    o.session.level = 1;
    o.autopilot.level = 1;
    o.autopilot.stopAfterLevel = 1;
    std::ostringstream out;
    play::SimSummary summary;
    ASSERT_EQ(play::RunSimulation(o, out, &summary), 0) << out.str();
    ASSERT_EQ(summary.levels.size(), 1u);
    const int seconds = int(summary.levels[0].seconds);
    const std::string level1 = "Best: " + std::to_string(summary.levels[0].stars) +
                               (summary.levels[0].stars == 1 ? " star, " : " stars, ") +
                               std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);

    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.startScene = "LevelSelection";
    play::Session menu(so);
    std::string error;
    ASSERT_TRUE(menu.Boot(error)) << error;
    Engine& engine = menu.engine();
    // Another level's best, stored before the screen opens: a single star in 65 s.
    engine.System<PrefStore>().SetInt(PrefKeys::LevelBestStarsKey(2), 1);
    engine.System<PrefStore>().SetInt(PrefKeys::LevelBestTimeKey(2), 65);
    for (int i = 0; i < 3; ++i) {
        engine.Step(1.0f / 60.0f);
    }
    struct Case {
        int level;
        std::string shown;
    };
    const Case cases[] = {{1, level1}, {2, "Best: 1 star, 1:05"}, {3, ""}};
    for (const Case& c : cases) {
        for (const char* face : {"Button", "Selected"}) {
            const std::string path = "Canvas/Content/Level" + std::to_string(c.level) + "/" + face +
                                     "/" + content::kBestResultText;
            GameObject* go = engine.ActiveScene().Find(path);
            ASSERT_NE(go, nullptr) << path;
            ASSERT_NE(go->GetComponent<Text>(), nullptr);
            EXPECT_EQ(go->GetComponent<Text>()->text, c.shown) << path;
        }
    }
}

}  // namespace
}  // namespace cl
