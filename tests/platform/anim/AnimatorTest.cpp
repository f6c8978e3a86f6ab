/*
 * Checks the animator's three jobs: keeping named parameters, running timed states that raise
 * named events, and deriving motion or eased values from parameters. The fixture places an
 * animator and an event receiver on the same object; the receiver logs each event with its frame
 * and can run a callback, which lets a test change the animator in the middle of its event run.
 * Events at time 0 fire inside Play, later ones as the stepped frames reach their time. Time is
 * scaled, so a time scale of 0 stops states, walking and blending alike.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/anim/Animator.h"
#include "support/EngineFixture.h"

namespace cl {
namespace {

// Receives animation events by name and notes the frame each arrived in.
class EventReceiver : public Component {
public:
    explicit EventReceiver(std::vector<std::string> methods) {
        for (const auto& m : methods) {
            // The name is captured by copy, because the vector it comes from ends with the
            // constructor while the handler lives on.
            RegisterMessage(m, [this, m] {
                received.push_back(m);
                frames.push_back(engine().time().frameCount);
                // The event is noted before the callback runs, so events the callback triggers
                // come after it in the list.
                if (m == onReceive.first && onReceive.second) {
                    onReceive.second();
                }
            });
        }
    }
    [[nodiscard]] int Count(const std::string& m) const {
        return int(std::count(received.begin(), received.end(), m));
    }
    std::vector<std::string> received;
    std::vector<int64_t> frames;
    std::pair<std::string, std::function<void()>> onReceive;
};

class AnimatorTest : public testing::EngineTest {
protected:
    // A step of 1/8 s is exact in binary, so event times land on known frames.
    static constexpr float kStep = 0.125f;

    Animator* MakeAnimator(const std::string& name = "Figure") {
        GameObject* go = engine.CreateObject(name);
        receiver = go->AddComponent<EventReceiver>(
            std::vector<std::string>{"Begin", "Step", "Late", "End", "Switch"});
        return go->AddComponent<Animator>();
    }
    EventReceiver* receiver = nullptr;
};

TEST_F(AnimatorTest, ParametersReadFalseAndZeroUntilSet) {
    Animator* a = MakeAnimator();
    EXPECT_FALSE(a->GetBool("ShouldOpen"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.0f);
    // Reading a parameter must not create it, or this would be true after the two reads above.
    EXPECT_FALSE(a->HasParameter("Forward"));

    a->SetBool("ShouldOpen", true);
    a->SetFloat("Forward", 0.75f);
    EXPECT_TRUE(a->GetBool("ShouldOpen"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.75f);
    EXPECT_TRUE(a->HasParameter("Forward"));
    EXPECT_FALSE(a->GetBool("shouldopen")) << "names are case-sensitive";

    a->SetBool("ShouldOpen", false);
    a->SetFloat("Forward", 0.0f);
    EXPECT_FALSE(a->GetBool("ShouldOpen"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.0f);
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsAndKeepsTheCurrentOne) {
    Animator* a = MakeAnimator("Passenger");
    a->AddState({"Idle", 1.0f, true, {}});
    a->Play("Idle");
    StepFrames(3, kStep);
    a->Play("Dance");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator 'Passenger' has no state 'Dance'"));
    EXPECT_EQ(a->currentState(), "Idle");
    // Three steps of 0.125 s give 0.375 s; a failed Play that restarted the state would show 0.
    EXPECT_FLOAT_EQ(a->stateTime(), 3 * kStep);
}

TEST_F(AnimatorTest, TimedEventsFireOnTheirFrameOncePerPass) {
    Animator* a = MakeAnimator();
    // Given out of order on purpose.
    a->AddState(
        {"Wave", 1.0f, false, {{0.5f, "Late"}, {0.0f, "Begin"}, {0.25f, "Step"}, {1.0f, "End"}}});
    StepFrames(1, kStep);  // Start has run

    a->Play("Wave");
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"Begin"})) << "time 0 fires at Play";
    // The frame count at Play is the base of the checks below. Step at 0.25 s falls on the second
    // frame after it and so reads played + 1, Late at 0.5 s on the fourth, End at 1.0 s on the
    // eighth.
    const int64_t played = engine.time().frameCount;
    StepFrames(12, kStep);  // 1.5 s, past the end
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"Begin", "Step", "Late", "End"}));
    // frameCount counts finished frames, so the k-th frame after Play reads played + k - 1.
    EXPECT_EQ(receiver->frames, (std::vector<int64_t>{played, played + 1, played + 3, played + 7}));
    EXPECT_FLOAT_EQ(a->stateTime(), 1.0f) << "a state that does not loop holds at its end";

    // Playing it again is a new pass.
    a->Play("Wave");
    StepFrames(12, kStep);
    EXPECT_EQ(receiver->Count("Step"), 2);
    EXPECT_EQ(receiver->Count("End"), 2);
}

TEST_F(AnimatorTest, TimedEventsWaitWhileTheGameIsPaused) {
    Animator* a = MakeAnimator();
    a->AddState({"Wave", 1.0f, false, {{0.5f, "Late"}}});
    a->Play("Wave");
    // Stops at 0.25 s, halfway to the event, so the 100 paused frames would raise it if they
    // counted.
    StepFrames(2, kStep);
    engine.SetTimeScale(0.0f);
    StepFrames(100, kStep);
    EXPECT_EQ(receiver->Count("Late"), 0);
    EXPECT_FLOAT_EQ(a->stateTime(), 2 * kStep);
    engine.SetTimeScale(1.0f);
    StepFrames(2, kStep);
    EXPECT_EQ(receiver->Count("Late"), 1);
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventsAgainOnEveryLoop) {
    struct Case {
        const char* what;
        float dt;
    };
    // With 1/60 s frames the wrap lands between frames, just past an event near the start.
    for (const Case c : {Case{"exact frames", kStep}, Case{"60 Hz frames", 1.0f / 60.0f},
                         Case{"frames longer than the state", 0.3f}}) {
        SCOPED_TRACE(c.what);
        Animator* a = MakeAnimator();
        a->AddState({"Walk", 0.25f, true, {{0.0f, "Begin"}, {0.01f, "Step"}, {0.2f, "Late"}}});
        a->Play("Walk");
        EXPECT_EQ(receiver->Count("Begin"), 1);
        // 1.1 s of walking: passes start at 0, 0.25, 0.5, 0.75 and 1.0.
        const float end = engine.time().time + 1.1f;
        // Steps while a whole frame still fits into 1.1 s. The three cases walk 1.0, 1.1 and 0.9
        // s, and the small margin absorbs rounding in the summed time.
        while (engine.time().time + c.dt <= end + 1e-4f) {
            engine.Step(c.dt);
        }
        const float walked = engine.time().time - (end - 1.1f);
        // The first pass begins at time 0, hence the + 1. Walking 1.0 s gives floor(4.0) + 1 = 5
        // passes, 0.9 s gives floor(3.6) + 1 = 4.
        const int passesBegun = int(std::floor(walked / 0.25f + 1e-4f)) + 1;
        // Counts the passes that got as far as t. For Late at 0.2 s, 1.0 s of walking gives
        // floor(0.8 / 0.25) + 1 = 4, as the fifth pass has just begun. Frames of 0.3 s span more
        // than a pass and must still skip no event.
        const auto passesPast = [&](float t) {
            return int(std::floor((walked - t) / 0.25f + 1e-4f)) + 1;
        };
        EXPECT_EQ(receiver->Count("Begin"), passesBegun) << "walked " << walked;
        EXPECT_EQ(receiver->Count("Step"), passesPast(0.01f)) << "walked " << walked;
        const int passesPastLate = passesPast(0.2f);
        EXPECT_EQ(receiver->Count("Late"), passesPastLate) << "walked " << walked;
        EXPECT_LT(a->stateTime(), 0.25f);
        engine.Destroy(&a->gameObject());
        StepFrames(1, 0.0f);
    }
}

TEST_F(AnimatorTest, EventThatPlaysAnotherStateEndsTheOldPass) {
    Animator* a = MakeAnimator();
    // Switch and Step share the time 0.25 s. Step is next in line when the Switch handler plays
    // Sit, so its absence shows that the old pass is dropped at once.
    a->AddState({"Walk", 1.0f, false, {{0.25f, "Switch"}, {0.25f, "Step"}, {0.5f, "Late"}}});
    a->AddState({"Sit", 1.0f, false, {{0.0f, "Begin"}, {0.125f, "End"}}});
    receiver->onReceive = {"Switch", [a] { a->Play("Sit"); }};
    a->Play("Walk");
    StepFrames(2, kStep);
    EXPECT_EQ(a->currentState(), "Sit");
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"Switch", "Begin"}));
    EXPECT_FLOAT_EQ(a->stateTime(), 0.0f) << "the new state starts from its beginning";
    StepFrames(1, kStep);
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"Switch", "Begin", "End"}));
}

TEST_F(AnimatorTest, EventThatRestartsItsOwnStateBeginsAFreshPass) {
    Animator* a = MakeAnimator();
    a->AddState({"Wave", 1.0f, false, {{0.25f, "Switch"}, {0.5f, "Late"}}});
    int restarts = 0;
    receiver->onReceive = {"Switch", [&] {
                               // Restarts on the first Switch alone; without the count the state
                               // would begin anew every 0.25 s and never get to Late.
                               if (restarts++ == 0) {
                                   a->Play("Wave");
                               }
                           }};
    a->Play("Wave");
    StepFrames(2, kStep);  // Switch at 0.25 restarts the state
    // The state's name is the same before and after, so a comparison of names could not detect
    // this restart.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
    StepFrames(4, kStep);  // 0.5 s into the new pass
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"Switch", "Switch", "Late"}));
}

TEST_F(AnimatorTest, EventHandlerMayAddStatesWhileTheEventsRun) {
    // Adding states moves the state list; the events still running must not read freed memory
    // (the address sanitizer build checks this).
    Animator* a = MakeAnimator();
    a->AddState(
        {"Wave",
         1.0f,
         false,
         {{0.0f, "Begin"}, {0.0f, "Switch"}, {0.25f, "Switch"}, {0.25f, "Step"}, {0.5f, "Late"}}});
    int added = 0;
    receiver->onReceive = {
        "Switch", [&] {
            for (int i = 0; i < 64; ++i) {
                a->AddState({"Extra" + std::to_string(added++), 1.0f, false, {}});
            }
        }};
    a->Play("Wave");
    StepFrames(4, kStep);
    EXPECT_EQ(receiver->received,
              (std::vector<std::string>{"Begin", "Switch", "Switch", "Step", "Late"}));
    // Switch fires at 0 and at 0.25 s, and the handler adds 64 states for each, giving 128.
    EXPECT_EQ(added, 128);
}

TEST_F(AnimatorTest, DefaultStatePlaysWhenEnabled) {
    GameObject* go = engine.CreateObject("Door");
    // Inactive while it is set up, so that the state and the default name are in place before
    // enabling plays it. No frame is stepped afterwards, so Begin must fire on activation itself.
    go->SetActive(false);
    auto* r = go->AddComponent<EventReceiver>(std::vector<std::string>{"Begin"});
    auto* a = go->AddComponent<Animator>();
    a->AddState({"Closed", 1.0f, true, {{0.0f, "Begin"}}});
    a->defaultState = "Closed";
    go->SetActive(true);
    EXPECT_EQ(a->currentState(), "Closed");
    EXPECT_EQ(r->Count("Begin"), 1);
}

TEST_F(AnimatorTest, WalkMotionMovesAlongTheFacingAtForwardTimesWalkSpeed) {
    struct Case {
        float yaw;
        glm::vec3 direction;
    };
    // Yaw 0 faces +z and 90 faces +x, so the direction is (sin yaw, 0, cos yaw); at 45 degrees
    // both parts are sqrt(0.5), about 0.707.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {0.0f, {0, 0, 1}},    {90.0f, {1, 0, 0}}, {180.0f, {0, 0, -1}},
        {270.0f, {-1, 0, 0}}, {45.0f, {h, 0, h}}, {-135.0f, {-h, 0, -h}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        Animator* a = MakeAnimator();
        // No state is added or played: walking needs just the speed and the Forward parameter.
        a->walkSpeed = 2.0f;
        a->SetFloat("Forward", 0.75f);
        Transform& t = a->transform();
        t.SetPosition({10.0f, 1.0f, -4.0f});
        t.SetEulerAngles({0.0f, c.yaw, 0.0f});
        StepFrames(1, kStep);  // Start, then the first step of motion
        const glm::vec3 start = t.position();

        StepFrames(16, kStep);  // 2 s: 0.75 x 2 x 2 = 3 units
        const glm::vec3 moved = t.position() - start;
        EXPECT_NEAR(moved.x, 3.0f * c.direction.x, 1e-3f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
        EXPECT_NEAR(moved.z, 3.0f * c.direction.z, 1e-3f);

        // Half speed time: half the distance for the same unscaled time.
        engine.SetTimeScale(0.5f);
        const glm::vec3 before = t.position();
        StepFrames(16, kStep);
        EXPECT_NEAR(glm::length(t.position() - before), 1.5f, 1e-3f);

        // The pause holds figures where they are.
        engine.SetTimeScale(0.0f);
        const glm::vec3 paused = t.position();
        StepFrames(16, kStep);
        EXPECT_EQ(t.position(), paused);
        engine.SetTimeScale(1.0f);
        engine.Destroy(&a->gameObject());
    }
}

TEST_F(AnimatorTest, WalkMotionNeedsForwardAndASpeed) {
    Animator* still = MakeAnimator("Still");
    still->walkSpeed = 2.0f;  // "Forward" never set
    Animator* noSpeed = MakeAnimator("NoSpeed");
    noSpeed->SetFloat("Forward", 1.0f);
    StepFrames(10, kStep);
    EXPECT_EQ(still->transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(noSpeed->transform().position(), glm::vec3(0.0f));
    // Set only now, after other parameters: the walk finds it.
    still->SetBool("Waving", true);
    // Frames pass between the two parameters so that the walk has already run without Forward when
    // it is set.
    StepFrames(2, kStep);
    still->SetFloat("Forward", 1.0f);
    StepFrames(1, kStep);
    EXPECT_GT(glm::length(still->transform().position()), 0.0f);
}

TEST_F(AnimatorTest, BoolBlendEasesTheFloatTowardsTheBool) {
    Animator* a = MakeAnimator("Doors");
    a->AddBoolBlend("ShouldOpen", "DoorOpen", 0.5f);
    StepFrames(4, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 0.0f);

    a->SetBool("ShouldOpen", true);
    StepFrames(2, kStep);
    // The blend is linear over 0.5 s, so a step of 0.125 s moves the value by 0.25: two steps
    // reach 0.5, four reach 1.
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 0.5f);
    StepFrames(2, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 1.0f);
    StepFrames(4, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 1.0f) << "holds at 1";

    // Paused, the doors stand still.
    a->SetBool("ShouldOpen", false);
    engine.SetTimeScale(0.0f);
    StepFrames(8, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 1.0f);
    engine.SetTimeScale(1.0f);

    StepFrames(1, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 0.75f);
    StepFrames(3, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 0.0f);
    StepFrames(3, kStep);
    EXPECT_FLOAT_EQ(a->GetFloat("DoorOpen"), 0.0f) << "holds at 0";
}

}  // namespace
}  // namespace cl
