#pragma once
// The level's countdown: shows the time left (text widget on child 0), asks for the extra-time
// offer once per running out, and records and shows the best time of the level on the end screens.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

class Text;
class LevelScreens;

class Timer : public Component {
public:
    std::string_view TypeName() const override { return "Timer"; }
    // LevelTime := the running level's allowed time.
    void Start() override;
    // The interface pass: countdown text and the running-out test.
    void OnGUI() override;

    // Writes _time seconds as minutes:seconds without leading zeros (75 -> "1:15", -65 -> "-1:-5").
    void SetTime(Text* timeText, int _time);
    // Stores the time since the level loaded under "levelTimeValue<N>" when it is the best so far,
    // then shows the stored best on every end-screen time text. For completions only.
    void SetLevelCompleteTime();
    // Shows the stored best on every end-screen time text and stores nothing (a lost level).
    void ShowBestTime();

    std::vector<Ref<GameObject>> LevelCompletelevelTime;  // end-screen objects with a time text
    int _timeMinutes = 0;
    int _timeSeconds = 0;
    float LevelTime = 100.0f;   // seconds since level load at which the time runs out
    bool TimesUp = false;       // the running out has been handled
    Ref<LevelScreens> screens;  // handed by the level's builder: where more time is offered

private:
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
