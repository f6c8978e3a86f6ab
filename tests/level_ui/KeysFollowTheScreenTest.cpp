// Keys follow the screen: while a dialog screen or the objective card is up, the driving keys and
// the camera key do nothing to the train behind it; once the screen has gone they drive again.

#include <gtest/gtest.h>

#include <string>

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
using testing::ShippedLevelOptions;

// What the keys could change.
struct Driving {
    float speed, turn;
    int view;
    std::string readOut;
    bool brake;
    // Equality is exact, floats included. That suits a check that refused keys leave no trace, and
    // it would fail on even a small drift of a slider.
    bool operator==(const Driving&) const = default;
};

// Gathers the state from the two sliders, the read-out, the current camera and the brake flag.
// With no camera the view is -1, and with no read-out the text is empty, so two reads still
// compare.
Driving Read(ShippedLevel& g) {
    LevelsUIManager* ui = g.ui();
    GameController* game = GameController::instance.Get();
    const VehicleCamera* camera = game->m_VehicleCameraController.Get();
    const auto* drive = game->m_playerController->GetComponent<TrainInputController>();
    const Text* readOut = ui->YourSpeedUI->GetComponentInChildren<Text>();
    return {ui->speedSlider->value(), ui->turnSlider->value(), camera ? camera->viewIndex : -1,
            readOut ? readOut->text : "", drive->isBrakePressed};
}

struct ScreenCase {
    const char* name;
    ShippedLevelOptions options;
    // Brings the screen up; returns the screen (none for the objective card).
    ScreenName (*bringUp)(ShippedLevel&);
    // Takes it away again, or nullptr when it only goes by leaving the level.
    void (*takeAway)(ShippedLevel&);
};

// The two seconds cover the last second of level time and the short delay before the offer
// appears.
ScreenName TimeOffer(ShippedLevel& g) {
    g.StartDriving();
    g.RunOutIn(1.0f);
    g.Seconds(2.0f);
    return ScreenName::TimeRewardedVideoScreen;
}

// The objective card is already up when the level loads, so its bringUp does nothing and returns
// none. The callers take that to mean there is no dialog screen to look for.
const ScreenCase kScreens[] = {
    {"the objective card",
     {1, true, {}, {}},
     [](ShippedLevel&) { return ScreenName::none; },
     [](ShippedLevel& g) { g.StartDriving(); }},
    {"the pause screen",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         g.StartDriving();
         g.Click("PauseButton");
         g.Frames(2);
         return ScreenName::PauseScreen;
     },
     [](ShippedLevel& g) {
         EXPECT_TRUE(play::TogglePause(g.engine())) << "on the pause screen the key resumes";
         g.Frames(2);
     }},
    {"the time offer",
     {1, true, {}, {}},
     TimeOffer,
     [](ShippedLevel& g) {
         // The video is cut to 1 s, so the 1.5 s stepped below see it through to its reward and
         // the offer has gone by then.
         AdScript& ads = Ads(g.engine()).script;
         ads.videoSeconds = 1.0f;
         EXPECT_TRUE(g.Click("WatchTimeVideoButton"));
         g.Seconds(1.5f);
     }},
    {"the no-video screen",
     {1, false, {}, {}},
     [](ShippedLevel& g) {
         // The options of this case leave the ads unstarted, so pressing watch leads to the
         // no-video screen instead of a video.
         TimeOffer(g);
         EXPECT_TRUE(g.Click("WatchTimeVideoButton"));
         g.Frames(2);
         return ScreenName::VideoNotAvailableScreen;
     },
     nullptr},
    {"game over",
     {1, true, {}, {}},
     [](ShippedLevel& g) {
         play::AutopilotOptions pilot;
         pilot.skipStop = true;
         EXPECT_TRUE(g.DriveUntil(pilot, [&] { return g.Showing(ScreenName::GameOverScreen); }));
         return ScreenName::GameOverScreen;
     },
     nullptr},
};

TEST(KeysFollowTheScreen, DrivingAndCameraKeysDoNothingWhileAScreenIsUp) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ShippedLevel game(c.options);
        const ScreenName screen = c.bringUp(game);
        if (screen != ScreenName::none) {
            ASSERT_TRUE(game.Showing(screen));
        }
        game.Frames(2);
        const Driving before = Read(game);
        Engine& e = game.engine();
        EXPECT_FALSE(play::NudgeSpeed(e, 1.0f));
        EXPECT_FALSE(play::SetSpeed(e, 11.0f));
        EXPECT_FALSE(play::SetTurn(e, -1));
        EXPECT_FALSE(play::SetBrake(e, true));
        EXPECT_FALSE(play::OpenDoors(e));
        EXPECT_FALSE(play::CloseDoors(e));
        EXPECT_FALSE(play::ChangeCamera(e));
        // Esc belongs to the screen that is up; under the objective card it pauses, as
        // ObjectiveCardTest shows.
        if (screen != ScreenName::PauseScreen && screen != ScreenName::none) {
            EXPECT_FALSE(play::TogglePause(e)) << "Esc belongs to the screen that is up";
        }
        game.Frames(30);
        EXPECT_TRUE(Read(game) == before) << "speed " << Read(game).speed << ", read-out "
                                          << Read(game).readOut << ", view " << Read(game).view;
        if (screen != ScreenName::none) {
            EXPECT_TRUE(game.Showing(screen));
        }
        EXPECT_TRUE(play::SetTurn(e, 0)) << "centring the turn always goes through";

        if (c.takeAway != nullptr) {
            c.takeAway(game);
            EXPECT_FALSE(game.ui()->BlocksDrivingInput());
            EXPECT_TRUE(play::NudgeSpeed(e, 1.0f)) << "the keys drive again";
            EXPECT_TRUE(play::ChangeCamera(e));
            game.Frames(2);
            EXPECT_FLOAT_EQ(game.ui()->speedSlider->value(), before.speed + 1.0f);
        }
    }
}

}  // namespace
}  // namespace cl
