#include "level_ui/ShippedLevel.h"

#include <gtest/gtest.h>

#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/Timer.h"
#include "platform/prefs/PrefStore.h"
#include "platform/spline/SplineFollower.h"
#include "play/Controls.h"
#include "run/PlayerController.h"
#include "run/PrefKeys.h"
#include "train/TrainInputController.h"

namespace cl::testing {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

ShippedLevel::ShippedLevel(ShippedLevelOptions options) {
    play::SessionOptions so;
    so.dataDir = dir_.path().string();
    so.level = options.level;
    so.ads = options.ads;
    session_ = std::make_unique<play::Session>(so);
    if (options.consent) {
        prefs().SetInt(PrefKeys::UserConsent, 1);
    }
    // Runs after the consent write and before Boot, so the callback can also overwrite the consent
    // value.
    if (options.stored) {
        options.stored(prefs());
    }
    std::string error;
    EXPECT_TRUE(session_->Boot(error)) << error;
    Frames(2);  // the level scene is up and its first frame has run
}

ShippedLevel::~ShippedLevel() = default;

PrefStore& ShippedLevel::prefs() {
    return engine().System<PrefStore>();
}

LevelsController* ShippedLevel::levels() const {
    GameController* game = GameController::instance.Get();
    return game != nullptr ? game->m_levelController.Get() : nullptr;
}

SplineFollower* ShippedLevel::leader() const {
    GameController* game = GameController::instance.Get();
    PlayerController* player = game != nullptr ? game->m_playerController.Get() : nullptr;
    auto* drive = player != nullptr ? player->GetComponent<TrainInputController>() : nullptr;
    return drive != nullptr && !drive->m_SplineControllers.empty()
               ? drive->m_SplineControllers.front().Get()
               : nullptr;
}

glm::vec3 ShippedLevel::TrainPosition() const {
    SplineFollower* f = leader();
    return f != nullptr ? f->transform().position() : glm::vec3(0.0f);
}

void ShippedLevel::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine().Step(kFrame);
    }
}

void ShippedLevel::Seconds(float seconds) {
    // Rounds to the nearest frame: 2.0 s is 120 frames even if the division lands just below 120,
    // where truncation would give 119.
    Frames(int(seconds / kFrame + 0.5f));
}

bool ShippedLevel::DriveUntil(const play::AutopilotOptions& pilot,
                              const std::function<bool()>& done, float maxSeconds) {
    play::Autopilot autopilot(pilot);
    const int frames = int(maxSeconds / kFrame);
    for (int i = 0; i < frames; ++i) {
        // Tested before the autopilot acts, so a condition that already holds steps no frame.
        if (done()) {
            return true;
        }
        autopilot.Tick(engine());
        engine().Step(kFrame);
    }
    // Counts a condition that came true in the very last frame.
    return done();
}

void ShippedLevel::StartDriving() {
    EXPECT_TRUE(Click("ObjectiveOkButton"));
    Frames(1);
}

void ShippedLevel::RunOutIn(float seconds) {
    LevelsUIManager* manager = ui();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->_timerScript.Get(), nullptr);
    manager->_timerScript->LevelTime = manager->_timerScript->LevelClock() + seconds;
}

bool ShippedLevel::Showing(ScreenName screen) const {
    LevelsUIManager* manager = ui();
    GameObject* go = manager != nullptr ? manager->getScreenObject(screen) : nullptr;
    return go != nullptr && go->activeInHierarchy();
}

std::vector<ScreenName> ShippedLevel::EndScreensShowing() const {
    std::vector<ScreenName> out;
    for (ScreenName s : kEndScreens) {
        if (Showing(s)) {
            out.push_back(s);
        }
    }
    return out;
}

bool ShippedLevel::Click(std::string_view objectName) {
    return play::ClickByName(engine(), objectName);
}

}  // namespace cl::testing
