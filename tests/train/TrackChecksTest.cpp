// Turn checks, turn prompts, junction zones and the stop sensor, met by the train driving along
// the fixture's straight track (front at z = 75 when it starts).

#include "platform/physics/Rigidbody.h"
#include "support/TrainScenes.h"
#include "train/ToggleBehaviourByTrigger.h"
#include "train/TrainMessages.h"

namespace cl {
namespace {

using testing::DrivingStep;
using testing::MarkerSpec;
using testing::StepSpec;
using testing::TrainSceneSpec;
using testing::TrainSceneTest;
using testing::TrainWorld;

using TurnChecks = TrainSceneTest;

// A level whose one stop lies far beyond the markers.
TrainSceneSpec MarkersAhead(std::vector<MarkerSpec> markers, std::vector<int> turnsActive = {}) {
    TrainSceneSpec spec;
    spec.trackLength = 1000.0f;
    // The stop at 900 keeps its zones out of the way of tests that place markers between 150 and
    // 450, so a game over there cannot come from a missed stop.
    spec.stops = {{900.0f}};
    spec.markers = std::move(markers);
    StepSpec drive = DrivingStep(1, 50.0f);
    drive.turnsActive = std::move(turnsActive);
    spec.steps = {drive};
    return spec;
}

TEST_F(TurnChecks, TheHeldDirectionMustMatchTheCheck) {
    struct Case {
        float held;
        TurnDirection expected;
        bool passes;
    };
    // The slider stands for left at -1, right at 1 and none at 0. Holding a direction where none
    // is expected fails just as a missing or opposite one does, and 0.5 shows that a value on the
    // wrong side of the centre does not count as left.
    const Case cases[] = {
        {-1.0f, TurnDirection::Left, true}, {1.0f, TurnDirection::Right, true},
        {0.0f, TurnDirection::none, true},  {0.0f, TurnDirection::Right, false},
        {1.0f, TurnDirection::none, false}, {-1.0f, TurnDirection::Right, false},
        {0.5f, TurnDirection::Left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.held << " into " << ToLogText(c.expected));
        // Each case needs a fresh level, because a failed check leaves the time scale at 0 and the
        // game over screen open. The level's objects are looked up again after the load for the
        // same reason.
        TrainWorld& w = LoadTrainLevel(MarkersAhead({{MarkerSpec::TurnCheck, 200.0f, c.expected}}));
        auto& s = level();
        StepUntilStarted();
        s.turnSlider->SetValue(c.held);
        // Just past where the front's collider has left the check.
        const bool reached = DriveUntilFrontAt(w.ExitZ(*w.markers[0]) + 0.05f);
        // A failed check stops the clock, so the train never arrives just beyond the marker and
        // the drive helper returns false.
        EXPECT_EQ(reached, c.passes) << "a game over pauses the game";
        EXPECT_EQ(s.Showing(ScreenName::GameOverScreen), !c.passes);
        if (!c.passes) {
            EXPECT_EQ(s.gameOverText->text, "YOU FORGOT TO TURN");
            EXPECT_EQ(engine.time().timeScale, 0.0f);
            // A failed case has to end here: the waits below count game time, which no longer
            // advances at time scale 0.
            continue;
        }
        auto* simple = w.front->GetComponent<SimpleTurnController>();
        EXPECT_EQ(simple->m_turnDirection, c.expected);
        EXPECT_FALSE(s.ui->TurnAheadUI->activeSelf());
        EXPECT_EQ(s.turnSlider->value(), c.held) << "kept while the train leaves the check";
        // Re-centred one second after leaving.
        const float left = engine.time().time;
        // The two waits bracket the one-second delay. `left` is read when the front is already
        // slightly past the exit, so the reset is due a little before `left` + 1; the margins of
        // 0.15 s absorb that and the length of a frame.
        StepUntil([&] { return engine.time().time >= left + 0.85f; });
        EXPECT_EQ(s.turnSlider->value(), c.held);
        StepUntil([&] { return engine.time().time >= left + 1.15f; });
        EXPECT_EQ(s.turnSlider->value(), 0.0f);
        EXPECT_EQ(simple->m_turnDirection, TurnDirection::none);
        EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
    }
}

TEST_F(TurnChecks, PromptsShowTheArrowOfTheComingTurn) {
    TrainWorld& w =
        LoadTrainLevel(MarkersAhead({{MarkerSpec::TurnPrompt, 150.0f, TurnDirection::Left},
                                     {MarkerSpec::TurnPrompt, 250.0f, TurnDirection::none},
                                     {MarkerSpec::JunctionPrompt, 350.0f, TurnDirection::Left},
                                     {MarkerSpec::JunctionPrompt, 450.0f, TurnDirection::Right}},
                                    {0, 1}));
    auto& s = level();
    StepUntilStarted();
    struct Expect {
        float z;
        bool left;
    };
    // Each position lies 3 units past its marker, so the prompt has been met by then. A prompt
    // whose direction is none shows the right arrow, as the entry for 253 expects.
    for (const Expect& e : {Expect{153.0f, true}, Expect{253.0f, false}, Expect{353.0f, true},
                            Expect{453.0f, false}}) {
        SCOPED_TRACE(e.z);
        // Hiding the panel first makes each pass prove that its own prompt opened it, not the one
        // before.
        s.ui->HideTurnAheadUI();
        ASSERT_TRUE(DriveUntilFrontAt(e.z, 8.0f));
        EXPECT_TRUE(s.ui->TurnAheadUI->activeSelf());
        EXPECT_EQ(s.ui->LeftTurnImage->activeSelf(), e.left);
        EXPECT_EQ(s.ui->RightTurnImage->activeSelf(), !e.left);
    }
    // An index of -1 is the empty state of the follower's junction record, so it shows that
    // passing two junction prompts wrote nothing into it.
    EXPECT_EQ(w.front->GetComponent<JunctionController>()->m_junctionType.turn_index, -1)
        << "prompts copy no junction data";
}

TEST_F(TurnChecks, AJunctionZoneIsCopiedOnEntryAndResetsTheSliderAtOnceOnExit) {
    TrainWorld& w = LoadTrainLevel(
        MarkersAhead({{MarkerSpec::JunctionZone, 200.0f, TurnDirection::Right}}, {0}));
    auto& s = level();
    StepUntilStarted();
    auto* junction = w.front->GetComponent<JunctionController>();
    // The marker's own record must already ask for a turn, or the copy checked below would prove
    // nothing.
    EXPECT_TRUE(w.markers[0]->GetComponent<JunctionType>()->shouldTurn);
    // The direction is set well before the zone and never touched again, so the later return to 0
    // is the zone's doing.
    s.turnSlider->SetValue(1.0f);
    ASSERT_TRUE(DriveUntilFrontAt(200.0f));  // the zone's centre
    EXPECT_TRUE(junction->shouldTurn);
    EXPECT_EQ(junction->m_junctionType.m_turnDirection, TurnDirection::Right);
    EXPECT_EQ(junction->m_junctionType.turn_index, 1);
    EXPECT_EQ(s.turnSlider->value(), 1.0f) << "the held direction is not judged here";
    ASSERT_TRUE(DriveUntilFrontAt(w.ExitZ(*w.markers[0]) + 0.5f));
    // Two frames are enough here, whereas a turn check holds the slider for about a second after
    // the train has left it. The copied junction record goes back to its empty values in the same
    // short span.
    StepFrames(2);
    EXPECT_EQ(s.turnSlider->value(), 0.0f);
    EXPECT_FALSE(junction->shouldTurn);
    EXPECT_EQ(junction->m_junctionType.turn_index, -1);
    EXPECT_EQ(junction->m_junctionType.m_turnDirection, TurnDirection::none);
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
}

TEST_F(TurnChecks, APromptMarkerWithoutItsRecordIsReportedNotFatal) {
    TrainWorld& w =
        LoadTrainLevel(MarkersAhead({{MarkerSpec::TurnPrompt, 150.0f, TurnDirection::Left},
                                     {MarkerSpec::JunctionPrompt, 200.0f, TurnDirection::Left}},
                                    {0}));
    // The records sit on the markers' parents and are removed before the train starts, so both
    // markers are still there to be met but have no data to read.
    engine.Destroy(w.markers[0]->parent()->GetComponent<TurnType>());
    engine.Destroy(w.markers[1]->parent()->GetComponent<JunctionType>());
    StepUntilStarted();
    // At 210 the front has passed both markers, at 150 and 200. Arriving at all shows that neither
    // error stopped the drive.
    ASSERT_TRUE(DriveUntilFrontAt(210.0f, 8.0f));
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "\"SimpleTurn\" marker '" + w.markers[0]->name() + "' has no TurnType"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"TurnIndicator\" marker '" + w.markers[1]->name() +
                                                  "' has no JunctionType"));
    EXPECT_FALSE(level().ui->TurnAheadUI->activeSelf());
}

// --- The stop sensor
// ------------------------------------------------------------------------------

using StopSensor = TrainSceneTest;

// The default level: drive to stop 1 (parking zone z 138..162, warning zone 55..85), a stop
// step there, drive to stop 2.

TEST_F(StopSensor, StoppingInsideTheZoneHidesItAndStartsTheNextStep) {
    TrainWorld& w = LoadTrainLevel();
    auto& s = level();
    StepUntilStarted();
    // At 110 the train is between the two zones: past the warning zone's end at 85 and short of
    // the parking zone's start at 138.
    ASSERT_TRUE(DriveUntilFrontAt(110.0f));
    EXPECT_TRUE(s.ui->SlowDownUI->activeSelf());
    ASSERT_TRUE(DriveUntilFrontAt(150.0f, 4.0f));
    EXPECT_FALSE(s.ui->SlowDownUI->activeSelf()) << "hidden inside the zone";
    // Being inside is not enough; the step ends only once the train also stands still, which the
    // slider brings about next.
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0) << "moving: not yet";
    s.speedSlider->SetValue(0.0f);
    ASSERT_TRUE(StepUntil([&] { return s.levels->m_level.currentTaskNo == 1; }, 5.0f));
    EXPECT_TRUE(w.drive->hasTrainStopped);
    EXPECT_FALSE(w.stops[0].parking->gameObject().activeSelf());
    // Hiding the zone under the standing train must not be taken for driving out of it, which
    // would end the game. The extra frames give such a late exit time to show.
    StepFrames(60);
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen)) << "a hidden zone is not left";
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 1);
}

TEST_F(StopSensor, RollingThroughTheZoneIsAGameOver) {
    LoadTrainLevel();
    auto& s = level();
    StepUntilStarted();
    // The target of 170 lies beyond the zone's end at 162, so the train has to leave the zone
    // before it could arrive.
    EXPECT_FALSE(DriveUntilFrontAt(170.0f, 9.0f)) << "the game over pauses the game";
    EXPECT_TRUE(s.Showing(ScreenName::GameOverScreen));
    EXPECT_EQ(s.gameOverText->text, "YOU DID NOT STOP AT THE BUS STOP");
    EXPECT_FALSE(s.ui->SlowDownUI->activeSelf());
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0);
    // The front is near the far end by now, so the game over came from leaving the zone and not
    // from entering it at 138.
    EXPECT_GT(world().frontZ(), 160.0f);
}

TEST_F(StopSensor, ATrainStoppedShortOfTheZoneMustMoveAndStopAgainInsideIt) {
    TrainWorld& w = LoadTrainLevel();
    auto& s = level();
    StepUntilStarted();
    const BoxCollider& zone = *w.stops[0].parkingZone;
    // The near edge is the centre less half the length: for the default zone, 150 - 24 * 0.5 =
    // 138.
    const float zoneStart = zone.transform().position().z - zone.size.get().z * 0.5f;
    ASSERT_TRUE(DriveUntilFrontAt(zoneStart - 4.0f));
    ASSERT_TRUE(BrakeToStop());
    // The train rolls on while braking, so this confirms that it really came to rest with its
    // sensor still outside.
    EXPECT_LT(w.sensor->transform().position().z, zoneStart - 1.0f);
    StepFrames(60);
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0);

    // Creep in: moving inside the zone completes nothing.
    ASSERT_TRUE(DriveUntilFrontAt(zoneStart + 2.0f, 1.5f));
    StepFrames(30);
    // The first stop must have been cleared by driving on; a leftover flag would complete the step
    // as soon as the sensor entered.
    EXPECT_FALSE(w.drive->hasTrainStopped);
    EXPECT_EQ(s.levels->m_level.currentTaskNo, 0);
    s.speedSlider->SetValue(0.0f);
    ASSERT_TRUE(StepUntil([&] { return s.levels->m_level.currentTaskNo == 1; }, 5.0f));
    EXPECT_FALSE(s.Showing(ScreenName::GameOverScreen));
}

// --- The toggle trigger, on a bare scene
// ----------------------------------------------------------

using ToggleTrigger = testing::EngineTest;

TEST_F(ToggleTrigger, EveryEntryInvertsTheElement) {
    Ref<GameObject> mover;
    Ref<Text> element;
    Ref<ToggleBehaviourByTrigger> toggle;
    engine.LoadSceneNow("Toggle", [&](Scene& scene) {
        GameObject* zone = scene.CreateRoot("Zone");
        // The box reaches 1 unit from the origin on each axis. The sphere of radius 0.5 is
        // therefore well clear at x = 10 and inside at the origin.
        zone->AddComponent<BoxCollider>()->size = glm::vec3(2.0f);
        toggle = zone->AddComponent<ToggleBehaviourByTrigger>();
        element = scene.CreateRoot("Hint")->AddComponent<Text>("slow down");
        toggle->UIElement = element.Get();
        GameObject* body = scene.CreateRoot("Body");
        body->transform().SetPosition({10.0f, 0.0f, 0.0f});
        body->AddComponent<Rigidbody>();
        body->AddComponent<SphereCollider>()->radius = 0.5f;
        mover = body;
    });
    // Leaving matters as much as entering: without it the next move to the origin would be no new
    // entry. The frames after each move give physics time to notice it.
    auto enterAndLeave = [&] {
        mover->transform().SetPosition(glm::vec3(0.0f));
        StepFrames(3);
        mover->transform().SetPosition({10.0f, 0.0f, 0.0f});
        StepFrames(3);
    };
    enterAndLeave();
    EXPECT_FALSE(element->enabled());
    enterAndLeave();
    EXPECT_TRUE(element->enabled());
    // With the reference cleared, a further entry must neither fail nor reach the text it used to
    // switch; another toggle would have disabled it.
    toggle->UIElement.Reset();
    enterAndLeave();
    EXPECT_TRUE(element->enabled()) << "nothing to toggle";
}

}  // namespace
}  // namespace cl
