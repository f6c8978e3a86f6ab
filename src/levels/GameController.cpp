#include "levels/GameController.h"

#include "audio/SoundManager.h"
#include "levels/LevelsController.h"
#include "run/SceneController.h"

namespace cl {

namespace {
// Environment 3 has no traffic; nothing unmutes the ambience again within the level scene.
constexpr int kQuietEnvironment = 3;
}  // namespace

void GameController::Awake() {
    MakeSingleton();
    m_levelController = GetComponentInChildren<LevelsController>(true);
}

void GameController::LockEnvironment(int _envNo) {
    const int count = int(GameEnvironments.size());
    if (_envNo < 1 || _envNo > count) {
        Log::Error("GameController: environment number ", _envNo,
                   " is outside GameEnvironments (1..", count,
                   "); fix EnvNoForEachLevel or GameEnvironments in the level scene");
        return;
    }
    envNumber = _envNo;
    for (int i = 0; i < count; ++i) {
        GameObject* env = GameEnvironments[size_t(i)].Get();
        if (env == nullptr) {
            Log::Error("GameController: GameEnvironments[", i, "] is missing");
            continue;
        }
        if (i + 1 != envNumber) {
            env->SetActive(false);
            continue;
        }
        env->SetActive(true);
        if (i < int(GameSkyboxes.size()) && GameSkyboxes[size_t(i)]) {
            engine().ActiveScene().skybox = GameSkyboxes[size_t(i)];
        } else {
            Log::Error("GameController: GameSkyboxes has no sky for environment ", envNumber,
                       "; the sky is left as it was");
        }
    }
    if (envNumber == kQuietEnvironment) {
        SoundManager* sound = SoundManager::instance.Get();
        if (sound != nullptr && sound->TrafficAmbiance) {
            sound->TrafficAmbiance->mute = true;
        } else {
            Log::Warning("GameController: no TrafficAmbiance to mute in environment ", envNumber);
        }
    }
}

GameObject* GameController::currentEnvironment() {
    if (envNumber < 1) {
        // Asked before the sequencer's first frame: choose the running level's environment now,
        // so both ways give the same number.
        LevelsController* levels = m_levelController.Get();
        SceneController* run = SceneController::instance.Get();
        if (levels == nullptr || run == nullptr) {
            Log::Error("GameController: currentEnvironment needs ",
                       levels == nullptr ? "m_levelController" : "SceneController.instance",
                       "; none is shown");
            return nullptr;
        }
        const int level = run->currentLevel;
        if (level < 1 || level > int(levels->EnvNoForEachLevel.size())) {
            Log::Error("GameController: level ", level, " has no entry in EnvNoForEachLevel (",
                       int(levels->EnvNoForEachLevel.size()), " entries)");
            return nullptr;
        }
        LockEnvironment(levels->EnvNoForEachLevel[size_t(level - 1)]);
        if (envNumber < 1) {
            return nullptr;
        }
    }
    if (envNumber > int(GameEnvironments.size())) {
        Log::Error("GameController: envNumber ", envNumber, " is outside GameEnvironments");
        return nullptr;
    }
    return GameEnvironments[size_t(envNumber - 1)].Get();
}

}  // namespace cl
