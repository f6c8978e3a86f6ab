#include "levels/BestResultRecorder.h"

#include "levels/GameController.h"
#include "levels/LevelsController.h"
#include "levels/StarController.h"
#include "levels/Timer.h"
#include "platform/prefs/PrefStore.h"
#include "run/BestResultKeys.h"

namespace cl {

// The two bests may come from different runs: 3 stars in 80 s, then 2 stars in 60 s, leaves 3 and
// 60 stored.
void BestResultRecorder::Record(PrefStore& prefs, int level, int stars, int seconds) {
    const std::string starsKey = PrefKeys::LevelBestStarsKey(level);
    if (!prefs.HasKey(starsKey) || prefs.GetInt(starsKey) < stars) {
        prefs.SetInt(starsKey, stars);
    }
    const std::string timeKey = PrefKeys::LevelBestTimeKey(level);
    if (!prefs.HasKey(timeKey) || prefs.GetInt(timeKey) > seconds) {
        prefs.SetInt(timeKey, seconds);
    }
}

void BestResultRecorder::LateUpdate() {
    if (recorded_) {
        return;
    }
    GameController* game = GameController::instance.Get();
    const LevelsController* levels = game != nullptr ? game->m_levelController.Get() : nullptr;
    if (levels == nullptr || !levels->m_level.areAllTasksComplete()) {
        return;
    }
    recorded_ = true;
    const StarController* stars = game->GetComponentInChildren<StarController>();
    if (stars == nullptr) {
        Log::Error("BestResultRecorder: no StarController below GameController.instance; level ",
                   levels->currentLevel, "'s best result is not stored");
        return;
    }
    const float t = Timer::RunningLevelClock(engine());
    // In time: before the allowed time, whatever extra time a video gave.
    if (t >= stars->levelBestTime) {
        return;
    }
    Record(engine().System<PrefStore>(), levels->currentLevel, stars->StarCount, int(t));
}

}  // namespace cl
