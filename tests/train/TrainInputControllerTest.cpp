// The drive controller's speed model, brake, read-out, engine sound, turn feed and start-up, on the
// train of the train scene fixture (standing with its front at z = 75 on a straight track).

#include <cmath>

#include "support/TrainScenes.h"

namespace cl {
namespace {

using testing::TrainSceneTest;
using testing::TrainWorld;

class DriveController : public TrainSceneTest {
protected:
    // The train started and one frame driven with the slider at 0.
    TrainWorld& Ready(float sliderMax = 10.0f) {
        TrainWorld& w = LoadTrainLevel();
        // The maximum is set before the first driven frame because the slowing rate and the engine
        // pitch both depend on it.
        level().speedSlider->maxValue = sliderMax;
        StepUntilStarted();
        return w;
    }
    // This is the length of the last frame stepped, so expectations built on it must be worked out
    // after the step they describe or rely on frames of equal length.
    [[nodiscard]] float dt() const { return engine.time().deltaTime; }
    // Raises the slider to `target` and steps until both followers hold it (bounded).
    void CruiseAt(float target) {
        // Exact comparison works because the controller finally sets the speed to the target
        // instead of creeping towards it. The helper returns void because an ASSERT macro returns
        // from the function it stands in; a failure here ends the helper, not the calling test.
        level().speedSlider->SetValue(target);
        ASSERT_TRUE(StepUntil([&] { return world().front->speed == target; }, 120.0f));
        StepFrames(1);
        ASSERT_EQ(world().rear->speed, target);
    }
};

TEST_F(DriveController, TheFirstFrameAtSliderZeroPlaysTheFollowersAtZeroAndClearsStopped) {
    TrainWorld& w = LoadTrainLevel();
    StepUntilStarted();
    EXPECT_TRUE(w.drive->hasTrainStopped) << "stopped until the first driven frame";
    // Pausing the front follower first means that finding it playing afterwards proves the driven
    // frame started it again.
    w.front->Pause();
    StepFrames(1);
    EXPECT_TRUE(w.front->isPlaying());
    EXPECT_EQ(w.front->speed, 0.0f);
    EXPECT_EQ(w.rear->speed, 0.0f);
    EXPECT_FALSE(w.drive->hasTrainStopped);
    EXPECT_TRUE(w.drive->shouldIncrease);
}

TEST_F(DriveController, ATargetBelowTwoJumpsToTwoForOneFrameThenSettles) {
    TrainWorld& w = Ready();
    StepFrames(1);
    level().speedSlider->SetValue(1.0f);
    StepFrames(1);
    // The raise starts from 2 and adds the target times 0.2 times the frame length: with a frame
    // of 0.02 s that is 2 + 1 * 0.2 * 0.02 = 2.004. Being above the target of 1, it is set to
    // exactly 1 in the next frame.
    const float expected = 2.0f + 1.0f * 0.2f * dt();
    EXPECT_FLOAT_EQ(w.front->speed, expected);
    EXPECT_FLOAT_EQ(w.rear->speed, expected);
    StepFrames(1);
    EXPECT_EQ(w.front->speed, 1.0f);
    EXPECT_EQ(w.rear->speed, 1.0f);
    EXPECT_FALSE(w.drive->hasTrainStopped);
}

TEST_F(DriveController, LoweringTheSliderBelowTwoStopsTheTrainAtOnce) {
    // All three values lie below the cruising speed of 1.5, so they count as lowering. Even 1.0
    // stops the train instead of slowing it to 1, because the speed is already under 2.
    for (float lower : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(lower);
        TrainWorld& w = Ready();
        CruiseAt(1.5f);
        level().speedSlider->SetValue(lower);
        StepFrames(1);
        EXPECT_FALSE(w.front->isPlaying());
        EXPECT_FALSE(w.rear->isPlaying());
        EXPECT_TRUE(w.drive->hasTrainStopped);
        EXPECT_EQ(w.front->speed, 1.5f) << "a paused follower keeps its speed";
        // The kept speed of 1.5 would carry the train on if the followers were still playing, so
        // an unchanged position is the real proof of the stop.
        const float z = w.frontZ();
        StepFrames(30);
        EXPECT_EQ(w.frontZ(), z);
        // Raising the slider again clears the stop.
        level().speedSlider->SetValue(3.0f);
        StepFrames(1);
        EXPECT_TRUE(w.front->isPlaying());
        EXPECT_FALSE(w.drive->hasTrainStopped);
    }
}

TEST_F(DriveController, SlowingDownRemovesTheGapToTheMaximumPerSecondThenHoldsTheTarget) {
    TrainWorld& w = Ready(15.0f);
    CruiseAt(10.0f);
    level().speedSlider->SetValue(5.0f);
    int frames = 0;
    // The rate comes from the gap between the slider's maximum and its target: (15 - 5) * 0.2 = 2
    // units a second. The frame limit ends the loop if the speed never falls.
    while (w.front->speed > 5.0f && frames < 1000) {
        const float before = w.front->speed;
        StepFrames(1);
        ++frames;
        // The frame that crosses the target takes its full step too, so the speed may dip just
        // below 5. From 5.01 with a frame of 0.02 s it drops 0.04 to 4.97, and the frame after
        // sets it to exactly 5.
        if (w.front->speed > 5.0f || before - (15.0f - 5.0f) * 0.2f * dt() <= 5.0f) {
            EXPECT_NEAR(before - w.front->speed, (15.0f - 5.0f) * 0.2f * dt(), 1e-5f);
        }
        EXPECT_TRUE(w.front->isPlaying());
        EXPECT_FALSE(w.drive->hasTrainStopped);
    }
    EXPECT_GT(frames, 100) << "2 units a second from 10 to 5 takes about 2.5 s";
    StepFrames(1);
    EXPECT_EQ(w.front->speed, 5.0f);
    StepFrames(20);
    EXPECT_EQ(w.front->speed, 5.0f);
    EXPECT_EQ(w.rear->speed, 5.0f);
    EXPECT_FALSE(w.drive->hasTrainStopped);
}

TEST_F(DriveController, TheBrakeHissesFromSevenGrowsTheRateEachFrameAndStopsBelowTwo) {
    TrainWorld& w = Ready(15.0f);
    CruiseAt(12.0f);
    AudioSource& hiss = *level().brakeSource;
    w.brake->PointerDown();
    int held = 0;
    bool hissedBelowSeven = false;
    int hisses = 0;
    // The slider is never moved by the test; holding the brake keeps it at 0. The limit of 600
    // frames ends the loop if the train never stops.
    while (!w.drive->hasTrainStopped && held < 600) {
        const float before = w.front->speed;
        hiss.Stop();  // so every request of this frame shows as a new one-shot
        const int shots = hiss.oneShotCount;
        StepFrames(1);
        ++held;
        const bool hissed = hiss.oneShotCount > shots;
        hisses += hissed ? 1 : 0;
        // The hiss depends on the speed the frame began with, which is why `before` is compared
        // and not the speed after the step.
        if (before >= 7.0f) {
            EXPECT_TRUE(hissed) << "at speed " << before;
        } else {
            hissedBelowSeven = hissedBelowSeven || hissed;
        }
        // The rate starts at 0.2 and grows by 0.1 for each frame held, so after ten frames it is
        // 1.2. The growth is per frame and not per second, so braking is harder at higher frame
        // rates.
        EXPECT_NEAR(w.drive->acceleration, 0.2f + 0.1f * float(held), 1e-4f);
        EXPECT_EQ(level().speedSlider->value(), 0.0f);
    }
    EXPECT_FALSE(hissedBelowSeven);
    EXPECT_GT(hisses, 0);
    EXPECT_TRUE(w.drive->hasTrainStopped);
    EXPECT_FALSE(w.front->isPlaying());
    // The followers are paused at the moment of stopping and keep the speed they had, so the value
    // left is below 2 but need not be 0.
    EXPECT_LT(w.front->speed, 2.0f);
    w.brake->PointerUp();
    StepFrames(1);
    // Releasing the brake puts the rate back to 0.2, so the next braking starts gently again.
    EXPECT_FLOAT_EQ(w.drive->acceleration, 0.2f);
    EXPECT_EQ(level().speedSlider->value(), 0.0f) << "the player raises the slider again";
}

TEST_F(DriveController, BrakingThroughTheStopBandInOneLongFrameStillCountsAsStopped) {
    // At 4 frames a second one braking frame takes the train from above 2 to below 0.
    TrainWorld& w = Ready(15.0f);
    CruiseAt(15.0f);
    // With the slider at 0 the gap is the full 15. Once the rate has grown to 0.6, a frame of 0.25
    // s takes off 15 * 0.6 * 0.25 = 2.25, more than the whole band from 2 to 0, so the stop cannot
    // rely on a speed inside the band being seen.
    w.brake->PointerDown();
    for (int i = 0; i < 40 && !w.drive->hasTrainStopped; ++i) {
        StepFrames(1, 0.25f);
    }
    EXPECT_TRUE(w.drive->hasTrainStopped);
    EXPECT_FALSE(w.front->isPlaying());
    // Overshooting zero must not leave a negative speed behind, since that would mean driving in
    // reverse.
    EXPECT_GE(w.front->speed, 0.0f);
}

TEST_F(DriveController, ReverseDrivesNegativeSpeedsAndNeverHisses) {
    TrainWorld& w = Ready(15.0f);
    // The slider stays positive in reverse; only the followers' speeds take the sign. The jump to
    // 2 is mirrored to -2 and the small raise is subtracted from it.
    w.drive->direction = -1.0f;
    StepFrames(1);
    level().speedSlider->SetValue(1.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(w.front->speed, -2.0f - 1.0f * 0.2f * dt());
    EXPECT_EQ(w.drive->PrevSpeed, 1.0f) << "the slider's value between frames";
    StepFrames(1);
    EXPECT_EQ(w.front->speed, -1.0f);

    level().speedSlider->SetValue(10.0f);
    ASSERT_TRUE(StepUntil([&] { return w.front->speed == -10.0f; }, 60.0f));
    level().speedSlider->SetValue(5.0f);
    const float before = w.front->speed;
    StepFrames(1);
    // Slowing in reverse raises the speed towards zero, so the difference is taken the other way
    // round. Its size is the same 2 units a second as when driving forward.
    EXPECT_NEAR(w.front->speed - before, (15.0f - 5.0f) * 0.2f * dt(), 1e-5f);
    ASSERT_TRUE(StepUntil([&] { return w.front->speed == -5.0f; }, 60.0f));

    level().speedSlider->SetValue(12.0f);
    ASSERT_TRUE(StepUntil([&] { return w.front->speed == -12.0f; }, 60.0f));
    // At -12 the train is fast enough to hiss if only the size of the speed counted. The count is
    // compared over the whole stop, so a single hiss at any point would show.
    const int shots = level().brakeSource->oneShotCount;
    w.brake->PointerDown();
    EXPECT_TRUE(StepUntil([&] { return w.drive->hasTrainStopped; }, 20.0f));
    EXPECT_EQ(level().brakeSource->oneShotCount, shots);
    EXPECT_GT(w.front->speed, -2.0f);
    EXPECT_LE(w.front->speed, 0.0f);
}

TEST_F(DriveController, TheReadOutIsTenTimesTheLeadingSpeedTimesTheDirection) {
    struct Case {
        float slider, speed, direction;
        const char* shown;
        float pitch;  // shown x 0.1 / max (10)
    };
    // The shown number is the whole part of speed times 10 times direction: 3.55 gives 35.5 and
    // reads 35, with a pitch of 35 * 0.1 / 10 = 0.35. With the slider at 0, 2.05 gives 20 and
    // reads 0, while 2.1 gives 21 and is shown.
    const Case cases[] = {
        {0.0f, 2.05f, 1.0f, "0", 0.0f},     // creeping to the stop reads as standing
        {0.0f, 2.1f, 1.0f, "21", 0.21f},    // single precision: 2.1 x 10 is 21
        {0.0f, 5.0f, 0.0f, "0", 0.0f},      // direction never set drives forward, reads 0
        {0.0f, -2.1f, -1.0f, "21", 0.21f},  // reverse reads positive
        {0.0f, -2.05f, -1.0f, "0", 0.0f},   //
        {1.0f, 3.55f, 1.0f, "35", 0.35f},   // a moving slider is never zeroed
        {0.0f, 7.0f, 1.0f, "70", 0.7f},     //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TrainWorld& w = Ready();
        level().speedSlider->SetValue(c.slider);
        StepFrames(1);
        // Slowing, on frames of no time: the speeds stay as set.
        w.drive->direction = c.direction;
        // Making the previous value equal to the slider's hides any slider movement from the
        // controller, which would otherwise choose anew between raising and slowing. The speeds
        // are written last, after the normal frame above has done its own work on them.
        w.drive->PrevSpeed = c.slider;
        w.drive->shouldIncrease = false;
        w.front->speed = c.speed;
        w.rear->speed = c.speed;
        engine.Step(0.0f);
        EXPECT_EQ(w.front->speed, c.speed);
        EXPECT_EQ(level().speedText->text, c.shown);
        EXPECT_FLOAT_EQ(level().engineSource->pitch, c.pitch);
        EXPECT_TRUE(level().engineSource->isPlaying());
    }
}

TEST_F(DriveController, DampingFollowsTheWholePartOfTheSpeed) {
    struct Case {
        float speed;
        size_t index;
    };
    // The sign is dropped, the fraction is cut off and the result is held at 15: -3.7 gives 3 and
    // 40 gives 15. NaN and infinity have no usable whole part and must also land on 15, or the
    // table would be read out of range.
    const Case cases[] = {{0.0f, 0},    {0.5f, 0},   {-0.5f, 0},    {0.999f, 0}, {1.0f, 1},
                          {-3.7f, 3},   {15.0f, 15}, {15.9f, 15},   {16.0f, 15}, {40.0f, 15},
                          {-16.5f, 15}, {NAN, 15},   {INFINITY, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(TrainInputController::DampingIndex(c.speed), c.index) << c.speed;
    }
    TrainWorld& w = Ready();
    const auto& table = w.drive->dampingValues;
    EXPECT_EQ(table[0], 300.0f);
    EXPECT_EQ(table[15], 0.3f);
    for (float speed : {15.9f, 2.5f, 17.0f}) {
        // With the increase switched off and a frame of no time, the speed set here is still there
        // when the damping is looked up: 15.9 and 17 both take entry 15, and 2.5 takes entry 2.
        w.drive->shouldIncrease = false;
        w.front->speed = speed;
        engine.Step(0.0f);
        EXPECT_EQ(w.front->directionDamping, table[TrainInputController::DampingIndex(speed)])
            << speed;
    }
}

TEST_F(DriveController, TheHeldTurnReachesBothFollowersTurnComponentsEveryFrame) {
    struct Case {
        float slider;
        TurnDirection held;
        const char* line;
    };
    // The turn slider holds whole numbers: left, centre or right.
    const Case cases[] = {{-1.0f, TurnDirection::Left, "LEFT"},
                          {1.0f, TurnDirection::Right, "right"},
                          {0.0f, TurnDirection::none, nullptr}};
    TrainWorld& w = Ready();
    // The centre comes last, so both turn components must drop the right turn held just before and
    // not merely start out empty.
    for (const Case& c : cases) {
        level().turnSlider->SetValue(c.slider);
        // Clearing the log right before the single frame lets the count be exact: two followers
        // give two lines.
        log.Clear();
        StepFrames(1);
        for (SplineFollower* f : {w.front.Get(), w.rear.Get()}) {
            EXPECT_EQ(f->GetComponent<JunctionController>()->pressedTurnDirection, c.held);
            EXPECT_EQ(f->GetComponent<SimpleTurnController>()->pressedTurnDirection, c.held);
        }
        if (c.line != nullptr) {
            EXPECT_EQ(log.Count(c.line), 2) << "once per follower per frame";
        } else {
            EXPECT_EQ(log.Count("LEFT") + log.Count("right"), 0);
        }
    }
}

TEST_F(DriveController, NothingHappensWhileTheSpeedSliderIsHidden) {
    TrainWorld& w = Ready();
    CruiseAt(4.0f);
    // The speed slider goes out of play together with the panel that holds it, so the 8 set
    // afterwards must go unread.
    level().ui->PlayerUI->SetActive(false);
    level().speedSlider->SetValue(8.0f);
    const float z = w.frontZ();
    StepFrames(10);
    EXPECT_EQ(w.front->speed, 4.0f) << "the followers keep what they had";
    // The followers move by themselves at their last speed; hiding the controls freezes the
    // driving input and not the train.
    EXPECT_GT(w.frontZ(), z);
    // Had the controller read the hidden slider, this would be 8.
    EXPECT_EQ(w.drive->PrevSpeed, 4.0f);
}

TEST_F(DriveController, TheRouteSwitchIsLoggedAndHandedToEachFollower) {
    TrainWorld& w = Ready();
    log.Clear();
    w.drive->SetFollowDirection(true);
    // One call writes a line for each follower, hence two.
    EXPECT_EQ(log.Count("True"), 2);
    EXPECT_TRUE(w.front->GetComponent<JunctionController>()->followDirection);
    EXPECT_TRUE(w.rear->GetComponent<JunctionController>()->followDirection);
    w.drive->SetFollowDirection(false);
    EXPECT_EQ(log.Count("False"), 2);
    EXPECT_FALSE(w.rear->GetComponent<JunctionController>()->followDirection);
}

TEST_F(DriveController, ClosingTheDoorsReleasesTheBrakeShowsTheOpenButtonAndEndsTheStep) {
    TrainWorld& w = Ready();
    // The brake is applied first so that its release by closing the doors can be seen.
    w.drive->ApplyBrake(true);
    w.drive->OpenTrainDoors();
    EXPECT_TRUE(w.doors->GetBool("ShouldOpen"));
    EXPECT_FALSE(w.riding->isActiveAndEnabled()) << "an inactive group is not asked to alight";
    EXPECT_TRUE(w.riding->currentPath.empty());
    w.drive->CloseTrainDoors();
    EXPECT_FALSE(w.drive->isBrakePressed);
    EXPECT_FALSE(w.doors->GetBool("ShouldOpen"));
    EXPECT_TRUE(level().openDoorButton->gameObject().activeSelf());
    // The level moves from step 0 to step 1 on closing the doors alone, without the train having
    // driven to a stop.
    EXPECT_EQ(level().levels->m_level.currentTaskNo, 1);
    EXPECT_TRUE(w.steps[1]->activeSelf());
}

// --- Start-up and placement, on a bare scene
// ------------------------------------------------------

class TrainStartUp : public testing::EngineTest {
protected:
    // The track is built but given to neither the controller nor the followers, so each test
    // decides when and to whom it becomes known. Front is follower 0, the leading one, and Rear is
    // follower 1.
    void Build() {
        engine.LoadSceneNow("Track", [this](Scene& scene) {
            auto* spline = scene.CreateRoot("Track")->AddComponent<Spline>();
            spline->SetControlPoints({{0, 0, 0}, {0, 0, 500}});
            track = spline;
            GameObject* train = scene.CreateRoot("Train");
            drive = train->AddComponent<TrainInputController>();
            for (const char* name : {"Front", "Rear"}) {
                GameObject* go = train->AddChild(name);
                followers.emplace_back(go->AddComponent<SplineFollower>());
                go->AddComponent<JunctionController>();
                go->AddComponent<SimpleTurnController>();
            }
            drive->m_SplineControllers = followers;
            host = scene.CreateRoot("Host")->AddComponent<Animator>();
        });
    }
    Ref<Spline> track;
    Ref<TrainInputController> drive;
    std::vector<Ref<SplineFollower>> followers;
    Ref<Component> host;  // any active component can run the placement routine
};

TEST_F(TrainStartUp, ATrackNamedDuringTheFirstFrameReachesTheFollowersOneFrameLater) {
    Build();
    engine.Step(0.0f);  // start routine: no track yet, waits a frame
    // The track is named only after the start routine has already looked for it, so the routine
    // has to look again in a later frame.
    drive->newSpline = track;
    EXPECT_FALSE(followers[0]->spline);
    StepFrames(1);
    EXPECT_EQ(followers[0]->spline.Get(), track.Get());
    EXPECT_EQ(followers[1]->spline.Get(), track.Get());
    EXPECT_TRUE(log.Contains("m_SplineControllers [0]:Front (SplineFollower)"));
    StepFrames(2);
    EXPECT_TRUE(log.Contains("m_SplineControllers [1]:Rear (SplineFollower)"));
}

TEST_F(TrainStartUp, SetPositionWaitsForBothFollowersThenPlacesThem25Apart) {
    Build();
    engine.Step(0.0f);
    StepFrames(2);  // the start routine waits for followers that have no track
    // The placement runs as a coroutine because it has to wait across frames for followers that
    // are not ready yet.
    host->StartCoroutine(drive->SetPosition(100.0f));
    StepFrames(3);
    EXPECT_EQ(followers[0]->GetPosition(), 0.0f);
    // Giving the track to the follower directly bypasses `newSpline`, so the two can become ready
    // at different times.
    followers[1]->SetSpline(track.Get());  // only the trailing one gets ready
    StepFrames(3);
    EXPECT_TRUE(followers[1]->initialised());
    EXPECT_EQ(followers[1]->GetPosition(), 0.0f) << "nothing moves before both are ready";
    followers[0]->SetSpline(track.Get());
    StepFrames(1);  // the leading one initialises in this frame's update; placed in its routines
    // The given position is the trailing follower's, and the leading one goes 25 ahead: 100 + 25 =
    // 125. The track runs straight along z from 0, so the distance along it equals the world z
    // checked below.
    EXPECT_FLOAT_EQ(followers[0]->GetPosition(), 125.0f);
    EXPECT_FLOAT_EQ(followers[1]->GetPosition(), 100.0f);
    EXPECT_FLOAT_EQ(followers[0]->transform().position().z, 125.0f) << "applied at once";
    EXPECT_FLOAT_EQ(followers[1]->transform().position().z, 100.0f);
}

TEST_F(TrainStartUp, MissingFollowersAndTurnComponentsAreReportedNotFatal) {
    Build();
    drive->newSpline = track;
    // The two faults are separate: follower 1 exists but has lost a turn component, while the
    // empty reference pushed next becomes entry 2. Both errors must appear, so neither may end the
    // start-up before the other is reached.
    engine.Destroy(followers[1]->GetComponent<SimpleTurnController>());
    drive->m_SplineControllers.push_back(Ref<SplineFollower>());
    engine.Step(0.0f);
    StepFrames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "m_SplineControllers[2] is missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "lacks its SimpleTurnController"));
}

}  // namespace
}  // namespace cl
