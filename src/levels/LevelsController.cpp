#include "levels/LevelsController.h"

#include <string_view>

#include "audio/SoundManager.h"
#include "levels/GameController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/prefs/PrefStore.h"
#include "run/PrefKeys.h"
#include "run/SceneController.h"
#include "train/LevelScreens.h"

namespace cl {

namespace {
constexpr int32_t kLevelCompleteCash = 5000;
constexpr int kAlwaysAsksRating = 3;
constexpr int kAsksRatingUntilRated = 7;
}  // namespace

int LevelsController::totalLevels() const {
    return gameObject().childCount();
}

void LevelsController::Start() {
    PrefStore& prefs = engine().System<PrefStore>();
    prefs.SetInt(PrefKeys::ShouldShowAd, 1);
    if (SceneController* run = SceneController::instance.Get()) {
        currentLevel = run->currentLevel;
    } else {
        Log::Error("LevelsController: no SceneController.instance; playing level ", currentLevel);
    }

    // The environment comes before ActivateLevel because step components such as PlayerConfig look
    // up the current environment when they are enabled. Levels count from 1 and the list from 0,
    // so level 2 reads entry 1. A missing entry is only logged and the level can still start.
    if (currentLevel >= 1 && currentLevel <= int(EnvNoForEachLevel.size())) {
        if (GameController* game = GameController::instance.Get()) {
            game->LockEnvironment(EnvNoForEachLevel[size_t(currentLevel - 1)]);
        } else {
            Log::Error("LevelsController: no GameController.instance to show the environment");
        }
    } else {
        Log::Error("LevelsController: level ", currentLevel, " has no entry in EnvNoForEachLevel (",
                   int(EnvNoForEachLevel.size()), " entries); the environment is not changed");
    }

    if (currentLevel < 1 || currentLevel > totalLevels()) {
        Log::Error("LevelsController: level ", currentLevel, " has no level object (",
                   totalLevels(), " levels below '", name(), "'); no step is started");
        return;
    }
    ActivateLevel();
}

void LevelsController::ActivateLevel() {
    for (int i = 0; i < gameObject().childCount(); ++i) {
        GameObject* level = gameObject().GetChild(i);
        if (i + 1 == currentLevel) {
            Log::Debug("currentLEvel:", currentLevel);
            SetTasks(level);
            level->SetActive(true);
        } else {
            level->SetActive(false);
        }
    }
    ChangeTask();
}

void LevelsController::SetTasks(GameObject* currentLevelObject) {
    if (currentLevelObject == nullptr) {
        Log::Error("LevelsController: SetTasks needs a level object");
        return;
    }
    const int count = currentLevelObject->childCount();
    m_level.m_Tasks.assign(size_t(count) + 1, Task::none);
    m_level.m_TaskObjects.assign(size_t(count) + 1, Ref<GameObject>());
    for (int i = 0; i < count; ++i) {
        GameObject* step = currentLevelObject->GetChild(i);
        m_level.m_TaskObjects[size_t(i)] = step;
        step->SetActive(false);
        // The first kind name found wins, "none" first: a name holding "none" is a skipped slot.
        for (Task kind : kAllTasks) {
            if (step->name().find(ToLogText(kind)) != std::string::npos) {
                m_level.m_Tasks[size_t(i)] = kind;
                break;
            }
        }
        Log::Debug("m_level.m_Tasks [", i, "]:", ToLogText(m_level.m_Tasks[size_t(i)]));
    }
    m_level.m_Tasks[size_t(count)] = Task::none;  // the end marker
}

void LevelsController::ChangeTask() {
    LevelScreens* endedUi = screens.Get();
    if (endedUi != nullptr && endedUi->hasLevelEnded() && !m_level.areAllTasksComplete()) {
        // Lost (game over, time's up): no stop or door reached afterwards completes the level.
        Log::Info("LevelsController: level ", currentLevel, " has ended on ",
                  endedUi->EndedOnText(), "; the step change is ignored");
        return;
    }
    if (m_level.areAllTasksComplete()) {
        Log::Warning("LevelsController: ChangeTask after level ", currentLevel,
                     " was completed; ignored");
        return;
    }
    if (m_level.m_Tasks.empty()) {
        Log::Error("LevelsController: ChangeTask before the level's steps were set up; ignored");
        return;
    }
    if (LevelScreens* ui = screens.Get()) {
        ui->ShowCanvases();
    } else {
        Log::Error("LevelsController: no level screens to show the canvases");
    }
    Log::Debug("yo: ", m_level.currentTaskNo);

    if (m_level.currentTaskNo != -1 && !m_level.isACharacter()) {
        if (SoundManager* sound = SoundManager::instance.Get()) {
            sound->SetAchievementSound();
        }
        if (GameObject* finished = m_level.m_TaskObjects[size_t(m_level.currentTaskNo)].Get()) {
            finished->SetActive(false);
        }
    }
    ++m_level.currentTaskNo;

    if (m_level.isACharacter()) {
        ChangeTask();  // a character slot: skipped without sound, one recursion per slot
        return;
    }
    Log::Debug("HAAAAAAAAWWWWWWWWWWWWWW");
    if (!m_level.areAllTasksComplete()) {
        if (GameObject* next = m_level.m_TaskObjects[size_t(m_level.currentTaskNo)].Get()) {
            next->SetActive(true);
        } else {
            Log::Error("LevelsController: step ", m_level.currentTaskNo, " of level ", currentLevel,
                       " has no object");
        }
        return;
    }
    CompleteLevel();
}

void LevelsController::CompleteLevel() {
    Log::Debug("YAY level completeeeeeee ");
    PrefStore& prefs = engine().System<PrefStore>();
    const bool isLastLevel = currentLevel == totalLevels();
    // Only grows, and never past the last level.
    if (prefs.GetInt(PrefKeys::LevelsUnlocked) < currentLevel + 1 && currentLevel < totalLevels()) {
        prefs.SetInt(PrefKeys::LevelsUnlocked, currentLevel + 1);
    }
    RateUs();
    Log::Debug("lo");

    if (LevelScreens* ui = screens.Get()) {
        // A rate-us prompt asked for just now stays up beside the level-complete screen.
        ui->EndLevel(isLastLevel ? LevelOutcome::LastCompleted : LevelOutcome::Completed);
    } else {
        Log::Error("LevelsController: no level screens to show the level-complete screen");
    }
    shouldShowLevelCompleteStars = !isLastLevel;

    GameController* game = GameController::instance.Get();
    StarController* stars =
        game != nullptr ? game->GetComponentInChildren<StarController>() : nullptr;
    if (stars != nullptr) {
        stars->SaveStars();
    } else {
        Log::Error("LevelsController: no active StarController below GameController.instance");
    }

    prefs.AddIntSaturating(PrefKeys::PlayerCash, kLevelCompleteCash);

    Log::Debug("jababababa");
    if (Timer* timer = _timerScript.Get()) {
        timer->SetLevelCompleteTime();
    } else {
        Log::Error("LevelsController: _timerScript is missing; the level time is not recorded");
    }
    Log::Debug("mojoojojojojojojo");
}

void LevelsController::RateUs() {
    Log::Debug("so");
    const bool asks = currentLevel == kAlwaysAsksRating ||
                      (currentLevel == kAsksRatingUntilRated &&
                       !engine().System<PrefStore>().HasKey(PrefKeys::RateUs));
    if (!asks) {
        return;
    }
    if (LevelScreens* ui = screens.Get()) {
        ui->AskForRating();
    }
}

}  // namespace cl
