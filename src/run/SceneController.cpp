/*
 * Turns each scene move into a build index and passes it to Load, which alone checks the range,
 * requests the scene and updates SceneNumber. Relative moves count from the active scene, not from
 * SceneNumber.
 */
#include "run/SceneController.h"

namespace cl {

void SceneController::Awake() {
    MakeSingleton(false);
}

int32_t SceneController::getSceneNumber() const {
    return engine().ActiveSceneIndex();
}

bool SceneController::ReloadScene() {
    return Load("ReloadScene", getSceneNumber());
}

bool SceneController::NextScene() {
    return Load("NextScene", getSceneNumber() + 1);
}

bool SceneController::PreviousScene() {
    const int32_t active = getSceneNumber();
    Log::Info("Here I am again", active);
    return Load("PreviousScene", active - 1);
}

bool SceneController::GotoMainMenu() {
    return Load("GotoMainMenu", MainMenuSceneNo);
}

bool SceneController::GotoScene(int32_t _SceneNumber) {
    return Load("GotoScene", _SceneNumber);
}

// The move name serves only the log. With six scenes, NextScene from 5 asks for 6 and is refused,
// as is -1 from scene 0.
bool SceneController::Load(std::string_view move, int32_t buildIndex) {
    const int count = engine().sceneCountInBuildList();
    if (buildIndex < 0 || buildIndex >= count) {
        Log::Error("SceneController.", move, ": build index ", buildIndex,
                   " is outside the build list (", count, " scenes); staying on scene ",
                   getSceneNumber());
        return false;
    }
    if (!engine().LoadScene(buildIndex)) {
        return false;
    }
    // Set only after the engine accepts the request, so a failed move keeps the earlier index.
    SceneNumber = buildIndex;
    return true;
}

}  // namespace cl
