/*
 * Checks that three steps of a fresh engine count as three frames.
 */
#include "support/EngineFixture.h"

namespace cl {
namespace {
using EngineSmoke = testing::EngineTest;
TEST_F(EngineSmoke, StepsFrames) {
    StepFrames(3);
    EXPECT_EQ(engine.time().frameCount, 3);
}
}  // namespace
}  // namespace cl
