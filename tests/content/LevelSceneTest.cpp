// The level scene as the level builder makes it from the content.

#include "support/GameScenes.h"

namespace cl {
namespace {

using testing::LevelScene;
using testing::LevelSceneSpec;
using LevelBuild = testing::LevelSceneTest;

TEST_F(LevelBuild, AnEnvironmentWithoutTrafficKeepsTheAmbienceMuted) {
    // Environment 2 is given no traffic; environment 1 keeps its traffic. Environment 3 is quiet
    // in the game whatever its data says, so it cannot show the flag at work.
    struct Case {
        int level;  // level 1 runs in environment 1, level 2 in environment 2
        bool traffic;
        bool muted;
    };
    for (const Case c : {Case{1, true, false}, Case{2, true, false}, Case{2, false, true},
                         Case{1, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " traffic " << c.traffic);
        LevelSceneSpec spec;
        spec.currentLevel = c.level;
        spec.edit = [&c](content::Content& data) { data.environments[1].traffic = c.traffic; };
        LevelScene& s = LoadLevel(spec);
        ASSERT_EQ(s.game->envNumber, c.level);
        EXPECT_EQ(s.trafficSource->mute, c.muted);
        StepSeconds(1.0f);
        EXPECT_EQ(s.trafficSource->mute, c.muted) << "nothing unmutes it while the level runs";
    }
}

}  // namespace
}  // namespace cl
