#pragma once
// The simulated advertising service made visible, and labelled as simulated:
//   rewarded video  a full-window overlay "Rewarded video" with its own countdown; "Close" ends
//                   it unwatched, "Collect reward" (after the countdown) ends it watched
//   interstitial    a full-window overlay with "Close"
//   banner          a strip at the bottom of the window
// While a video or an interstitial shows, every input belongs to the overlay (Holds): pointers,
// keys (Enter collects a reward that is ready, Esc or Backspace closes), controllers and the
// wheel; nothing reaches the screen beneath. The banner takes the presses that land on it.
// Layout is in reference-canvas units.

#include <string>

#include <glm/vec2.hpp>

#include "platform/ads/AdService.h"
#include "widgets/WidgetPainter.h"

namespace cl::frontend {

class AdOverlay {
public:
    static constexpr double kRewardCountdown = 5.0;  // seconds before the reward can be taken

    enum class Action { None, Close, Collect, DismissInterstitial };

    // Follows the service: starts the countdown when a video begins. `now` is the session's
    // unscaled time.
    void Update(const SimulatedAdService& ads, double now);
    // Whether the overlay takes a press at this point (then the game's widgets do not see it).
    [[nodiscard]] bool Captures(const SimulatedAdService& ads, glm::vec2 reference) const;
    // Whether a video or an interstitial is up, which takes every input.
    [[nodiscard]] static bool Holds(const SimulatedAdService& ads);
    // A key pressed while the overlay holds: `confirm` (Enter) collects a reward whose countdown
    // is over; otherwise (Esc) the video or the interstitial closes. Returns what it did.
    Action Key(SimulatedAdService& ads, bool confirm);
    void PointerDown(const SimulatedAdService& ads, glm::vec2 reference);
    // Releasing on the button that was pressed acts on the service.
    Action PointerUp(SimulatedAdService& ads, glm::vec2 reference);
    void Paint(ImDrawList* dl, const Fonts& fonts, const SimulatedAdService& ads,
               const CanvasMapping& mapping, glm::vec2 window) const;

    [[nodiscard]] double secondsUntilReward() const { return secondsLeft_; }

    // Button places, for painting and for tests.
    static constexpr glm::vec2 kCloseCentre{1160.0f, 60.0f}, kCloseSize{190.0f, 70.0f};
    static constexpr glm::vec2 kCollectCentre{640.0f, 470.0f}, kCollectSize{440.0f, 100.0f};
    static constexpr glm::vec2 kBannerCentre{640.0f, 688.0f}, kBannerSize{640.0f, 64.0f};

private:
    [[nodiscard]] Action ButtonAt(const SimulatedAdService& ads, glm::vec2 reference) const;
    void Act(SimulatedAdService& ads, Action action);

    bool videoShowing_ = false;
    double videoStart_ = 0.0;
    double secondsLeft_ = 0.0;
    Action pressed_ = Action::None;
};

}  // namespace cl::frontend
