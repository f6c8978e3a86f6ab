// Time: scaled and unscaled clocks, the time scale, fixed steps with their catch-up cap, frames.
// Frame lengths here are powers of two where sums must be exact.

#include "platform/core/Recorder.h"

namespace cl {
namespace {

using testing::Hook;
using testing::Recorder;

class TimeTest : public testing::CoreTest {};

// The frame length is the unscaled one: scale 2 with eight frames of 0.125 moves the unscaled
// clock by 1 and the scaled one by 2.
struct ScaleCase {
    float scale;
    float dt;
    int frames;
};

TEST_F(TimeTest, ScaledClocksFollowTheTimeScaleAndUnscaledOnesDoNot) {
    const ScaleCase cases[] = {
        {1.0f, 0.25f, 4}, {0.5f, 0.25f, 4}, {2.0f, 0.125f, 8}, {0.0f, 0.25f, 4}};
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        // A copy, not a reference: the cases share one engine whose clocks keep running, so each
        // is judged by how far the clocks moved from here.
        const Time before = engine.time();
        engine.SetTimeScale(c.scale);
        StepFrames(c.frames, c.dt);
        const Time& t = engine.time();
        EXPECT_FLOAT_EQ(t.timeScale, c.scale);
        EXPECT_FLOAT_EQ(t.deltaTime, c.dt * c.scale);
        EXPECT_FLOAT_EQ(t.unscaledDeltaTime, c.dt);
        EXPECT_FLOAT_EQ(t.time - before.time, c.dt * c.scale * float(c.frames));
        EXPECT_FLOAT_EQ(t.timeSinceLevelLoad - before.timeSinceLevelLoad,
                        c.dt * c.scale * float(c.frames));
        EXPECT_FLOAT_EQ(t.unscaledTime - before.unscaledTime, c.dt * float(c.frames));
        EXPECT_EQ(t.frameCount - before.frameCount, c.frames);
    }
    for (float bad : {-3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        // The last table case left the scale at 0, so it is put back to 1 first; otherwise a bad
        // value that was merely ignored would pass too.
        engine.SetTimeScale(1.0f);
        engine.SetTimeScale(bad);
        EXPECT_EQ(engine.time().timeScale, 0.0f) << "a bad scale is a pause";
        const float before = engine.time().time;
        StepFrames(2, 0.25f);
        EXPECT_EQ(engine.time().time, before);
        engine.SetTimeScale(1.0f);
        StepFrames(1, 0.25f);
        EXPECT_EQ(engine.time().time, before + 0.25f) << "and time runs again afterwards";
    }
}

TEST_F(TimeTest, FrameCountIsTheNumberOfFramesFullyStepped) {
    Recorder* r = RecordedRoot("R");
    std::vector<int64_t> seen;
    // Update runs inside the frame, before that frame is counted, so the first one reads 0 while
    // the count after three frames is 3.
    r->On(Hook::Update, [&](Recorder& self) { seen.push_back(self.engine().time().frameCount); });
    EXPECT_EQ(engine.time().frameCount, 0);
    StepFrames(3);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(engine.time().frameCount, 3);
}

// Two good frames bring both clocks to 0.5. Each bad length must then leave them there and also
// clear deltaTime, which would otherwise still read 0.25.
TEST_F(TimeTest, AFrameOfNoOrBadLengthStandsStill) {
    StepFrames(2, 0.25f);
    for (float bad : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        engine.Step(bad);
        EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.0f);
        EXPECT_FLOAT_EQ(engine.time().unscaledTime, 0.5f);
        EXPECT_FLOAT_EQ(engine.time().time, 0.5f);
    }
}

struct FixedCase {
    const char* what;
    std::vector<float> frames;       // frame lengths, in order
    std::vector<int> stepsPerFrame;  // fixed steps expected in each
};

// Time left over after whole steps carries to the next frame. Sixtieths: 0.0167 gives no step,
// 0.0333 gives one and leaves 0.0133, and so on until the sixth frame reaches 0.1, just the fifth
// step, which rounding must not lose. A frame of 1.0 holds 50 steps; 8 run and the rest are
// dropped, so the next 0.02 gives only 1.
TEST_F(TimeTest, FixedStepsOfTwoHundredthsWithACatchUpCap) {
    const FixedCase cases[] = {
        {"one per frame", {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        {"two per frame", {0.04f, 0.04f}, {2, 2}},
        {"every other frame", {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
        {"sixtieths",
         {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f},
         {0, 1, 1, 1, 1, 1}},
        {"slow frame capped, backlog dropped", {1.0f, 0.02f}, {8, 1}},
        {"backlog beyond the cap is not run later", {0.5f, 0.0f, 0.0f}, {8, 0, 0}},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine, since time left over from one would shift the steps of
        // the next. The directory is declared before the engine and so outlives it.
        testing::TempDir dir;
        EngineConfig config;
        config.dataDir = dir.path().string();
        Engine fresh(config);
        int steps = 0;
        struct Counter : Component {
            explicit Counter(int& n) : n(n) {}
            void FixedUpdate() override { ++n; }
            int& n;
        };
        fresh.CreateObject("Counter")->AddComponent<Counter>(steps);
        std::vector<int> seen;
        for (float dt : c.frames) {
            // The counter only grows, so the steps of one frame are the difference across its
            // Step.
            const int before = steps;
            fresh.Step(dt);
            seen.push_back(steps - before);
        }
        EXPECT_EQ(seen, c.stepsPerFrame);
    }
}

TEST_F(TimeTest, FixedTimeAdvancesOneStepAtATime) {
    StepFrames(3, 0.04f);
    // Three frames of 0.04 are six steps of 0.02. The comparison has a tolerance because adding
    // 0.02 repeatedly rounds.
    EXPECT_NEAR(engine.time().fixedTime, 0.12f, 1e-6f);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f);
    engine.time().maxFixedStepsPerFrame = 3;
    int steps = 0;
    Recorder* r = RecordedRoot("R");
    r->On(Hook::FixedUpdate, [&](Recorder&) { ++steps; });
    // A frame of no length starts the component without adding any fixed step to the count.
    StepFrames(1, 0.0f);  // Start
    engine.Step(1.0f);
    EXPECT_EQ(steps, 3);
}

TEST_F(TimeTest, AZeroFixedStepLengthDoesNotStopFixedStepsForGood) {
    Recorder* r = RecordedRoot("R");
    // With a step length of 0 no number of steps would use up the frame time, so none may run, and
    // the frames must still end.
    engine.time().fixedDeltaTime = 0.0f;
    StepFrames(3, 0.02f);
    EXPECT_EQ(r->count(Hook::FixedUpdate), 0);
    engine.time().fixedDeltaTime = 0.02f;
    StepFrames(2, 0.02f);
    // Only a lower bound: two frames of 0.02 hold two steps, and whether time from the stopped
    // frames is also made up is left open.
    EXPECT_GE(r->count(Hook::FixedUpdate), 2);
}

// The count is held by reference across the suspension, so the variable must live until the
// routine has finished.
Routine WaitThenCount(float seconds, int& done) {
    co_await WaitForSeconds{seconds};
    ++done;
}

TEST_F(TimeTest, TimeScaleZeroFreezesScaledTimeWhileUnscaledTimeRuns) {
    Recorder* r = RecordedRoot("R");
    StepFrames(1, 0.25f);
    int invoked = 0, waited = 0;
    // Both delays start at time 0.25 and so end at 0.75.
    r->Invoke("Late", 0.5f, [&] { ++invoked; });
    r->StartCoroutine(WaitThenCount(0.5f, waited));
    const int fixedBefore = r->count(Hook::FixedUpdate);

    engine.SetTimeScale(0.0f);
    // Two unscaled seconds pass, four times the delay, so a timer on the unscaled clock would fire
    // here.
    StepFrames(8, 0.25f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(engine.time().time, 0.25f);
    EXPECT_FLOAT_EQ(engine.time().timeSinceLevelLoad, 0.25f);
    EXPECT_FLOAT_EQ(engine.time().unscaledTime, 2.25f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.25f);
    EXPECT_EQ(r->count(Hook::FixedUpdate), fixedBefore) << "no fixed steps while paused";
    EXPECT_EQ(r->count(Hook::Update), 9) << "frames still run";
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(waited, 0);
    EXPECT_TRUE(r->IsInvoking("Late"));

    engine.SetTimeScale(1.0f);
    // Two running frames take the scaled clock from 0.25 to 0.75, just where both delays end.
    StepFrames(2, 0.25f);
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(waited, 1);
}

}  // namespace
}  // namespace cl

namespace cl {
namespace {

// Reads the step a FixedUpdate sees.
class FixedProbe : public Component {
public:
    void FixedUpdate() override { seen.push_back(engine().time().deltaTime); }
    void Update() override { frameDelta = engine().time().deltaTime; }
    std::vector<float> seen;
    // No frame has a length of -1, so an Update that never ran would show.
    float frameDelta = -1.0f;
};

TEST(FixedStepTime, DeltaTimeInsideAPhysicsStepIsTheFixedStep) {
    Engine engine;
    auto* probe = engine.CreateObject("probe")->AddComponent<FixedProbe>();
    engine.Step(0.25f);  // Start
    // Drops what the starting frame recorded, so only the five steps of the 0.1 frame are looked
    // at.
    probe->seen.clear();
    engine.Step(0.1f);
    ASSERT_EQ(probe->seen.size(), 5u);
    for (float d : probe->seen) {
        EXPECT_FLOAT_EQ(d, 0.02f);
    }
    EXPECT_FLOAT_EQ(probe->frameDelta, 0.1f) << "the frame's own step is restored afterwards";
}

}  // namespace
}  // namespace cl
