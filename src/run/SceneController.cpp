#include "run/SceneController.h"

namespace cl {

void SceneController::Awake() {
    MakeSingleton(false);
}

int32_t SceneController::getSceneNumber() const {
    return engine().ActiveSceneIndex();
}

void SceneController::ReloadScene() {
    Load("ReloadScene", getSceneNumber());
}

void SceneController::NextScene() {
    Load("NextScene", getSceneNumber() + 1);
}

void SceneController::PreviousScene() {
    const int32_t active = getSceneNumber();
    Log::Debug("Here I am again", active);
    Load("PreviousScene", active - 1);
}

void SceneController::GotoMainMenu() {
    Load("GotoMainMenu", MainMenuSceneNo);
}

void SceneController::GotoScene(int32_t _SceneNumber) {
    Load("GotoScene", _SceneNumber);
}

void SceneController::Load(std::string_view move, int32_t buildIndex) {
    const int count = engine().sceneCountInBuildList();
    if (buildIndex < 0 || buildIndex >= count) {
        Log::Error("SceneController.", move, ": build index ", buildIndex,
                   " is outside the build list (", count, " scenes); staying on scene ",
                   getSceneNumber());
        return;
    }
    if (engine().LoadScene(buildIndex)) {
        SceneNumber = buildIndex;
    }
}

}  // namespace cl
