// The one host of the game: a restart boots a new engine on the same data folder, from build
// index 0, with the session's clock, frame count and its one recorder going on across it.

#include "play/Session.h"

#include <gtest/gtest.h>

#include "platform/prefs/PrefStore.h"
#include "play/Controls.h"
#include "support/EngineFixture.h"

namespace cl::play {
namespace {

TEST(SessionTest, ARestartStartsTheGameAgainOnTheSameFolderWithOneClock) {
    testing::TempDir dir;
    SessionOptions so;
    so.dataDir = dir.path().string();
    so.level = 1;  // started straight in a level
    Session session(so);
    int boots = 0;
    session.onBoot = [&boots](Engine&) { ++boots; };
    ScriptRecorder recorder;
    session.SetRecorder(&recorder);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    for (int i = 0; i < 30; ++i) {
        session.Step();
    }
    ASSERT_EQ(session.engine().ActiveScene().name(), "Level");
    session.engine().System<PrefStore>().SetInt("kept", 7);
    const double before = session.clock();
    const int64_t framesBefore = session.frames();

    ASSERT_TRUE(session.Apply({before, "restart", {}}));
    EXPECT_EQ(boots, 2);
    EXPECT_EQ(session.restarts(), 1);
    EXPECT_EQ(session.engine().time().frameCount, 0) << "a new engine";
    EXPECT_EQ(session.engine().System<PrefStore>().GetInt("kept"), 7) << "the store reached disk";
    EXPECT_GE(session.clock(), before) << "one clock across the restart";
    EXPECT_EQ(session.frames(), framesBefore);
    session.Step();
    session.Step();
    EXPECT_EQ(session.engine().ActiveScene().name(), "StartUp") << "the game starts again";
    EXPECT_EQ(session.frames(), framesBefore + 2);
    EXPECT_NE(recorder.Text().find("restart"), std::string::npos);
    // The session's recorder follows it onto the new engine.
    ASSERT_TRUE(play::SetAdBehaviour(session.engine(), "fail"));
    EXPECT_NE(recorder.Text().find("ads fail"), std::string::npos);
    EXPECT_DOUBLE_EQ(recorder.timeOffset, before);
}

}  // namespace
}  // namespace cl::play
