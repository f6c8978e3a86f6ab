// Presses queued in the frame a screen comes up: everything queued for a frame is delivered in it,
// in order, so a driving control pressed together with the pause button (two fingers), or a key
// pressed just as the level is lost, reaches the interface after the screen is already up. It
// must do nothing there, and the same press with no screen up must still drive.

#include <gtest/gtest.h>

#include <functional>

#include "level_ui/ShippedLevel.h"
#include "levels/GameController.h"
#include "platform/camera/VehicleCamera.h"
#include "platform/ui/Ui.h"
#include "play/Controls.h"
#include "run/PlayerController.h"
#include "train/TrainInputController.h"

namespace cl {
namespace {

using testing::ShippedLevel;

struct Driving {
    float speed, turn;
    int view;
    bool brake;
    bool operator==(const Driving&) const = default;
};

Driving Read(ShippedLevel& g) {
    LevelsUIManager* ui = g.ui();
    GameController* game = GameController::instance.Get();
    const VehicleCamera* camera = game->m_VehicleCameraController.Get();
    const auto* drive = game->m_playerController->GetComponent<TrainInputController>();
    return {ui->speedSlider->value(), ui->turnSlider->value(), camera ? camera->viewIndex : -1,
            drive->isBrakePressed};
}

struct Press {
    const char* what;
    std::function<bool(ShippedLevel&)> press;  // queues the press; false when refused at once
};

const Press kPresses[] = {
    {"the camera button", [](ShippedLevel& g) { return g.Click("CameraButton"); }},
    {"the camera key", [](ShippedLevel& g) { return play::ChangeCamera(g.engine()); }},
    {"a speed key", [](ShippedLevel& g) { return play::SetSpeed(g.engine(), 7.0f); }},
    {"the speed slider",
     [](ShippedLevel& g) { return play::SlideByName(g.engine(), "SpeedSlider", 7.0f); }},
    {"a turn key", [](ShippedLevel& g) { return play::SetTurn(g.engine(), 1); }},
    {"the brake key", [](ShippedLevel& g) { return play::SetBrake(g.engine(), true); }},
};

TEST(SameFramePresses, ADrivingPressQueuedWithThePauseButtonDoesNothingBehindThePauseScreen) {
    for (const Press& p : kPresses) {
        SCOPED_TRACE(p.what);
        for (const bool withPause : {false, true}) {
            SCOPED_TRACE(withPause ? "with the pause button" : "alone");
            ShippedLevel game(1);
            game.StartDriving();
            game.Frames(2);
            const Driving before = Read(game);
            if (withPause) {
                ASSERT_TRUE(game.Click("PauseButton"));
            }
            ASSERT_TRUE(p.press(game)) << "no screen is up yet when it is pressed";
            game.Frames(1);
            EXPECT_EQ(game.Showing(ScreenName::PauseScreen), withPause);
            if (withPause) {
                EXPECT_TRUE(Read(game) == before)
                    << "speed " << Read(game).speed << ", turn " << Read(game).turn << ", view "
                    << Read(game).view;
            } else {
                EXPECT_FALSE(Read(game) == before) << "the press drives when no screen is up";
            }
        }
    }
    // Letting go of a held turn still goes through under the screen, so the turn is not stuck.
    ShippedLevel game(1);
    game.StartDriving();
    ASSERT_TRUE(play::SetTurn(game.engine(), -1));
    game.Frames(1);
    ASSERT_EQ(game.ui()->turnSlider->value(), -1.0f);
    ASSERT_TRUE(game.Click("PauseButton"));
    ASSERT_TRUE(play::SetTurn(game.engine(), 0));
    game.Frames(1);
    EXPECT_TRUE(game.Showing(ScreenName::PauseScreen));
    EXPECT_EQ(game.ui()->turnSlider->value(), 0.0f);
}

// A game over from passing a stop comes in the physics step, before the frame's queued input.
TEST(SameFramePresses, ASpeedKeyInTheFrameTheLevelIsLostIsNotApplied) {
    play::AutopilotOptions pilot;
    pilot.skipStop = true;
    int framesToGameOver = 0;
    {
        ShippedLevel game(1);
        game.StartDriving();
        ASSERT_TRUE(game.DriveUntil(pilot, [&] {
            ++framesToGameOver;
            return game.Showing(ScreenName::GameOverScreen);
        }));
    }
    // The same drive again, stopped one frame short, then a speed key into that last frame.
    ShippedLevel game(1);
    game.StartDriving();
    int frames = 0;
    ASSERT_TRUE(game.DriveUntil(pilot, [&] { return ++frames == framesToGameOver - 1; }));
    ASSERT_FALSE(game.Showing(ScreenName::GameOverScreen));
    const Driving before = Read(game);
    const float other = before.speed >= 1.0f ? before.speed - 1.0f : before.speed + 1.0f;
    ASSERT_TRUE(play::SetSpeed(game.engine(), other));
    game.Frames(1);
    ASSERT_TRUE(game.Showing(ScreenName::GameOverScreen));
    EXPECT_EQ(game.ui()->speedSlider->value(), before.speed);
    EXPECT_TRUE(Read(game) == before);
}

}  // namespace
}  // namespace cl
