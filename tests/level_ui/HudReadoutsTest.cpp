// The driving read-outs on the shipped levels, driven through the player's controls: the distance
// to the stop (from the stop sensor, which trails in reverse), "IN ZONE" exactly where a stop
// counts, the stop accuracy, the hints after a short stop, boarding progress, the route strip and
// the time left for the next star.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "content/HudParts.h"
#include "level_ui/DrivingHints.h"
#include "level_ui/HudLookup.h"
#include "level_ui/LevelsUIManager.h"
#include "level_ui/ShippedLevel.h"
#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/Timer.h"
#include "platform/physics/Collider.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "play/Session.h"
#include "run/ClockText.h"
#include "run/PlayerController.h"
#include "support/EngineFixture.h"
#include "train/TrainInputController.h"

namespace cl {
namespace {

using testing::TempDir;
namespace names = content::hudnames;

constexpr float kFrame = 1.0f / 60.0f;

class HudReadouts : public ::testing::Test {
protected:
    void Start(int level) {
        play::SessionOptions o;
        o.dataDir = dir_.path().string();
        o.level = level;
        session_.emplace(o);
        std::string error;
        ASSERT_TRUE(session_->Boot(error)) << error;
        // Until the train has taken its controls and stands at the first step's start.
        ASSERT_TRUE(StepUntil([&] { return Drive() != nullptr && Drive()->isStarted(); }, 5));
        // The objective card holds the driving keys until the player has read it.
        ASSERT_TRUE(StepUntil([&] { return play::ClickByName(engine(), "ObjectiveOkButton"); }, 2));
        Step(0.5f);
    }
    Engine& engine() { return session_->engine(); }
    void Step(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            engine().Step(kFrame);
        }
    }
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) {
                return true;
            }
            engine().Step(kFrame);
        }
        return done();
    }
    TrainInputController* Drive() {
        GameController* game = GameController::instance.Get();
        PlayerController* p = game != nullptr ? game->m_playerController.Get() : nullptr;
        return p != nullptr ? p->GetComponent<TrainInputController>() : nullptr;
    }
    SplineFollower& Follower(int k) { return *Drive()->m_SplineControllers[size_t(k)].Get(); }
    int StepNo() { return GameController::instance->m_levelController->m_level.currentTaskNo; }
    // The text of a read-out, "" while it is hidden.
    std::string Shown(const char* name) { return Shown(engine(), name); }
    static std::string Shown(Engine& e, const char* name) {
        GameObject* go = e.ActiveScene().Find(std::string("HudCanvas"));
        std::function<Text*(GameObject&)> find = [&](GameObject& o) -> Text* {
            if (o.name() == name) {
                return o.GetComponent<Text>();
            }
            for (int i = 0; i < o.childCount(); ++i) {
                if (Text* t = find(*o.GetChild(i))) {
                    return t;
                }
            }
            return nullptr;
        };
        Text* t = go != nullptr ? find(*go) : nullptr;
        return t != nullptr && t->gameObject().activeInHierarchy() ? t->text : std::string();
    }
    // The metres of a "N m to the stop" read-out.
    static float Metres(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

    TempDir dir_;
    std::optional<play::Session> session_;
};

// The zone's entry edge as the sensor meets it, for a stop at `stopAt` along the track: the zone's
// half length and the sensor's half reach, both read from the scene's colliders.
float EntryGap(float sensorAt, float stopAt, float zoneLength, float sensorLength) {
    return std::fabs(sensorAt - stopAt) - zoneLength * 0.5f - sensorLength * 0.5f;
}

TEST_F(HudReadouts, TheDistanceCountsDownToTheZoneAndAStopCountsWhereItSaysInZone) {
    Start(1);
    const auto& city = session_->content().environments[0];
    const float stopAt = city.stops[0].at.distance;  // Central Station, on the train's track
    BoxCollider* zone = hud::ParkingZone();
    BoxCollider* sensor = hud::StopSensor();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(sensor, nullptr);
    const float zoneLength = zone->size.get().z, sensorLength = sensor->size.get().z;

    const std::string first = Shown(names::kStopDistance);
    EXPECT_NE(first.find(" m to the stop"), std::string::npos) << first;
    EXPECT_EQ(first.front() == '~', false) << "the stop is on the train's track";
    EXPECT_NEAR(Metres(first),
                EntryGap(Follower(0).GetPosition(), stopAt, zoneLength, sensorLength), 0.51f);
    EXPECT_EQ(Shown(names::kRoute), "0/2  Central Station") << "the later stop waits its turn";
    const float quarter = session_->content().levels[0].time * 0.25f;
    EXPECT_EQ(Shown(names::kNextStar),
              "3 stars: " + ClockText(int(quarter - Timer::RunningLevelClock(engine()))) + " left")
        << "a quarter of the allowed time, less the time since GO";
    EXPECT_EQ(Shown(names::kHint), DrivingHints::kRaiseSpeed) << "the level starts at speed 0";

    // Short of the zone: the brake leaves the train standing, the doors do not open, and the
    // read-outs say so.
    play::SetSpeed(engine(), 6);
    ASSERT_TRUE(StepUntil([&] { return Metres(Shown(names::kStopDistance)) < 11.0f; }, 60));
    EXPECT_EQ(Shown(names::kHint), "");
    float last = Metres(Shown(names::kStopDistance));
    GameObject& slowDown = *LevelsUIManager::instance->SlowDownUI.Get();
    ASSERT_TRUE(slowDown.activeSelf()) << "the approach warning is up this near the stop";
    play::SetBrake(engine(), true);
    ASSERT_TRUE(StepUntil([&] { return !Follower(0).isPlaying(); }, 10));
    play::SetBrake(engine(), false);
    Step(0.5f);
    const std::string shortStop = Shown(names::kStopDistance);
    EXPECT_LT(Metres(shortStop), last);
    EXPECT_GT(Metres(shortStop), 0.0f) << shortStop;
    // Whole metres from 10 m, tenths below.
    EXPECT_NEAR(Metres(shortStop),
                EntryGap(Follower(0).GetPosition(), stopAt, zoneLength, sensorLength),
                shortStop.find('.') != std::string::npos ? 0.051f : 0.51f);
    EXPECT_EQ(StepNo(), 0) << "a stop short of the zone completes nothing";
    EXPECT_EQ(Shown(names::kHint), DrivingHints::kRaiseSpeed);
    EXPECT_FALSE(slowDown.activeSelf()) << "standing, the train is told to move, not to slow";
    EXPECT_FALSE(play::OpenDoors(engine()));
    Step(0.1f);
    EXPECT_EQ(Shown(names::kHint), DrivingHints::kDoorsRefused);
    Step(3.0f);
    EXPECT_EQ(Shown(names::kHint), DrivingHints::kRaiseSpeed) << "the door hint passes";

    // On into the zone: as soon as it says IN ZONE, the brake makes the stop.
    play::SetSpeed(engine(), 3);
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kHint).empty(); }, 5));
    EXPECT_TRUE(slowDown.activeSelf()) << "moving again, the warning is back";
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kStopDistance) == "IN ZONE"; }, 30));
    EXPECT_GE(Follower(0).GetPosition(), stopAt - zoneLength * 0.5f - sensorLength * 0.5f);
    play::SetBrake(engine(), true);
    ASSERT_TRUE(StepUntil([&] { return StepNo() == 1; }, 10)) << "the stop step follows";
    play::SetBrake(engine(), false);
    Step(0.1f);
    EXPECT_EQ(Shown(names::kStopDistance), "") << "no distance at a stop";
    const std::string accuracy = Shown(names::kStopAccuracy);
    EXPECT_NE(accuracy.find(" m from the mark"), std::string::npos) << accuracy;
    EXPECT_NEAR(Metres(accuracy), std::fabs(Follower(0).GetPosition() - stopAt), 0.051f);
    EXPECT_LE(Metres(accuracy), zoneLength * 0.5f + sensorLength * 0.5f);

    // Boarding: riders out and passengers in, counted up to everybody, then the doors prompt.
    const int riders = int(session_->content().train.riders.size());
    const int waiting = int(city.stops[0].waiting.size());
    EXPECT_EQ(Shown(names::kBoarding), "Open the doors");
    EXPECT_EQ(Shown(names::kRoute), "1/2  at Central Station > Market Square");
    ASSERT_TRUE(play::OpenDoors(engine()));
    Step(0.1f);
    EXPECT_EQ(Shown(names::kBoarding),
              "Off 0/" + std::to_string(riders) + "   On 0/" + std::to_string(waiting));
    const std::string someOut = "Off 1/" + std::to_string(riders);
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kBoarding).rfind(someOut, 0) == 0; }, 20));
    ASSERT_TRUE(
        StepUntil([&] { return Shown(names::kBoarding) == "All aboard - close the doors"; }, 40));
    EXPECT_EQ(Shown(names::kStopAccuracy), "") << "the accuracy line has had its few seconds";

    // The next drive: past Central Station, with the right-hand turn check on the way.
    ASSERT_TRUE(play::CloseDoors(engine()));
    Step(0.2f);
    EXPECT_EQ(StepNo(), 2);
    EXPECT_EQ(Shown(names::kBoarding), "");
    // The turn check comes with its distance along the track, in whole tens of metres.
    const float checkAt = city.simpleTurns[2].at.distance;  // Main 470, forward, right
    auto turnMetres = [&]() -> float {
        const std::string route = Shown(names::kRoute);
        const std::string head = "1/2  RIGHT in ", tail = " m > Market Square";
        if (route.rfind(head, 0) != 0 || route.size() < head.size() + tail.size() ||
            route.compare(route.size() - tail.size(), tail.size(), tail) != 0) {
            ADD_FAILURE() << route;
            return -1.0f;
        }
        return std::stof(route.substr(head.size()));
    };
    const float before = turnMetres();
    EXPECT_NEAR(before, checkAt - Follower(0).GetPosition() + 5.0f, 5.0f);
    EXPECT_EQ(std::fmod(before, 10.0f), 0.0f);
    play::SetSpeed(engine(), 6);
    Step(4.0f);
    const float after = turnMetres();
    EXPECT_NEAR(after, checkAt - Follower(0).GetPosition() + 5.0f, 5.0f);
    EXPECT_LT(after, before) << "it counts down as the train goes";
    EXPECT_NEAR(
        Metres(Shown(names::kStopDistance)),
        EntryGap(Follower(0).GetPosition(), city.stops[1].at.distance, zoneLength, sensorLength),
        0.51f);
}

// The read-outs keep what they found (the step's controllers, the train, the zone and where it
// lies on the track): a level played again from the pause screen is a new scene, and they must
// read it afresh, not what the first one left.
TEST_F(HudReadouts, TheReadoutsStartAfreshWhenTheLevelIsRestarted) {
    Start(1);
    const std::string distance = Shown(names::kStopDistance);
    const std::string route = Shown(names::kRoute);
    ASSERT_NE(distance.find(" m to the stop"), std::string::npos) << distance;
    play::SetSpeed(engine(), 8);
    Step(6.0f);
    ASSERT_LT(Metres(Shown(names::kStopDistance)), Metres(distance) - 10.0f);

    const Scene* first = &engine().ActiveScene();
    ASSERT_TRUE(play::ClickByName(engine(), "PauseButton"));
    Step(0.1f);
    ASSERT_TRUE(play::ClickByName(engine(), "RestartButton"));
    ASSERT_TRUE(StepUntil(
        [&] {
            return &engine().ActiveScene() != first && Drive() != nullptr && Drive()->isStarted();
        },
        10));
    ASSERT_TRUE(StepUntil([&] { return play::ClickByName(engine(), "ObjectiveOkButton"); }, 2));
    Step(0.5f);
    EXPECT_EQ(Shown(names::kStopDistance), distance) << "the train stands at the start again";
    EXPECT_EQ(Shown(names::kRoute), route);

    // And it counts down from there as the train sets off, along the track to the zone.
    const float stopAt = session_->content().environments[0].stops[0].at.distance;
    const BoxCollider* zone = hud::ParkingZone();
    const BoxCollider* sensor = hud::StopSensor();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(sensor, nullptr);
    play::SetSpeed(engine(), 8);
    Step(3.0f);
    const std::string moving = Shown(names::kStopDistance);
    EXPECT_LT(Metres(moving), Metres(distance));
    EXPECT_NEAR(
        Metres(moving),
        EntryGap(Follower(0).GetPosition(), stopAt, zone->size.get().z, sensor->size.get().z),
        0.51f)
        << moving;
}

TEST_F(HudReadouts, InReverseTheDistanceIsMeasuredFromTheTrailingSensor) {
    Start(4);  // backs up the harbour line from 820 to Harbour Gate
    const float stopAt = session_->content().environments[0].stops[2].at.distance;
    const BoxCollider* zone = hud::ParkingZone();
    const BoxCollider* sensor = hud::StopSensor();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(sensor, nullptr);
    const float zoneLength = zone->size.get().z, sensorLength = sensor->size.get().z;
    SplineFollower& trailing = Follower(0);  // carries the sensor, last in reverse
    SplineFollower& first = Follower(1);
    ASSERT_GT(trailing.GetPosition(), first.GetPosition()) << "the train backs towards 0";

    const float shown = Metres(Shown(names::kStopDistance));
    EXPECT_NEAR(shown, EntryGap(trailing.GetPosition(), stopAt, zoneLength, sensorLength), 0.51f);
    EXPECT_GT(shown, EntryGap(first.GetPosition(), stopAt, zoneLength, sensorLength) + 20.0f)
        << "not from the end that goes first";
    // The next stop; the later ones wait their turn.
    EXPECT_EQ(Shown(names::kRoute), "0/3  Harbour Gate (reverse)");

    play::SetSpeed(engine(), 6);
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kStopDistance) == "IN ZONE"; }, 120));
    EXPECT_LE(trailing.GetPosition(), stopAt + zoneLength * 0.5f + sensorLength * 0.5f + 0.2f);
    EXPECT_LT(first.GetPosition(), stopAt) << "the first end is well into the zone by then";
    play::SetBrake(engine(), true);
    ASSERT_TRUE(StepUntil([&] { return StepNo() == 1; }, 10)) << "a stop where it says IN ZONE";
    EXPECT_NEAR(Metres(Shown(names::kStopAccuracy)), std::fabs(trailing.GetPosition() - stopAt),
                0.051f);
}

TEST_F(HudReadouts, OffTheStopsTrackTheDistanceIsAStraightLineMarkedSo) {
    Start(11);  // from the yard, through a connection onto the valley line of Farm Lane
    const std::string fromYard = Shown(names::kStopDistance);
    ASSERT_FALSE(fromYard.empty());
    EXPECT_EQ(fromYard.front(), '~') << fromYard;
    const glm::vec3 sensorAt = hud::StopSensor()->WorldBox().center;
    const glm::vec3 zoneAt = hud::ParkingZone()->WorldBox().center;
    EXPECT_LE(Metres(fromYard.substr(1)), hud::Horizontal(sensorAt, zoneAt));
    play::SetSpeed(engine(), 11);
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kStopDistance).front() != '~'; }, 120))
        << "along the track once on the stop's own";
}

TEST_F(HudReadouts, TheNextStarTimeCountsDownToEachQuarterOfTheAllowedTime) {
    Start(1);  // a star goes at each quarter of the allowed time
    const float q = session_->content().levels[0].time * 0.25f;
    struct Case {
        float at;
        std::string shown;
    };
    // On the level's clock, which starts as the objective card goes.
    const Case cases[] = {{10.5f, "3 stars: " + ClockText(int(q - 10.5f)) + " left"},
                          {q + 0.5f, "2 stars: " + ClockText(int(q - 0.5f)) + " left"},
                          {2 * q - 0.8f, "2 stars: 0:00 left"},
                          {2 * q + 0.5f, "1 star: " + ClockText(int(q - 0.5f)) + " left"},
                          {3 * q + 0.5f, "0 stars"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(StepUntil([&] { return Timer::RunningLevelClock(engine()) >= c.at; }, 4 * q));
        EXPECT_EQ(Shown(names::kNextStar), c.shown) << "at " << c.at << " s";
    }
}

// An overrun ends the level on the game-over screen: nothing under it still measures the run
// ("0.1 m to the stop", the route, the star clock, a hint).
TEST(HudReadoutsUnderEndScreens, EveryReadOutHidesOnceTheLevelHasEnded) {
    testing::ShippedLevel game(1);
    game.StartDriving();
    play::AutopilotOptions pilot;
    pilot.skipStop = true;
    ASSERT_TRUE(game.DriveUntil(pilot, [&] { return game.Showing(ScreenName::GameOverScreen); }));
    game.Frames(2);
    GameObject* canvas = game.engine().ActiveScene().Find(std::string("HudCanvas"));
    ASSERT_NE(canvas, nullptr);
    for (int i = 0; i < canvas->childCount(); ++i) {
        EXPECT_FALSE(canvas->GetChild(i)->activeSelf()) << canvas->GetChild(i)->name();
    }
}

}  // namespace
}  // namespace cl
