#pragma once
// One level of the shipped game, started the way `commuter-sim play --level N` and the window
// start it (the shipped content, the game's own scene builders, a fresh data folder), with the
// player's hands on it: the controls the window's keys and the scripts use, clicks by object name,
// and the autopilot to get somewhere quickly.

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "level_ui/LevelsUIManager.h"
#include "platform/ads/AdService.h"
#include "platform/core/Log.h"
#include "play/Autopilot.h"
#include "play/Session.h"
#include "support/EngineFixture.h"

namespace cl {
class LevelsController;
class PrefStore;
class SplineFollower;
}  // namespace cl

namespace cl::testing {

// The four screens a level ends on.
inline constexpr ScreenName kEndScreens[] = {ScreenName::LevelCompleteScreen,
                                             ScreenName::LastLevelCompleteScreen,
                                             ScreenName::TimesUpScreen, ScreenName::GameOverScreen};

struct ShippedLevelOptions {
    int level = 1;
    bool consent =
        true;  // stored before start-up, so the ads initialise as after the consent screen
    AdScript ads;
    std::function<void(PrefStore&)> stored;  // values stored before start-up
};

class ShippedLevel {
public:
    explicit ShippedLevel(ShippedLevelOptions options);
    explicit ShippedLevel(int level) : ShippedLevel(ShippedLevelOptions{level, true, {}, {}}) {}
    ~ShippedLevel();

    [[nodiscard]] Engine& engine() { return session_->engine(); }
    [[nodiscard]] PrefStore& prefs();
    // The running level's manager and sequencer (empty while another scene is up).
    [[nodiscard]] LevelsUIManager* ui() const { return LevelsUIManager::instance.Get(); }
    [[nodiscard]] LevelsController* levels() const;
    [[nodiscard]] SplineFollower* leader() const;
    [[nodiscard]] glm::vec3 TrainPosition() const;

    void Frames(int n);
    void Seconds(float seconds);
    // Steps frames with the autopilot at the controls until `done` holds; false on timeout.
    bool DriveUntil(const play::AutopilotOptions& pilot, const std::function<bool()>& done,
                    float maxSeconds = 400.0f);
    // Presses the level's objective card away (the autopilot does this too).
    void StartDriving();
    // The time left on the clock becomes `seconds` from now, so a test need not wait out a
    // whole level's allowance to see what happens when it runs out.
    void RunOutIn(float seconds);

    [[nodiscard]] bool Showing(ScreenName screen) const;
    [[nodiscard]] std::vector<ScreenName> EndScreensShowing() const;
    bool Click(std::string_view objectName);

    LogCapture log;

private:
    TempDir dir_;
    std::unique_ptr<play::Session> session_;
};

}  // namespace cl::testing
