#pragma once
// The level's countdown: shows the time left (text widget on child 0), asks for the extra-time
// offer once per running out, and records and shows the best time of the level on the end screens.
//
// The level's clock starts when the player puts the objective card away: until GO the train
// cannot be driven, so reading the card costs no time and no stars. Everything that measures a
// run (the countdown, the stars, the recorded times, the extra time of a video) reads this clock;
// like all level time it stands still under pause. A level scene without an objective card
// starts it at load.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class ObjectiveManager;
class Text;
class LevelScreens;

class Timer : public Component {
public:
    std::string_view TypeName() const override { return "Timer"; }
    // LevelTime := the running level's allowed time.
    void Start() override;
    // Starts the clock in the frame the objective card is put away, whoever asks first.
    void Update() override;
    // The interface pass: countdown text and the running-out test.
    void OnGUI() override;

    // Seconds on the level's clock: 0 while the objective card is up, then the level time since
    // it was put away.
    [[nodiscard]] float LevelClock();
    // The running level's clock (GameController.instance's sequencer's timer), or the time since
    // the level loaded where there is none.
    [[nodiscard]] static float RunningLevelClock(Engine& engine);

    // Sets _timeMinutes and _timeSeconds from _time (truncating division: -65 -> -1 and -5) and
    // writes it as the game writes times, "1:15", stopping at "0:00" (run/ClockText.h).
    void SetTime(Text* timeText, int _time);
    // Stores the level clock under "levelTimeValue<N>" when it is the lowest so far, then shows
    // the level's best on every end-screen time text.
    void SetLevelCompleteTime();
    // Shows the recorded best on every end-screen time text, or a dash while the level has none;
    // stores nothing (a lost level).
    void ShowBestTime();

    std::vector<Ref<GameObject>> LevelCompletelevelTime;  // end-screen objects with a time text
    int _timeMinutes = 0;
    int _timeSeconds = 0;
    float LevelTime = 100.0f;   // seconds on the level clock at which the time runs out
    bool TimesUp = false;       // the running out has been handled
    Ref<LevelScreens> screens;  // handed by the level's builder: where more time is offered

private:
    // The objective card the clock waits for, found once; the clock's start in seconds since
    // the level loaded, negative until it has started.
    Ref<ObjectiveManager> card_;
    bool lookedForCard_ = false;
    float startedAt_ = -1.0f;
    bool reportedMissingText_ = false;  // the interface pass logs a missing countdown text once
    // The countdown's text, found once per child object (the interface pass runs every frame),
    // and what was written to it last, so an unchanged clock is not rebuilt.
    Ref<GameObject> textObject_;
    Ref<Text> text_;
    int shownTime_ = 0;
    std::string shownText_;
    bool shown_ = false;
};

}  // namespace cl
