#include "levels/Timer.h"

#include <string>

#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/ObjectiveManager.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Ui.h"
#include "run/ClockText.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "train/LevelScreens.h"

namespace cl {

namespace {
int RunLevel(const char* who) {
    if (SceneController* run = SceneController::instance.Get()) {
        return run->currentLevel;
    }
    Log::Error(who, ": no SceneController.instance");
    return 0;
}
}  // namespace

void Timer::Start() {
    GameController* game = GameController::instance.Get();
    LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    if (levels == nullptr) {
        Log::Error(
            "Timer: no level sequencer (GameController.instance.m_levelController); LevelTime "
            "stays ",
            LevelTime);
        return;
    }
    const int level = RunLevel("Timer");
    if (level < 1 || level > int(levels->levelTime.size())) {
        Log::Error("Timer: level ", level, " has no entry in levelTime (",
                   int(levels->levelTime.size()), " entries); LevelTime stays ", LevelTime);
        return;
    }
    LevelTime = levels->levelTime[size_t(level - 1)];
}

float Timer::LevelClock() {
    const float now = engine().time().timeSinceLevelLoad;
    if (startedAt_ < 0.0f) {
        if (!lookedForCard_) {
            lookedForCard_ = true;
            const Scene* scene = gameObject().scene();
            for (int i = 0; scene != nullptr && i < scene->rootCount() && !card_; ++i) {
                card_ = scene->GetRoot(i)->GetComponent<ObjectiveManager>();
            }
            if (!card_) {
                startedAt_ = 0.0f;  // nothing to read first: the clock runs from the load
            }
        }
        const ObjectiveManager* card = card_.Get();
        if (card != nullptr && card->isObjectiveShowing()) {
            return 0.0f;
        }
        if (startedAt_ < 0.0f) {
            startedAt_ = now;
        }
    }
    return now - startedAt_;
}

float Timer::RunningLevelClock(Engine& engine) {
    GameController* game = GameController::instance.Get();
    LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    Timer* timer = levels != nullptr ? levels->_timerScript.Get() : nullptr;
    return timer != nullptr ? timer->LevelClock() : engine.time().timeSinceLevelLoad;
}

void Timer::Update() {
    (void)LevelClock();
}

void Timer::OnGUI() {
    // Truncated toward zero, so the last fraction of a second already reads 0.
    const int remaining = int(LevelTime - LevelClock());
    GameObject* textObject = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
    Text* text = text_.Get();
    if (textObject != textObject_.Get() || text == nullptr) {
        textObject_ = textObject;
        text_ = textObject != nullptr ? textObject->GetComponent<Text>() : nullptr;
        text = text_.Get();
    }
    if (text == nullptr && !reportedMissingText_) {
        Log::Error("Timer: child 0 of '", name(), "' has no Text for the countdown");
        reportedMissingText_ = true;
    }
    // The same whole second on a text still reading what was written: nothing to rebuild.
    if (shown_ && text != nullptr && remaining == shownTime_ && text->text == shownText_) {
        _timeSeconds = remaining % 60;
        _timeMinutes = remaining / 60;
    } else {
        SetTime(text, remaining);
        shown_ = text != nullptr;
        shownTime_ = remaining;
        shownText_ = text != nullptr ? text->text : std::string();
    }
    if (remaining <= 0 && !TimesUp) {
        TimesUp = true;  // once per running out; the time reward clears it
        if (LevelScreens* ui = screens.Get()) {
            ui->OfferMoreTime();
        } else {
            Log::Error("Timer: no level screens to offer more time");
        }
    }
}

void Timer::SetTime(Text* timeText, int _time) {
    // C++ division truncates toward zero and the remainder takes the sign of _time: -65 -> -1, -5.
    _timeSeconds = _time % 60;
    _timeMinutes = _time / 60;
    if (timeText != nullptr) {
        timeText->text = ClockText(_time);
    }
}

void Timer::SetLevelCompleteTime() {
    Log::Debug("WHY YOU DOING THIS");
    const int t = int(LevelClock());
    const std::string key = PrefKeys::LevelTimeKey(RunLevel("Timer"));
    PrefStore& prefs = engine().System<PrefStore>();
    // An absent key reads 0, so the absence test is what lets the first time count.
    if (!prefs.HasKey(key) || prefs.GetInt(key) > t) {
        prefs.SetInt(key, t);
    }
    ShowBestTime();
}

void Timer::ShowBestTime() {
    PrefStore& prefs = engine().System<PrefStore>();
    // Only completions are recorded: a level never completed has no best to show.
    const std::string key = PrefKeys::LevelTimeKey(RunLevel("Timer"));
    const std::string best = prefs.HasKey(key) ? ClockText(prefs.GetInt(key)) : kNoTimeText;
    for (size_t i = 0; i < LevelCompletelevelTime.size(); ++i) {
        Log::Debug("WISHSUSISHS");
        GameObject* holder = LevelCompletelevelTime[i].Get();
        // Hidden end screens are refreshed too; each is refreshed again when it is shown.
        Text* text = holder != nullptr ? holder->GetComponentInChildren<Text>(true) : nullptr;
        if (text == nullptr) {
            Log::Error("Timer: LevelCompletelevelTime[", int(i),
                       "] has no Text among its children");
            continue;
        }
        text->text = best;
    }
}

}  // namespace cl
