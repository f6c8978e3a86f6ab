#pragma once
// What the level's rules ask of the level's screens: the train's track checks, stop sensor and
// boarding, the steps, the sequencer and the level clock. The in-level interface
// (level_ui/LevelsUIManager) implements it and the level scene's builder hands it to each rule,
// so no rule reaches up to the screens. It is declared here, with the train, because the train's
// rules are the lowest in the folder order that ask.

#include <cstdint>
#include <string_view>

#include "platform/core/Engine.h"

namespace cl {

// How a level ends; each is shown by its own end screen.
enum class LevelOutcome : int32_t {
    Completed,
    LastCompleted,  // the last level there is
    TimesUp,
    GameOver,
};

enum class DoorButton : int32_t { Open, Close };

class LevelScreens : public Component {
public:
    // The level ends on `outcome`, once: a later end shows nothing. A game over shows `reason`
    // (stored quoted, as the run reports it) over whatever is up, and is dropped silently once
    // the level has ended; the other outcomes ignore the reason.
    virtual void EndLevel(LevelOutcome outcome, std::string_view reason = {}) = 0;
    // The level's time ran out: offer more time for a video.
    virtual void OfferMoreTime() = 0;
    // The rating prompt, beside whatever is up.
    virtual void AskForRating() = 0;
    virtual void ShowTurnPrompt(bool left) = 0;
    virtual void HideTurnPrompt() = 0;
    virtual void ShowDoorButton(DoorButton button, bool shown) = 0;
    // A step starts: the driving controls for a driving step, the open-door button for a stop
    // step; the close-door button goes either way.
    virtual void ShowStepControls(bool drivingStep) = 0;
    // The screens' canvases are shown again (each step change).
    virtual void ShowCanvases() = 0;
    [[nodiscard]] virtual bool hasLevelEnded() const = 0;
    // The end the level ended on, for the log ("none" while it is played).
    [[nodiscard]] virtual const char* EndedOnText() const = 0;
    // Whether a screen blocks the driving controls (a dialog or objective card is up, or the
    // level has ended or is being left).
    [[nodiscard]] virtual bool BlocksDrivingInput() const = 0;
};

}  // namespace cl
